/*
 * Binds command names to methods of the Pulls and Diffs services, so that a call by name runs the
 * method behind it. Search goes through a function of its own, because it adds a page size that
 * the caller has no argument for.
 */
#include "commands/all.hpp"

#include <memory>

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/diffs.hpp"
#include "state/pulls.hpp"

namespace quorvel::commands {

namespace {

// The window's picker always asks for pages of this size.
Task<core::pulls::Pulls> search_pulls(std::shared_ptr<AppState> state, core::pulls::PullFilter filter,
                                      std::optional<std::string> cursor) {
  // The filter and cursor are moved on into the service's task, so neither may be read here after
  // the call.
  co_return co_await state->service<state::Pulls>().search_pulls(std::move(filter), std::move(cursor),
                                                                 state::Pulls::page_size);
}

}  // namespace

void register_pulls_commands(Registry& r) {
  // The name in the angle brackets is a compile-time argument and is the text callers use, so
  // changing it breaks them.
  r.add<"search_pulls">(&search_pulls);
  r.add<"issue_pulls">(&state::Pulls::issue_pulls);
  r.add<"link_pull">(&state::Pulls::link_pull);
  r.add<"unlink_pull">(&state::Pulls::unlink_pull);
  r.add<"start_diff">(&state::Diffs::start_diff);
  r.add<"pull_diffs">(&state::Diffs::pull_diffs);
  r.add<"diff">(&state::Diffs::diff);
  r.add<"diff_files">(&state::Diffs::diff_files);
  r.add<"pull_files">(&state::Diffs::pull_files);
  r.add<"diff_views">(&state::Diffs::diff_views);
  r.add<"mark_diff_views">(&state::Diffs::mark_diff_views);
}

}  // namespace quorvel::commands
