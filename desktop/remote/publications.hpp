#pragma once
// The organisation's publications, under "/v1/orgs/" and the scope's organisation.

#include <cstdint>
#include <optional>
#include <string>

#include "core/insights/answer.hpp"
#include "core/metrics.hpp"
#include "core/publications.hpp"
#include "remote/endpoint.hpp"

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
inline constexpr Get<std::optional<core::publications::Publication>, "/publications/{}"> publication;
// POST "/publications" with the draft's seven keys.
inline constexpr Post<core::publications::Publication, "/publications", Whole<core::publications::NewPublication>>
    draft;
// PUT "/publications/" + id with the change's five keys; nothing when the server has no such publication.
inline constexpr Put<std::optional<core::publications::Publication>, "/publications/{}", Whole<core::publications::PublicationChange>>
    update;
// DELETE "/publications/" + id: true when it went, false when the server had none.
inline constexpr Remove<"/publications/{}"> remove;
// POST "/publications/" + id + "/media" with {"assetId"}.
inline constexpr Post<core::publications::Publication, "/publications/{}/media", Keys<Key<"assetId">>> add_medium;
// DELETE "/publications/" + id + "/media/" + the medium's id, without a body.
inline constexpr Delete<core::publications::Publication, "/publications/{}/media/{}"> remove_medium;
// POST "/publications/" + id + "/schedule" with {"at"}.
inline constexpr Post<core::publications::Publication, "/publications/{}/schedule", Keys<Key<"at", std::int64_t>>>
    schedule;
// POST "/publications/" + id + "/unschedule" with {}.
inline constexpr Post<core::publications::Publication, "/publications/{}/unschedule"> unschedule;
// POST "/publications/" + id + "/publish" with {}.
inline constexpr Post<core::publications::Publication, "/publications/{}/publish"> publish;
// GET "/insights?after=…&before=…": the organisation's insights for the span, both ends as given.
Task<core::insights::answer::Insights> insights(const cloud::Scope& scope, const core::insights::answer::Span& span);
// GET "/publications/" + id + "/metrics"; nothing when the server has no such publication.
inline constexpr Get<std::optional<core::metrics::PublicationMetrics>, "/publications/{}/metrics"> metrics;

}  // namespace quorvel::remote::publications
