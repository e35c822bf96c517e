/*
 * Carries out one lead's plan, one source after another. For each planned check a scrape is opened
 * on the server, an actor is started and awaited, its items are filtered and read, and the scrape
 * is sent either the results or a sentence saying why there are none. Failures end at the source
 * they hit: check_source turns them into a cost, so check_lead only adds up and goes on. The
 * scrape's id ties the steps together, which is why no actor starts before the server has given
 * one.
 */
#include "monitor/check.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "apify/client.hpp"
#include "core/apify.hpp"
#include "core/json/codec.hpp"
#include "core/links.hpp"
#include "core/times.hpp"
#include "remote/runs.hpp"
#include "runtime/runtime.hpp"

namespace quorvel::monitor {

namespace {

using json = nlohmann::ordered_json;
using core::scrapes::Source;

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t week_ms = 7 * day_ms;
// Must stay equal to first_back_ms in the plan (5,184,000,000 ms): look_back works this moment out
// again for a first look and does not read `since`.
constexpr std::int64_t first_look_back_ms = 60 * day_ms;

std::int64_t look_back(const PlannedCheck& check, std::int64_t now) {
  return check.window == Window::first ? now - first_look_back_ms : check.since;
}

// Rounds the age up to a named span: 24 hours back gives "24h", 31 hours "week", 20 days "month".
// The span can reach further back than `since`, so check_source also hands the exact moment to
// read_item.
const char* posted_limit(const PlannedCheck& check, std::int64_t now) {
  if (check.window == Window::first) return "month";
  const std::int64_t age = now - check.since;
  if (age <= day_ms) return "24h";
  if (age <= week_ms) return "week";
  return "month";
}

// An item names another profile when its query's address for the source is text that normalises
// to a profile other than the lead's; anything else is kept.
bool about_someone_else(const json& item, Source source, const std::string& profile) {
  if (!item.is_object()) return false;
  const auto query = item.find("query");
  if (query == item.end() || !query->is_object()) return false;
  const auto named = query->find(source == Source::posts ? "targetUrl" : "profile");
  if (named == query->end() || !named->is_string()) return false;
  // Only the item's address is normalised here; `profile` is compared as it stands, so the lead's
  // address must already be in normalised form or its own items would be dropped.
  const auto normalised = core::links::normalise_profile_url(named->get<std::string>());
  return normalised && *normalised != profile;
}

// Tells the server which actor run serves the scrape; nothing waits for it.
void record_apify_run(const asio::any_io_executor& ex, const cloud::Scope& scope, std::string scrape_id,
                      std::string apify_run_id) {
  // The scope and both ids are captured by value, since this coroutine can still be running after
  // run_actor and its arguments are gone.
  runtime::spawn(
      ex,
      [scope, scrape_id = std::move(scrape_id), apify_run_id = std::move(apify_run_id)]() -> awaitable<void> {
        auto record = remote::collection::record_apify_run(scope, scrape_id, apify_run_id);
        auto recorded = co_await std::move(record);
        (void)recorded;
      },
      "record-apify-run");
}

std::string_view actor_of(Source source) {
  switch (source) {
    case Source::posts:
      return apify::actors::posts;
    case Source::comments:
      return apify::actors::comments;
    case Source::reactions:
      return apify::actors::reactions;
  }
  return apify::actors::posts;
}

core::activities::Kind kind_of(Source source) {
  switch (source) {
    case Source::posts:
      return core::activities::Kind::post;
    case Source::comments:
      return core::activities::Kind::comment;
    case Source::reactions:
      return core::activities::Kind::reaction;
  }
  return core::activities::Kind::post;
}

// The actor run of one source and its items; the run's id is recorded as soon as it is known.
awaitable<apify::Outcome<apify::Finished>> run_actor(const CheckOrder& order, const PlannedCheck& check,
                                                     const std::string& scrape_id) {
  auto input = actor_input(check, order.lead.linkedin_url, order.now);
  std::string actor{actor_of(check.source)};
  // The estimate doubles as the spending cap given to Apify, which is what lets check_source count
  // a failed run at that amount.
  const std::optional<double> cap = check.estimate_usd;
  auto start = apify::start_run(*order.apify, std::move(actor), std::move(input), check.items, cap);
  auto started = co_await std::move(start);
  if (!started) co_return quorvel::core::fail(std::move(started).error());
  auto ex = co_await asio::this_coro::executor;
  // Has to come before wait_for_run, which takes the started run by move and the id with it.
  record_apify_run(ex, order.scope, scrape_id, started->id);
  auto wait = apify::wait_for_run(*order.apify, std::move(started).value());
  auto ended = co_await std::move(wait);
  if (!ended) co_return quorvel::core::fail(std::move(ended).error());
  // A run that ended in any other status is a failure, and its dataset is not read even if it
  // holds items.
  if (ended->status != "SUCCEEDED")
    co_return quorvel::core::fail(apify::ApifyError{apify::ApifyError::Kind::ended, 0, ended->status});
  auto read = apify::dataset_items(*order.apify, ended->default_dataset_id);
  auto items = co_await std::move(read);
  if (!items) co_return quorvel::core::fail(std::move(items).error());
  co_return apify::Finished{std::move(ended).value(), std::move(items).value()};
}

// The results body, or why it cannot be sent: a value JSON cannot carry fails when written.
quorvel::core::Result<json> results_body(double cost, const core::scrapes::ScrapedLead& lead, bool looked_up,
                                         const std::vector<core::apify::FoundActivity>& found) {
  // A cost that is not finite is sent as null, as JSON has no number for it.
  json body{{"costUsd", std::isfinite(cost) ? json(cost) : json()},
            {"lead", core::json::write(lead)},
            {"lookedUp", looked_up},
            {"activities", json::array()}};
  for (const auto& activity : found) body["activities"].push_back(core::json::write(activity));
  // A trial write: dump throws on text that is not valid UTF-8, and finding that out here lets
  // check_source close the scrape with the reason.
  try {
    (void)body.dump();
  } catch (const json::exception& e) {
    return quorvel::core::fail(std::string(e.what()));
  }
  return body;
}

// One source of the plan: what it cost. A source that never reached Apify costs nothing; one whose
// actor run failed costs its estimate, the most Apify was allowed to charge for it.
awaitable<double> check_source(const CheckOrder& order, const PlannedCheck& check) {
  auto open = remote::collection::open_scrape(order.scope, order.run_id, order.lead.id, check.source, order.tier);
  auto opened = co_await std::move(open);
  if (!opened.ok()) co_return 0.0;
  // The server no longer takes scrapes for this run. The signal tells whoever shares order.stop;
  // no actor has started, so the source costs nothing.
  if (std::holds_alternative<remote::Conflict>(opened.value())) {
    order.stop->notify();
    co_return 0.0;
  }
  const auto scrape_id = std::get<core::scrapes::Scrape>(opened.value()).id;

  auto ran = co_await run_actor(order, check, scrape_id);
  // Every failure of run_actor lands here, a failed start included, and counts at the full
  // estimate because the real charge is not known.
  if (!ran) {
    const auto sentence = ran.error().sentence();
    auto fail = remote::collection::fail_scrape(order.scope, scrape_id, sentence);
    auto closed = co_await std::move(fail);
    (void)closed;
    co_return check.estimate_usd;
  }
  const auto& [actor_run, items] = ran.value();

  const auto& profile = order.lead.linkedin_url;
  const std::int64_t since = look_back(check, order.now);
  std::vector<core::apify::FoundActivity> found;
  core::scrapes::ScrapedLead lead;
  for (const auto& item : items) {
    if (about_someone_else(item, check.source, profile)) continue;
    auto read = core::apify::read_item(kind_of(check.source), item, profile, since);
    if (!read) continue;
    // The first item that has a field supplies it, so name, picture and headline may come from
    // different items. They are copied before `read` is moved into `found`.
    if (!lead.name) lead.name = read->lead_name;
    if (!lead.picture_url) lead.picture_url = read->lead_picture;
    if (!lead.headline) lead.headline = read->lead_headline;
    found.push_back(std::move(read).value());
  }
  // Priced on all items returned, not on those kept: 12 posts of which 2 were skipped still cost
  // 12 * 0.002 + 0.00005 = 0.02405, unless Apify reported more.
  const double cost = price_of(check.source).charged(items.size(), actor_run.usage_total_usd);

  auto body = results_body(cost, lead, check.window == Window::first, found);
  // The actor has already run, so its cost stands even though the scrape is closed as failed.
  if (!body) {
    const std::string sentence = "the results can't be sent (" + body.error().message + ")";
    auto fail = remote::collection::fail_scrape(order.scope, scrape_id, sentence);
    auto closed = co_await std::move(fail);
    (void)closed;
    co_return cost;
  }
  auto send = remote::collection::send_results(order.scope, scrape_id, body.value());
  auto sent = co_await std::move(send);
  (void)sent;
  co_return cost;
}

}  // namespace

// Posts take an exact date as their limit, the other two sources only a named span, hence the two
// helpers. `check.items` is the most the actor is asked to return.
json actor_input(const PlannedCheck& check, const std::string& profile, std::int64_t now) {
  if (check.source == Source::posts)
    return json{{"targetUrls", json::array({profile})},
                {"maxPosts", check.items},
                {"postedLimitDate", core::ms_to_utc_text(look_back(check, now))}};
  return json{{"profiles", json::array({profile})}, {"maxItems", check.items}, {"postedLimit", posted_limit(check, now)}};
}

// Takes the order by value so that the coroutine's frame owns what check_source refers to while it
// is suspended. If posts (0.03005) run as estimated and the comments scrape can't be opened, the
// estimate is 0.05005 and the cost 0.03005.
awaitable<Checked> check_lead(CheckOrder order) {
  Checked checked;
  for (const auto& check : order.plan) {
    checked.estimate += check.estimate_usd;
    const double cost = co_await check_source(order, check);
    checked.cost += cost;
  }
  co_return checked;
}

}  // namespace quorvel::monitor
