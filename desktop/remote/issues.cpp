/*
 * Lists issues and comments, posts comments, and recognises a write that the server accepted but
 * answered unreadably. The listings go through get with a built query. The comment write returns
 * the client's own error instead, because taken_despite_shape needs its kind and message before
 * the failure is settled.
 */
#include "remote/issues.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote {

// Works by comparing the whole message with the client's unexpected-shape sentence for statuses
// 200 to 299. "the server answered 200 OK in an unexpected shape" matches on the first pass and
// gives true. An unavailable error with any other text gives false, so adding to or rewording the
// message before this call would hide an accepted write.
bool taken_despite_shape(const ApiError& error) {
  if (error.kind != ApiErrorKind::unavailable) return false;
  for (unsigned status = 200; status <= 299; ++status)
    if (error.message == cloud::sentences::unexpected_shape(status)) return true;
  return false;
}

}  // namespace quorvel::remote

namespace quorvel::remote::issues {

namespace {

using json = nlohmann::ordered_json;

std::string issue_path(const std::string& key) { return "/issues/" + encode(key); }

}  // namespace

Task<records::issue::IssuePage> list(const cloud::Scope& scope, const records::issue::IssueFilter& filter,
                                     const std::optional<std::string>& from, std::uint32_t limit) {
  // An empty status or priority list gives no value, so its pair is left out instead of being sent
  // as "status=". The comma between several words is encoded along with them, as "%2C".
  return get<records::issue::IssuePage>(scope, path_with_query("/issues", {{"status", words_of(filter.statuses)},
                                                                           {"priority", words_of(filter.priorities)},
                                                                           {"assignee", filter.assignee},
                                                                           {"label", filter.label},
                                                                           {"parent", filter.parent},
                                                                           {"project", filter.project},
                                                                           {"search", filter.search},
                                                                           {"from", from},
                                                                           {"limit", std::to_string(limit)}}));
}

Task<std::optional<records::comment::IssueCommentPage>> comments(const cloud::Scope& scope, const std::string& key,
                                                                 const std::optional<std::string>& from,
                                                                 std::uint32_t limit) {
  return get<std::optional<records::comment::IssueCommentPage>>(
      scope, path_with_query(issue_path(key) + "/comments", {{"from", from}, {"limit", std::to_string(limit)}}));
}

awaitable<Written<records::comment::IssueComment>> comment(const cloud::Scope& scope, const std::string& key,
                                                           const std::string& body,
                                                           const std::optional<std::string>& reply_to) {
  // Without a reply target the body still carries "replyTo":null, so the key is present either
  // way.
  json request{{"body", body}, {"replyTo", nullptr}};
  if (reply_to) request["replyTo"] = *reply_to;
  // Unsettled keeps the error's kind, which settling would reduce to a sentence, and leaves a
  // signed-out failure for the caller to settle.
  return post<Unsettled<records::comment::IssueComment>>(scope, issue_path(key) + "/comments", request);
}

}  // namespace quorvel::remote::issues
