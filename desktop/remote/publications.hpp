#pragma once
// The organisation's publications, under "/v1/orgs/" and the scope's organisation.

#include <cstdint>
#include <optional>
#include <string>

#include "core/insights/answer.hpp"
#include "core/metrics.hpp"
#include "core/publications.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::publications {

// What a list asks for; each value is sent only when set.
struct Filter {
  std::optional<core::publications::Status> status;
  std::optional<std::int64_t> after;
  std::optional<std::int64_t> before;
  std::optional<std::string> from;
};

// GET "/publications" with status, after, before and from, in this order; the latest first.
Task<core::publications::PublicationPage> list(const cloud::Scope& scope, const Filter& filter);
// GET "/publications/" + id; nothing when the server has no such publication.
Task<std::optional<core::publications::Publication>> publication(const cloud::Scope& scope, const std::string& id);
// GET "/insights?after=…&before=…": the organisation's insights for the span, both ends as given.
Task<core::insights::answer::Insights> insights(const cloud::Scope& scope, const core::insights::answer::Span& span);
// GET "/publications/" + id + "/metrics"; nothing when the server has no such publication.
Task<std::optional<core::metrics::PublicationMetrics>> metrics(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::publications
