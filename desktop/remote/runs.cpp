/*
 * Carries a collection run through its requests: opening, leasing and finishing the run, opening
 * its scrapes, and sending results or a failure for one scrape. Where the server may answer with a
 * conflict, it comes back as one of the two values and not as a failure. Runs and scrapes are also
 * read a page at a time, and a run's details join two reads made at once: the run itself and its
 * scrapes, walked page by page.
 */
#include "remote/runs.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/json/codec.hpp"
#include "remote/walk.hpp"
#include "runtime/at_once.hpp"

namespace quorvel::remote::collection {

namespace {

using json = nlohmann::ordered_json;
using core::runs::Run;
using core::scrapes::Scrape;

// Without `rest` this is the run's own path; with "/lease" and the id "r1" it is "/runs/r1/lease".
// `rest` is added as it stands, with its own leading slash.
std::string run_path(std::string_view run_id, std::string_view rest = {}) {
  return "/runs/" + encode(run_id) + std::string(rest);
}

std::string scrape_path(std::string_view scrape_id, std::string_view rest) {
  return "/scrapes/" + encode(scrape_id) + std::string(rest);
}

// Keeps a page size within what one request may ask: 0 is sent as 1, and more than `page_most` as
// `page_most`.
std::string limit_text(std::uint32_t limit) { return std::to_string(std::clamp<std::uint32_t>(limit, 1, page_most)); }

// A read that ends with its outcome as its value, so that a task beside it runs to its end too
// (held in an optional, as the values of tasks run at once are made empty first).
template <class T>
Task<std::optional<Result<T>>> to_its_end(Task<T> task) {
  // The outcome is kept whole, not unwrapped, so a failed read does not fail this task.
  auto outcome = co_await std::move(task);
  co_return std::optional<Result<T>>(std::move(outcome));
}

// Every scrape of the run, a page of the most after another, each from the previous page's next.
Task<std::vector<Scrape>> all_scrapes(cloud::Scope scope, std::string run_id) {
  // Its own allowance, so a run with very many scrapes fails at the limit instead of filling
  // memory.
  cloud::limits::Kept kept(co_await asio::this_coro::executor);
  Held<Scrape> all;
  Walk walk;
  for (;;) {
    QV_CO_TRY(auto page, co_await run_checks(scope, run_id, walk.from(), page_most));
    // Counted before the list is handed to `take`, so the walk gets the page's own number of
    // items.
    const std::size_t items = page.scrapes.size();
    QV_CO_CHECK(all.take(page.scrapes, kept));
    QV_CO_TRY(const bool more, walk.went_on(std::move(page.next), items));
    if (!more) break;
  }
  // Handed on as the run's details.
  co_return std::move(all).release();
}

}  // namespace

Task<std::variant<Run, Conflict>> open_run(const cloud::Scope& scope, const std::optional<std::string>& slot,
                                           std::int64_t planned, const core::priority::Tiers& tiers) {
  json body = json::object();
  // Without a slot the member is sent as null and not left out.
  body["slot"] = slot ? json(*slot) : json(nullptr);
  body["planned"] = planned;
  body["plannedTiers"] = core::json::write(tiers);
  return post<std::variant<Run, Conflict>>(scope, "/runs", body);
}

Task<std::variant<Run, Conflict>> lease_run(const cloud::Scope& scope, std::string_view run_id) {
  return post<std::variant<Run, Conflict>>(scope, run_path(run_id, "/lease"), json::object());
}

Task<std::variant<Run, Conflict>> finish_run(const cloud::Scope& scope, std::string_view run_id) {
  return finish_run<Run>(scope, run_id);
}

Task<std::optional<Run>> run(const cloud::Scope& scope, std::string_view run_id) {
  return get<std::optional<Run>>(scope, run_path(run_id));
}

Task<core::runs::RunPage> runs(const cloud::Scope& scope, const std::optional<std::string>& from, std::uint32_t limit) {
  return get<core::runs::RunPage>(scope, path_with_query("/runs", {{"from", from}, {"limit", limit_text(limit)}}));
}

Task<core::scrapes::ScrapePage> run_checks(const cloud::Scope& scope, std::string_view run_id,
                                           const std::optional<std::string>& from, std::uint32_t limit) {
  return get<core::scrapes::ScrapePage>(
      scope, path_with_query(run_path(run_id, "/scrapes"), {{"from", from}, {"limit", limit_text(limit)}}));
}

// The scope and the id are taken by value, so this frame holds them for as long as both reads run.
Task<std::optional<core::report::RunDetails>> run_details(cloud::Scope scope, std::string run_id) {
  auto the_run = to_its_end(run(scope, run_id));
  auto its_scrapes = to_its_end(all_scrapes(scope, run_id));
  auto reads = runtime::both(std::move(the_run), std::move(its_scrapes));
  auto read = co_await std::move(reads);
  // Neither task fails: each carries its read's outcome as its value.
  auto [read_run, read_scrapes] = std::move(read).value();
  // The run's outcome is looked at first: its failure is the one reported when both reads fail.
  QV_CO_TRY(auto found, std::move(*read_run));
  // Comes before the scrapes' outcome, so a run the server does not have gives nothing, even if
  // reading its scrapes failed.
  if (!found) co_return std::optional<core::report::RunDetails>();
  QV_CO_TRY(auto scrapes, std::move(*read_scrapes));
  co_return core::report::details(std::move(*found), scrapes);
}

Task<std::variant<Scrape, Conflict>> open_scrape(const cloud::Scope& scope, std::string_view run_id,
                                                 std::string_view lead_id, core::scrapes::Source source,
                                                 core::priority::Tier tier) {
  // The source and the tier go out as their words, as the codec writes them, not as numbers.
  json body = json::object();
  body["leadId"] = lead_id;
  body["source"] = core::json::to_word(source);
  body["tier"] = core::json::to_word(tier);
  return post<std::variant<Scrape, Conflict>>(scope, run_path(run_id, "/scrapes"), body);
}

Task<void> record_apify_run(const cloud::Scope& scope, std::string_view scrape_id, std::string_view apify_run_id) {
  json body = json::object();
  body["apifyRunId"] = apify_run_id;
  return post<void>(scope, scrape_path(scrape_id, "/apify"), body);
}

Task<Scrape> send_results(const cloud::Scope& scope, std::string_view scrape_id, const core::json::Value& results) {
  // The results are the body themselves, sent as given with no wrapping member.
  return post<Scrape>(scope, scrape_path(scrape_id, "/results"), results);
}

// Ends a scrape with a message in place of results; the answer is the scrape, just as
// `send_results` gives it.
Task<Scrape> fail_scrape(const cloud::Scope& scope, std::string_view scrape_id, std::string_view error) {
  json body = json::object();
  body["error"] = error;
  return post<Scrape>(scope, scrape_path(scrape_id, "/fail"), body);
}

}  // namespace quorvel::remote::collection
