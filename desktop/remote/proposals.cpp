/*
 * Turns calls about proposals and a lead's history into requests on the scope's organisation and
 * reads the answers into records. Paths to a single proposal come from one helper, which encodes
 * the id, and filters go through the query builder. Most functions hand back the transport's task
 * as it is; the count and the suggestion are coroutines, since they have work to do around the
 * request.
 */
#include "remote/proposals.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::remote::proposals {

namespace core_proposals = quorvel::core::proposals;
using json = nlohmann::ordered_json;

namespace {

// Only the id is encoded; `rest` is appended as written, because its slash has to stay a
// separator. With "/retry", an id "p 1" gives "/proposals/p%201/retry".
std::string proposal_path(const std::string& proposal_id, std::string_view rest = {}) {
  return "/proposals/" + encode(proposal_id) + std::string(rest);
}

}  // namespace

Task<std::optional<core_proposals::Proposal>> proposal(const cloud::Scope& scope, const std::string& proposal_id) {
  return get<std::optional<core_proposals::Proposal>>(scope, proposal_path(proposal_id));
}

Task<core::review::ServerProposalPage> list(const cloud::Scope& scope, core_proposals::Status status,
                                            const std::optional<std::string>& from, std::uint32_t limit) {
  auto path = path_with_query("/proposals", {{"status", std::string(core::json::to_word(status))},
                                             {"from", from},
                                             {"limit", std::to_string(limit)}});
  return get<core::review::ServerProposalPage>(scope, path);
}

// Unwraps the one-field answer, so callers get a plain number; a failed request leaves at
// QV_CO_TRY and never reaches the return.
Task<std::int64_t> count(const cloud::Scope& scope, core_proposals::Status status) {
  const auto path = path_with_query("/proposals/count", {{"status", std::string(core::json::to_word(status))}});
  QV_CO_TRY(auto counted, co_await get<core::review::Count>(scope, path));
  co_return counted.count;
}

Task<std::variant<core_proposals::Proposal, Conflict>> retry(const cloud::Scope& scope, const std::string& proposal_id) {
  // An explicit object, because a default-made json value is null and would not be sent as {}.
  return post_or_conflict<core_proposals::Proposal>(scope, proposal_path(proposal_id, "/retry"), json::object());
}

// A coroutine that keeps its parameters by reference, so the scope, the id and the suggestion must
// outlive the task.
Task<core_proposals::Proposal> suggest(const cloud::Scope& scope, const std::string& proposal_id,
                                       const core_proposals::Suggestion& suggestion) {
  const json body = core::json::write(suggestion);
  // The text is made here only to learn whether the body can be written; the request below gets
  // the json value itself.
  if (auto written = core::json::dump(body); !written)
    co_return core::fail("the suggestion can't be sent (" + written.error().message + ")");
  const std::string path = proposal_path(proposal_id, "/suggestion");
  co_return co_await put<core_proposals::Proposal>(scope, path, body);
}

Task<core_proposals::Proposal> revise(const cloud::Scope& scope, const std::string& proposal_id,
                                      const std::vector<core::strategy::answers::Choice>& choices, std::size_t pick) {
  // Starts as an array so that an empty list of choices goes out as [] and not as null. The given
  // order is kept, since `pick` is a position in it.
  json listed = json::array();
  for (const auto& choice : choices) listed.push_back(json{{"text", choice.text}, {"reason", choice.reason}});
  json body = json::object();
  body["choices"] = std::move(listed);
  body["pick"] = pick;
  return put<core_proposals::Proposal>(scope, proposal_path(proposal_id, "/choices"), body);
}

// Read as plain JSON and not into a record, so the caller has to check its shape.
Task<std::optional<json>> transcript(const cloud::Scope& scope, const std::string& proposal_id) {
  return get<std::optional<json>>(scope, proposal_path(proposal_id, "/transcript"));
}

// Both history reads pass their limit through here: 0 becomes 1, 500 becomes 100 and 20 stays 20.
std::uint32_t history_limit(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, 100); }

Task<core::past::Feed> feed(const cloud::Scope& scope, const std::string& lead_id, std::uint32_t limit) {
  return get<core::past::Feed>(
      scope, path_with_query("/feed", {{"leads", lead_id}, {"limit", std::to_string(history_limit(limit))}}));
}

Task<core::past::PastList> past(const cloud::Scope& scope, const std::string& lead_id, const std::string& except,
                                std::uint32_t limit) {
  return get<core::past::PastList>(scope, path_with_query("/leads/" + encode(lead_id) + "/past",
                                                          {{"except", except}, {"limit", std::to_string(history_limit(limit))}}));
}

}  // namespace quorvel::remote::proposals
