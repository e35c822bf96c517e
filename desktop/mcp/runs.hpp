#pragma once
// The run tools' records and the bodies of those with work of their own, for the main catalogue to
// register: one run in detail and a run's checks a page at a time within an answer budget. They reach
// the same use-cases as the run screens' commands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chats.hpp"
#include "core/report.hpp"
#include "core/runs.hpp"
#include "core/scrapes.hpp"
#include "mcp/limits.hpp"
#include "mcp/records.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

// The bytes of the scrapes' JSON one answer carries: the shared page budget.
inline constexpr std::size_t checks_answer_bytes = fit::answer_bytes;

// A page of the runs, the latest first; next names the run the following page starts at.
struct RunPage {
  std::vector<core::runs::Run> runs;
  std::optional<std::string> next;
  static constexpr auto describe() {
    return core::json::record<RunPage>(
        "A page of the runs, the latest first, and the run the next page starts at (its id, to pass back as where "
        "to start); `None` after the last page.",
        core::json::field<&RunPage::runs>("runs"), core::json::field<&RunPage::next>("next"));
  }
};
QV_JSON(RunPage);

// A page of the runs of the paging rule's size, cut to the budget (fit::page).
Task<RunPage> list_runs(Server& server, CursorArgs args);

// "no run with id " and the id as given when the server does not know the run.
Task<core::report::RunDetails> get_run(Server& server, core::runs::RunArgs args);
// A page of the paging rule's size, cut to the budget (fit::page).
Task<core::scrapes::CheckPage> list_run_checks(Server& server, core::runs::RunChecksArgs args);

// The page as it fits the budget (the rule of list_run_checks).
core::scrapes::CheckPage fit_checks(core::scrapes::CheckPage page, std::size_t budget = checks_answer_bytes);

}  // namespace quorvel::mcp
