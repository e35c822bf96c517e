#include "remote/issues.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote {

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
std::string comment_path(const std::string& id) { return "/issue-comments/" + encode(id); }
std::string label_path(const std::string& id) { return "/issue-labels/" + encode(id); }

json named(const std::string& name) { return json{{"name", name}}; }

}  // namespace

Task<records::issue::IssuePage> list(const cloud::Scope& scope, const records::issue::IssueFilter& filter,
                                     const std::optional<std::string>& from, std::uint32_t limit) {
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

Task<std::optional<records::issue::Issue>> issue(const cloud::Scope& scope, const std::string& key) {
  return get<std::optional<records::issue::Issue>>(scope, issue_path(key));
}

awaitable<Written<records::issue::Issue>> add(const cloud::Scope& scope, const records::issue::NewIssue& issue) {
  return post<Unsettled<records::issue::Issue>>(scope, "/issues", records::issue::body_of(issue));
}

awaitable<Written<records::issue::Issue>> update(const cloud::Scope& scope, const std::string& key,
                                                 const records::issue::IssueChange& change) {
  return put<Unsettled<records::issue::Issue>>(scope, issue_path(key), quorvel::core::json::write(change));
}

Task<bool> remove(const cloud::Scope& scope, const std::string& key) { return removed(scope, issue_path(key)); }

Task<std::optional<records::comment::IssueCommentPage>> comments(const cloud::Scope& scope, const std::string& key,
                                                                 const std::optional<std::string>& from,
                                                                 std::uint32_t limit) {
  return get<std::optional<records::comment::IssueCommentPage>>(
      scope, path_with_query(issue_path(key) + "/comments", {{"from", from}, {"limit", std::to_string(limit)}}));
}

awaitable<Written<records::comment::IssueComment>> comment(const cloud::Scope& scope, const std::string& key,
                                                           const std::string& body,
                                                           const std::optional<std::string>& reply_to) {
  json request{{"body", body}, {"replyTo", nullptr}};
  if (reply_to) request["replyTo"] = *reply_to;
  return post<Unsettled<records::comment::IssueComment>>(scope, issue_path(key) + "/comments", request);
}

awaitable<Written<records::comment::IssueComment>> edit_comment(const cloud::Scope& scope, const std::string& id,
                                                                const std::string& body) {
  return put<Unsettled<records::comment::IssueComment>>(scope, comment_path(id), json{{"body", body}});
}

Task<bool> remove_comment(const cloud::Scope& scope, const std::string& id) { return removed(scope, comment_path(id)); }

Task<records::label::Labels> labels(const cloud::Scope& scope) {
  return get<records::label::Labels>(scope, "/issue-labels");
}

awaitable<Written<records::label::IssueLabel>> add_label(const cloud::Scope& scope, const std::string& name) {
  return post<Unsettled<records::label::IssueLabel>>(scope, "/issue-labels", named(name));
}

awaitable<Written<records::label::IssueLabel>> rename_label(const cloud::Scope& scope, const std::string& id,
                                                            const std::string& name) {
  return put<Unsettled<records::label::IssueLabel>>(scope, label_path(id), named(name));
}

Task<bool> remove_label(const cloud::Scope& scope, const std::string& id) { return removed(scope, label_path(id)); }

}  // namespace quorvel::remote::issues
