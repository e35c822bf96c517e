/*
 * Binds the command names for issues, their comments and their labels to the state::Issues
 * service. The commands go straight to member functions, except the two paged lists, whose
 * wrappers supply Issues::page_size so that callers cannot choose one.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/issues.hpp"

namespace quorvel::commands {

namespace {

using state::Issues;

// The page's lists always ask for a page of the same size.
Task<Issues::IssuePage> issues_page(AppState& state, Issues::IssueFilter filter, std::optional<std::string> from) {
  return state.service<state::Issues>().issues(std::move(filter), std::move(from), Issues::page_size);
}

// Passes the issue's key on as it came; nothing here checks or rewrites it.
Task<Issues::IssueCommentPage> comments_page(AppState& state, std::string key, std::optional<std::string> from) {
  return state.service<state::Issues>().issue_comments(std::move(key), std::move(from), Issues::page_size);
}

}  // namespace

void register_issues_commands(Registry& r) {
  r.add<"issues">(&issues_page);
  r.add<"issue">(&Issues::issue);
  r.add<"add_issue">(&Issues::add_issue);
  r.add<"update_issue">(&Issues::update_issue);
  r.add<"remove_issue">(&Issues::remove_issue);
  // Registers the wrapper because Issues::issue_comments also takes a page size. Registering the
  // member itself would leave that size to the caller.
  r.add<"issue_comments">(&comments_page);
  r.add<"comment_on_issue">(&Issues::comment_on_issue);
  r.add<"edit_issue_comment">(&Issues::edit_issue_comment);
  r.add<"remove_issue_comment">(&Issues::remove_issue_comment);
  r.add<"issue_labels">(&Issues::issue_labels);
  r.add<"add_issue_label">(&Issues::add_issue_label);
  r.add<"rename_issue_label">(&Issues::rename_issue_label);
  r.add<"remove_issue_label">(&Issues::remove_issue_label);
}

}  // namespace quorvel::commands
