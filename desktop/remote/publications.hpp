#pragma once
// The organisation's publications, under "/v1/orgs/" and the scope's organisation.

#include <cstdint>
#include <optional>
#include <string>

#include "core/insights/answer.hpp"
#include "core/metrics.hpp"
#include "core/publications.hpp"
#include "transport/api.hpp"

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
// POST "/publications" with the draft's seven keys.
Task<core::publications::Publication> draft(const cloud::Scope& scope, const core::publications::NewPublication& draft);
// PUT "/publications/" + id with the change's five keys; nothing when the server has no such publication.
Task<std::optional<core::publications::Publication>> update(const cloud::Scope& scope, const std::string& id,
                                                            const core::publications::PublicationChange& change);
// DELETE "/publications/" + id: true when it went, false when the server had none.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);
// POST "/publications/" + id + "/media" with {"assetId"}.
Task<core::publications::Publication> add_medium(const cloud::Scope& scope, const std::string& id,
                                                 const std::string& asset_id);
// DELETE "/publications/" + id + "/media/" + the medium's id, without a body.
Task<core::publications::Publication> remove_medium(const cloud::Scope& scope, const std::string& id,
                                                    const std::string& medium_id);
// POST "/publications/" + id + "/schedule" with {"at"}.
Task<core::publications::Publication> schedule(const cloud::Scope& scope, const std::string& id, std::int64_t at);
// POST "/publications/" + id + "/unschedule" with {}.
Task<core::publications::Publication> unschedule(const cloud::Scope& scope, const std::string& id);
// POST "/publications/" + id + "/publish" with {}.
Task<core::publications::Publication> publish(const cloud::Scope& scope, const std::string& id);
// GET "/insights?after=…&before=…": the organisation's insights for the span, both ends as given.
Task<core::insights::answer::Insights> insights(const cloud::Scope& scope, const core::insights::answer::Span& span);
// GET "/publications/" + id + "/metrics"; nothing when the server has no such publication.
Task<std::optional<core::metrics::PublicationMetrics>> metrics(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::publications
