/*
 * Reads one LinkedIn profile through up to three Apify runs and gathers their results into one
 * answer. research_profile checks the request, parts_asked turns it into a list of parts, run_part
 * runs each one and keeps its failure, and written turns raw items into entries of the answer. The
 * parts and their ends share indexes, which is how each result finds its name, price and kind
 * again. The research is recorded on the server before the answer is returned.
 */
#include "state/research.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "apify/client.hpp"
#include "core/apify.hpp"
#include "core/links.hpp"
#include "core/times.hpp"
#include "monitor/plan.hpp"
#include "remote/research.hpp"
#include "remote/settings.hpp"
#include "runtime/at_once.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace research = quorvel::core::research;
using core::activities::Kind;

namespace {

constexpr std::string_view no_token = "add your Apify API token in Settings first";
constexpr std::string_view not_a_profile = "not a LinkedIn profile: ";
constexpr std::string_view nothing_asked = "ask for the profile's details, its posts or its comments";
// Sent word for word as the actor's profileScraperMode, so it is a value of the request and not
// wording to polish.
constexpr std::string_view details_mode = "Profile details no email ($4 per 1k)";

// How a part ended: its run and items, or the sentence of its failure.
struct Ended {
  apify::Finished finished;
  // Look at this first: when it is set, finished holds only its defaults and says nothing about
  // what the run found.
  std::optional<std::string> failure;
};

// One part of a research: which actor reads it, with what input and price, and how its items are
// read: as activities of a kind, or, for the details, as the one item kept whole.
struct Part {
  std::string_view name;
  std::string_view actor;
  const monitor::Price* price = nullptr;
  apify::Value input;
  std::uint32_t max_items = 0;
  std::optional<Kind> items_as;
};

// A part's run never fails the research: its failure is kept as its end.
Task<Ended> run_part(std::shared_ptr<const apify::Apify> client, std::string actor, apify::Value input,
                     std::uint32_t max_items) {
  // The client is passed by reference; the shared pointer in this coroutine's frame keeps it alive
  // until the run is over.
  auto run = apify::run_actor(*client, std::move(actor), std::move(input), max_items, std::nullopt);
  auto outcome = co_await std::move(run);
  Ended ended;
  if (outcome.ok())
    ended.finished = std::move(outcome).value();
  else
    ended.failure = outcome.error().sentence();
  co_return ended;
}

// Asked only when there is a window. The default arm takes every value but day and week, month
// among them.
const char* posted_limit(research::Within within) {
  switch (within) {
    case research::Within::day: return "24h";
    case research::Within::week: return "week";
    default: return "month";
  }
}

std::vector<Part> parts_asked(const std::string& address, bool details, std::uint32_t posts, std::uint32_t comments,
                              research::Within within, std::int64_t now) {
  const auto window = research::window_ms(within);
  std::vector<Part> parts;
  if (details)
    parts.push_back({"details", apify::actors::profile, &monitor::details_price,
                     apify::Value{{"profileScraperMode", details_mode}, {"queries", apify::Value::array({address})}},
                     1, std::nullopt});
  if (posts > 0) {
    apify::Value input{{"targetUrls", apify::Value::array({address})}, {"maxPosts", posts}};
    // The posts actor gets a date, now less the window, which is the same instant research_profile
    // hands to written as its bound. The comments actor gets a named span instead, such as "24h".
    // Without a window neither key is sent.
    if (window) input["postedLimitDate"] = core::ms_to_utc_text(now - *window);
    parts.push_back({"posts", apify::actors::posts, &monitor::posts_price, std::move(input), posts, Kind::post});
  }
  if (comments > 0) {
    apify::Value input{{"profiles", apify::Value::array({address})}, {"maxItems", comments}};
    if (window) input["postedLimit"] = posted_limit(within);
    parts.push_back(
        {"comments", apify::actors::comments, &monitor::comments_price, std::move(input), comments, Kind::comment});
  }
  return parts;
}

std::vector<research::Written> written(Kind kind, const std::vector<apify::Value>& items, const std::string& address,
                                       std::int64_t bound) {
  std::vector<research::Written> out;
  for (const auto& item : items) {
    auto read = core::apify::read_item(kind, item, address, bound);
    // An item that can't be read is left out without failing the part. It still counts in the
    // returned total and the cost, which go by the raw items.
    if (!read.ok()) continue;
    const auto& found = read.value();
    research::Written one{found.url, research::cut_present(found.text), found.occurred_at, std::nullopt,
                          found.engagement};
    if (found.target)
      one.on = research::OnPost{found.target->url, found.target->author, found.target->author_url,
                                research::cut_present(found.target->text)};
    out.push_back(std::move(one));
  }
  return out;
}

}  // namespace

