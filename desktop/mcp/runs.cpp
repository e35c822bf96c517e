#include "mcp/runs.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/runs.hpp"

namespace quorvel::mcp {

namespace scrapes = quorvel::core::scrapes;

QV_JSON_DEFINE(RunPage)

Task<RunPage> list_runs(Server& server, CursorArgs args) {
  auto read = server.state()->runs->run_page(std::move(args.cursor), page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(read));
  RunPage out{std::move(page.runs), std::move(page.next)};
  fit::page(out.runs, out.next, [](const core::runs::Run& run) { return run.id; });
  co_return out;
}

Task<core::report::RunDetails> get_run(Server& server, core::runs::RunArgs args) {
  auto read = server.state()->runs->run_details(args.run_id);
  QV_CO_TRY(auto details, co_await std::move(read));
  if (!details) co_return quorvel::core::fail("no run with id " + args.run_id);
  co_return std::move(*details);
}

Task<scrapes::CheckPage> list_run_checks(Server& server, core::runs::RunChecksArgs args) {
  auto read = server.state()->runs->checks(std::move(args.run_id), std::move(args.cursor), page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(read));
  co_return fit_checks(std::move(page));
}

scrapes::CheckPage fit_checks(scrapes::CheckPage page, std::size_t budget) {
  fit::page(page.scrapes, page.next, [](const scrapes::Scrape& scrape) { return scrape.id; }, budget);
  return page;
}

}  // namespace quorvel::mcp
