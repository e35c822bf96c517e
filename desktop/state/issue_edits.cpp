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

// Reads the record, makes the edits in turn on its description and writes the whole result back as
// the change's one part, holding the record's lock from the read to the write: an edit of the same
// record sent meanwhile reads what this one wrote. Edits that change nothing still send it.
template <class Change, class Read, class Write>
Task<core::edits::Applied> edit_description(DescriptionLocks& locks, const asio::any_io_executor& executor,
                                            std::string key, std::vector<core::edits::Edit> edits, Read read,
                                            Write write) {
  auto held = co_await locks.lock(executor, key);
  QV_CO_TRY(auto record, co_await read(key));
  QV_CO_TRY(auto applied, core::edits::hunks(std::move(record.description).value_or(""), edits));
  Change change;
  change.description = described(applied.text);
  QV_CO_TRY([[maybe_unused]] auto written, co_await write(std::move(key), std::move(change)));
  co_return applied;
}

}  // namespace

Task<core::edits::Applied> Issues::edit_issue(std::string key, std::vector<core::edits::Edit> edits) {
  return edit_description<IssueChange>(
      edit_locks_, shared_.executor, std::move(key), std::move(edits),
      [this](std::string k) { return issue(std::move(k)); },
      [this](std::string k, IssueChange change) { return update_issue(std::move(k), std::move(change)); });
}

Task<core::edits::Applied> Projects::edit_project(std::string id, std::vector<core::edits::Edit> edits) {
  return edit_description<ProjectChange>(
      edit_locks_, shared_.executor, std::move(id), std::move(edits),
      [this](std::string k) { return project(std::move(k)); },
      [this](std::string k, ProjectChange change) { return update_project(std::move(k), std::move(change)); });
}

}  // namespace quorvel::state
