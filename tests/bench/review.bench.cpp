// The review tool over a page of 100 cards of about 4 KB each, of which the 40,000-byte answer keeps
// the first few: the whole call against the fake API server, and the answer alone (the page fit, the
// result and its JSON-RPC text) from a page already read, beside the same answer with its cards
// written out again after they were measured.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "mcp/review.hpp"
#include "mcp/router.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using Json = nlohmann::ordered_json;
namespace records = quorvel::core::review;

constexpr int card_count = 100;

// A card of about 4 KB as the review answers it: a post with its written proposal and one schedule.
Json card(const std::string& id) {
  return {{"activity",
           {{"id", id}, {"leadId", "lead-1"}, {"leadName", "Ada Lovelace"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
            {"leadTags", {"Decision maker"}}, {"kind", "post"},
            {"url", "https://www.linkedin.com/feed/update/urn:li:activity:7300000000000000000"},
            {"text", std::string(2600, 'x')}, {"occurredAt", 1'700'000'000'000}, {"media", {{"images", Json::array()}}},
            {"summary", "A hiring post for a staff engineer."}, {"importance", "high"}, {"tags", {"hiring"}},
            {"createdAt", 1'700'000'000'000}}},
          {"proposal",
           {{"id", "p-" + id}, {"activityId", id}, {"kind", "comment"}, {"status", "written"},
            {"choices",
             {{{"id", "c1"}, {"position", 1}, {"text", std::string(300, 'y')}, {"reason", "Warm"}, {"pick", true}},
              {{"id", "c2"}, {"position", 2}, {"text", std::string(300, 'z')}, {"reason", "Short"}, {"pick", false}}}},
            {"suggestion", {{"reaction", "like"}, {"action", "comment"}, {"reason", "Cheer"}}},
            {"error", nullptr}, {"createdAt", 1}, {"updatedAt", 2}}},
          {"schedules",
           {{{"id", "s-" + id}, {"proposalId", "p-" + id}, {"part", "reaction"}, {"reaction", "like"}, {"dueAt", 3},
             {"status", "scheduled"}, {"engagementId", nullptr}, {"error", nullptr}, {"createdAt", 1}, {"updatedAt", 1}}}},
          {"engagements", Json::array()},
          {"responses", Json::array()}};
}

Json server_page() {
  Json page{{"cards", Json::array()}, {"next", "a-next"}};
  for (int i = 0; i < card_count; ++i) page["cards"].push_back(card("activity-" + std::to_string(100'000 + i)));
  return page;
}

// The page as the use-case hands it to the tool, kept for the bodies below to copy.
records::CardPage& read_page() {
  static records::CardPage page = [] {
    auto cards = core::json::read<records::ReviewCards>(server_page()).value();
    return records::CardPage{std::move(cards.cards), std::move(cards.next)};
  }();
  return page;
}

// Cards measured, then the answer written from the record again: the way a page answered before.
Task<records::CardPage> written_again(mcp::Server&) {
  records::CardPage page = read_page();
  mcp::fit::page(page.activities, page.next, [](const records::ActivityCard& c) { return c.activity.id; });
  co_return page;
}

// Cards measured once, their texts reused for the answer's text.
Task<mcp::Written<records::CardPage>> measured_once(mcp::Server&) { co_return mcp::fit_cards(read_page()); }

// Calls the tool once an iteration; the counters are the JSON-RPC result's bytes and its cards.
void call_often(benchmark::State& state, runtime::Runtime& rt, const mcp::Route& route, mcp::Server& server,
                const Json& arguments) {
  std::optional<core::json::ToolResult> last;
  for (auto _ : state) {
    auto result = quorvel::testing::run_task(rt.executor(), route.handler(server, arguments));
    if (!result) {
      state.SkipWithError("the page was not answered");
      return;
    }
    last = std::move(result).value();
  }
  // A result written as text is read back only here, outside the timed calls.
  if (!last) return;
  const Json whole = last->as_value();
  if (whole["structuredContent"]["next"].is_null()) {
    state.SkipWithError("the page was not cut");
    return;
  }
  state.counters["bytes_written"] = double(last->text() ? last->text()->size() : whole.dump().size());
  state.counters["cards_answered"] = double(whole["structuredContent"]["activities"].size());
}

// The answer alone, from the page already read: no API server behind it.
template <class Body>
void answer_alone(benchmark::State& state, Body body) {
  runtime::Runtime rt{2};
  AppState::Parts parts;
  parts.cloud = std::make_shared<Cloud>(nullptr, nullptr, "bench", std::nullopt);
  auto app = std::make_shared<AppState>(rt.executor(), std::move(parts));
  const mcp::Router router{mcp::tool("review", "", body)};
  const mcp::Route& route = *router.find("review");
  mcp::Server server = mcp::Server::create(app);
  call_often(state, rt, route, server, Json::object());
}

void review_answer_cards_measured_once(benchmark::State& state) { answer_alone(state, &measured_once); }
BENCHMARK(review_answer_cards_measured_once)->Unit(benchmark::kMicrosecond);

void review_answer_cards_written_again(benchmark::State& state) { answer_alone(state, &written_again); }
BENCHMARK(review_answer_cards_written_again)->Unit(benchmark::kMicrosecond);

// The whole call: the page asked of the fake API server, read, fitted and answered.
void review_call_100_cards(benchmark::State& state) {
  runtime::Runtime rt{2};
  quorvel::testing::TempHome home;
  quorvel::testing::FakeApi fake;
  fake.route("GET", "/v1/orgs/o1/review/cards", quorvel::testing::Reply::json(200, server_page().dump()));
  AppState::Parts parts;
  parts.cloud = quorvel::testing::connect(rt.executor(), fake.origin(), home.path(), R"({"token":"t","org":"o1"})");
  auto app = std::make_shared<AppState>(rt.executor(), std::move(parts));
  const mcp::Router router{mcp::tool("review", "", &mcp::waiting_review)};
  const mcp::Route& route = *router.find("review");
  mcp::Server server = mcp::Server::create(app);
  const Json arguments{{"limit", card_count}};
  call_often(state, rt, route, server, arguments);
}
BENCHMARK(review_call_100_cards)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
