#include "state/issues.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

std::uint32_t bounded(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, Issues::largest_page); }

}  // namespace

Task<Issues::IssuePage> Issues::issues(IssueFilter filter, std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = bounded(limit);
  co_return co_await remote::issues::list(scope, filter, from, size);
}

Task<Issues::Issue> Issues::add_issue(NewIssue issue) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::issues::add(scope, issue);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::issues, Topic::ideas});
}

Task<Issues::Issue> Issues::update_issue(std::string key, IssueChange change) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::issues::update(scope, key, change);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::issues, Topic::ideas},
                         no_such_issue);
}

Task<Issues::IssueCommentPage> Issues::issue_comments(std::string key, std::optional<std::string> from,
                                                      std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = bounded(limit);
  QV_CO_TRY(auto page, co_await remote::issues::comments(scope, key, from, size));
  co_return found(std::move(page), no_such_issue);
}

Task<Issues::IssueComment> Issues::comment_on_issue(std::string key, std::string body,
                                                    std::optional<std::string> reply_to) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::issues::comment(scope, key, body, reply_to);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::issues});
}

Task<Issues::IssueComment> Issues::edit_issue_comment(std::string id, std::string body) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::issues::edit_comment(scope, id, body);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::issues}, no_such_comment);
}

Task<Issues::IssueLabel> Issues::add_issue_label(std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::issues::add_label(scope, name);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::issue_labels});
}

Task<Issues::IssueLabel> Issues::rename_issue_label(std::string id, std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto outcome = co_await remote::issues::rename_label(scope, id, name);
  co_return settle_write(shared_.announce, scope, std::move(outcome), {Topic::issue_labels}, no_such_label);
}

}  // namespace quorvel::state
