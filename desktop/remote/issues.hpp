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
#include "remote/endpoint.hpp"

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
inline constexpr Get<std::optional<records::issue::Issue>, "/issues/{}"> issue;
// POST "/issues" with the new issue's body.
inline constexpr Post<Unsettled<records::issue::Issue>, "/issues", Made<&records::issue::body_of>> add;
// PUT "/issues/" + key with the change's given fields alone.
inline constexpr Put<Unsettled<records::issue::Issue>, "/issues/{}", Whole<records::issue::IssueChange>> update;
// DELETE "/issues/" + key: true when removed, false when the server had none.
inline constexpr Remove<"/issues/{}"> remove;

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
inline constexpr Put<Unsettled<records::comment::IssueComment>, "/issue-comments/{}", Keys<Key<"body">>> edit_comment;
// DELETE "/issue-comments/" + id: true when removed, false when the server had none.
inline constexpr Remove<"/issue-comments/{}"> remove_comment;

// GET "/issue-labels".
inline constexpr Get<records::label::Labels, "/issue-labels"> labels;
// POST "/issue-labels" with {name}.
inline constexpr Post<Unsettled<records::label::IssueLabel>, "/issue-labels", Keys<Key<"name">>> add_label;
// PUT "/issue-labels/" + id with {name}.
inline constexpr Put<Unsettled<records::label::IssueLabel>, "/issue-labels/{}", Keys<Key<"name">>> rename_label;
// DELETE "/issue-labels/" + id: true when removed, false when the server had none.
inline constexpr Remove<"/issue-labels/{}"> remove_label;

}  // namespace quorvel::remote::issues