// The session, the token, the address and the request are checked in that order, and no actor runs
// until all four have passed.
Task<research::Researched> Research::research_profile(research::ResearchArgs args) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto look_up = remote::settings::apify_token(scope);
  QV_CO_TRY(auto token, co_await std::move(look_up));
  if (!token) co_return quorvel::core::fail(std::string(no_token));
  auto address = core::links::normalise_profile_url(args.profile);
  if (!address) co_return quorvel::core::fail(std::string(not_a_profile) + args.profile);
  // A request that names only the profile asks for details alone: details default to true, posts
  // and comments to 0. Numbers above MOST_ITEMS are lowered to it, not refused.
  const bool details = args.details.value_or(true);
  const std::uint32_t posts = std::min(args.posts.value_or(0), research::MOST_ITEMS);
  const std::uint32_t comments = std::min(args.comments.value_or(0), research::MOST_ITEMS);
  const auto within = args.within.value_or(research::Within::month);
  if (!details && posts == 0 && comments == 0) co_return quorvel::core::fail(std::string(nothing_asked));

  auto ex = co_await asio::this_coro::executor;
  // An empty base leaves the client at its default address. Only one arm of the conditional is
  // evaluated, so the token is moved once.
  auto client = shared_.apify_base.empty()
                    ? std::make_shared<const apify::Apify>(ex, std::move(*token), apify::limits::research)
                    : std::make_shared<const apify::Apify>(ex, shared_.apify_base, std::move(*token),
                                                           apify::limits::research);
  // Read once, so that the date sent to the actor and the bound used on its items agree however
  // long the runs take.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  auto parts = parts_asked(*address, details, posts, comments, within, now);
  std::vector<Task<Ended>> runs;
  // Each run gets copies, because the parts are read again below for their names, prices and
  // kinds.
  for (auto& part : parts) runs.push_back(run_part(client, std::string(part.actor), part.input, part.max_items));
  auto all = runtime::all_of(std::move(runs));
  QV_CO_TRY(auto ended, co_await std::move(all));

  research::Researched found;
  found.profile_url = *address;
  const auto window = research::window_ms(within);
  // Without a window the bound is 0, the start of 1970 in Unix milliseconds.
  const std::int64_t bound = window ? now - *window : 0;
  std::uint64_t returned = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& part = parts[i];
    // A failed part adds its name and sentence to the answer, but nothing to the count or the
    // cost.
    if (ended[i].failure) {
      found.failed.push_back(std::string(part.name) + ": " + *ended[i].failure);
      continue;
    }
    const auto& finished = ended[i].finished;
    const std::uint64_t items = std::min<std::uint64_t>(finished.items.size(), std::numeric_limits<std::uint32_t>::max());
    returned += items;
    // The cost stays unset until a part succeeds, so no cost known differs from a cost of 0. Parts
    // charged at 0.004 and 0.1 add up to 0.104.
    found.cost_usd = found.cost_usd.value_or(0) + part.price->charged(items, finished.run.usage_total_usd);
    if (!part.items_as) {
      // A run that found no item leaves the details unset, though its charge is already added.
      if (!finished.items.empty()) found.details = research::trim_details(finished.items[0]);
    } else {
      auto& list = *part.items_as == Kind::post ? found.posts : found.comments;
      list = written(*part.items_as, finished.items, *address, bound);
    }
  }
  // Each count and the sum are held to the 32-bit maximum, so the cast can't wrap round to a small
  // number.
  found.returned = static_cast<std::uint32_t>(std::min<std::uint64_t>(returned, std::numeric_limits<std::uint32_t>::max()));

  // posts and comments are the numbers asked for, after the cap; returned is how many items came
  // back.
  const research::NewResearch kept{found.profile_url, details, posts, comments, found.returned, found.cost_usd};
  auto record = remote::research::record(scope, kept);
  // This is reached even when every part failed. If the record itself fails, the call fails and
  // the findings aren't returned.
  QV_CO_CHECK(co_await std::move(record));
  shared_.announce({core::Topic::leads});
  co_return found;
}

}  // namespace quorvel::state
