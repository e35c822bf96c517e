#pragma once
// The organisation's issues, their comments and its issue labels, under "/v1/orgs/" and the scope's
// organisation. An issue's key (its id, or its number in decimal) and every id travel as one encoded
// path segment each.
//
// The writes hand their outcome back unsettled: an answer of a shape that does not read still means
// the server made the change, which the service announces before it settles the failure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/issues/comment.hpp"
#include "core/issues/issue.hpp"
#include "core/issues/label.hpp"
#include "core/issues/requests.hpp"
#include "transport/api.hpp"

namespace quorvel::remote {

// A write's outcome as the client gave it, for the caller to settle.
template <class T>
using Written = quorvel::core::Result<T, ApiError>;

// A list's words joined by ",", repeats kept, as a query value lists them; none when it is empty.
template <class E>
std::optional<std::string> words_of(const std::vector<E>& values) {
  std::vector<std::string> words;
  for (E value : values) words.emplace_back(quorvel::core::json::to_word(value));
  return joined(words);
}

// Whether the server took a write whose answer did not read: a 2xx answer of an unexpected shape.
bool taken_despite_shape(const ApiError& error);

}  // namespace quorvel::remote

namespace quorvel::remote::issues {

namespace records = quorvel::core::issues;

// GET "/issues" with status, priority, assignee, label, parent, project, search, from and limit, in
// this order; the words of a list joined by ",".
Task<records::issue::IssuePage> list(const cloud::Scope& scope, const records::issue::IssueFilter& filter,
                                     const std::optional<std::string>& from, std::uint32_t limit);
// GET "/issues/" + key; nothing when the server has no such issue.
Task<std::optional<records::issue::Issue>> issue(const cloud::Scope& scope, const std::string& key);
// POST "/issues" with the new issue's body.
awaitable<Written<records::issue::Issue>> add(const cloud::Scope& scope, const records::issue::NewIssue& issue);
// PUT "/issues/" + key with the change's given fields alone.
awaitable<Written<records::issue::Issue>> update(const cloud::Scope& scope, const std::string& key,
                                                 const records::issue::IssueChange& change);
// DELETE "/issues/" + key: true when removed, false when the server had none.
Task<bool> remove(const cloud::Scope& scope, const std::string& key);

// GET "/issues/" + key + "/comments" with from (when given) then limit; nothing when there is no such
// issue.
Task<std::optional<records::comment::IssueCommentPage>> comments(const cloud::Scope& scope, const std::string& key,
                                                                 const std::optional<std::string>& from,
                                                                 std::uint32_t limit);
// POST "/issues/" + key + "/comments" with {body, replyTo}, replyTo null when none.
awaitable<Written<records::comment::IssueComment>> comment(const cloud::Scope& scope, const std::string& key,
                                                           const std::string& body,
                                                           const std::optional<std::string>& reply_to);
// PUT "/issue-comments/" + id with {body}.
awaitable<Written<records::comment::IssueComment>> edit_comment(const cloud::Scope& scope, const std::string& id,
                                                                const std::string& body);
// DELETE "/issue-comments/" + id: true when removed, false when the server had none.
Task<bool> remove_comment(const cloud::Scope& scope, const std::string& id);

// GET "/issue-labels".
Task<records::label::Labels> labels(const cloud::Scope& scope);
// POST "/issue-labels" with {name}.
awaitable<Written<records::label::IssueLabel>> add_label(const cloud::Scope& scope, const std::string& name);
// PUT "/issue-labels/" + id with {name}.
awaitable<Written<records::label::IssueLabel>> rename_label(const cloud::Scope& scope, const std::string& id,
                                                            const std::string& name);
// DELETE "/issue-labels/" + id: true when removed, false when the server had none.
Task<bool> remove_label(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::issues
