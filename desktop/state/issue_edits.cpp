#include "state/issue_edits.hpp"

#include <optional>
#include <utility>

#include "core/texts.hpp"
#include "state/issues.hpp"
#include "state/projects.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace {

// The description a change sends: taken off (null) when the edited text is empty or only white
// space, else the text exactly as the edits left it.
core::json::Clearable<std::string> described(std::string text) {
  if (core::trim(text).empty()) return core::json::Clearable<std::string>::cleared();
  return core::json::Clearable<std::string>::to(std::move(text));
}

}  // namespace

// The description is read and written whole, so the lock spans both: an edit of the same issue sent
// meanwhile reads what this one wrote. Edits that change nothing still send the description.
Task<core::edits::Applied> Issues::edit_issue(std::string key, std::vector<core::edits::Edit> edits) {
  auto held = co_await edit_locks_.lock(shared_.executor, key);
  QV_CO_TRY(auto issue, co_await this->issue(key));
  QV_CO_TRY(auto applied, core::edits::hunks(std::move(issue.description).value_or(""), edits));
  IssueChange change{.description = described(applied.text)};
  QV_CO_TRY([[maybe_unused]] auto written, co_await update_issue(std::move(key), std::move(change)));
  co_return applied;
}

Task<core::edits::Applied> Projects::edit_project(std::string id, std::vector<core::edits::Edit> edits) {
  auto held = co_await edit_locks_.lock(shared_.executor, id);
  QV_CO_TRY(auto project, co_await this->project(id));
  QV_CO_TRY(auto applied, core::edits::hunks(std::move(project.description).value_or(""), edits));
  ProjectChange change{.description = described(applied.text)};
  QV_CO_TRY([[maybe_unused]] auto written, co_await update_project(std::move(id), std::move(change)));
  co_return applied;
}

}  // namespace quorvel::state
