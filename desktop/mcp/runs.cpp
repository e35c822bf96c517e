/*
 * Lists runs and a run's checks page by page, tells one run in detail, and offers the tools that
 * start and end a run. The reading tools are coroutines that ask the state::Runs service, pass a
 * failed read on, and shape what came back; the two paged ones also fit the page to a size before
 * answering. Starting and ending go straight to the service.
 */
#include "mcp/runs.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "state/runs.hpp"

namespace quorvel::mcp {

namespace scrapes = quorvel::core::scrapes;

QV_JSON_DEFINE(RunPage)

Task<RunPage> list_runs(Server& server, CursorArgs args) {
  // page_limit turns the optional argument into the page size to ask for, before the request is
  // made.
  auto read = server.state()->service<state::Runs>().run_page(std::move(args.cursor), page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(read));
  RunPage out{std::move(page.runs), std::move(page.next)};
  // Works on `out` in place, list and cursor together, since shortening the list means `next` must
  // name the first run left out. The function given supplies that id.
  fit::page(out.runs, out.next, [](const core::runs::Run& run) { return run.id; });
  co_return out;
}

Task<core::report::RunDetails> get_run(Server& server, core::runs::RunArgs args) {
  // The id is passed without a move because the message for an unknown run needs it again below.
  auto read = server.state()->service<state::Runs>().run_details(args.run_id);
  QV_CO_TRY(auto details, co_await std::move(read));
  // Reached when the read succeeded but found nothing; a read that failed has already returned its
  // own error.
  if (!details) co_return quorvel::core::fail("no run with id " + args.run_id);
  co_return std::move(*details);
}

Task<scrapes::CheckPage> list_run_checks(Server& server, core::runs::RunChecksArgs args) {
  auto read = server.state()->service<state::Runs>().checks(std::move(args.run_id), std::move(args.cursor),
                                                            page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(read));
  co_return fit_checks(std::move(page));
}

// Separate from the coroutine and with the budget as a parameter, so a page can be fitted without
// a server or at another size. The page is taken by value, changed and returned.
scrapes::CheckPage fit_checks(scrapes::CheckPage page, std::size_t budget) {
  fit::page(page.scrapes, page.next, [](const scrapes::Scrape& scrape) { return scrape.id; }, budget);
  return page;
}

std::vector<Route> runs_tools() {
  // `run_now` answers with a fixed sentence because the run is still going when the call returns.
  // `end_run` has no such sentence: its answer is what the service returns, the ended run.
  return {
      tool("list_runs",
              "Every run, the latest first: each with how it started (scheduled or manual), its status, when it "
              "started and finished, and how many leads it set out to check; get_run tells one in detail. A page at "
              "a time: pass a page's `next` as `cursor` for the next one; `next` is null after the last.",
           &list_runs),
      tool("get_run",
           "One run in detail: its status; its `report`: the leads it `planned` to check and `checked` before its "
           "budget ran out (`notReached`), by tier in the order it checks them (`tiers`: fresh, active, quiet, "
           "dormant, each planned and checked), what it `found`, `added` new and cost (`costUsd`), and the leads "
           "with something new (`news`); and how many `checks` it made, each listed by list_run_checks. A tier "
           "planned but not fully checked means the run budget is too low for it; see get_coverage and suggest "
           "set_run_budget.",
           &get_run),
      tool("list_run_checks",
           "A run's checks (by its id from get_status), in the order they started: per lead and source (posts, "
           "comments), its tier, what the Apify actor found, how much of it was new and what it cost, or why it "
           "failed. A page at a time: pass a page's `next` as `cursor` for the next one; `next` is null after the "
           "last.",
           &list_run_checks),
      tool("run_now",
           "Starts a run now, outside the schedule, and returns at once; follow it with get_status. Billed to the "
           "user's Apify account, so only when the user asks. Fails when no Apify token is saved, no lead is "
           "monitored, or a run is already going.",
           call<&state::Runs::run_now>, said<"The run started. get_status shows its progress.">),
      tool("end_run",
           "Ends a run now, wherever it runs, and returns it as it ended: for one stuck `running` (get_status: its "
           "`heardAt` minutes ago, its computer asleep or quit), which keeps the org from starting another. Its "
           "checks so far stay; those under way fail. Only when the user asks. Refused for another member's run "
           "unless the user is an admin, or for one ended already.",
           call<&state::Runs::end_run, &core::runs::RunArgs::run_id>),
  };
}

}  // namespace quorvel::mcp
