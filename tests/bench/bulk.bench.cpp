// The bulk actions against the fake API server run as a program of its own, so that the process's
// CPU time is the client's alone: settle_activities over 2,500 ids through the tool's call path
// (three chunks one after another, then the count of a Many against the ids asked), and the card
// look-up of 2,500 ids (25 chunks of 100 sent at once).

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/bulk.hpp"
#include "mcp/main_router.hpp"
#include "mcp/router.hpp"
#include "transport/client.hpp"
#include "remote/review.hpp"
#include "runtime/runtime.hpp"
#include "fake_program.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using Json = nlohmann::ordered_json;

constexpr int id_count = 2'500;

std::vector<std::string> ids_from(int first, int count) {
  std::vector<std::string> ids;
  for (int i = first; i < first + count; ++i) ids.push_back("activity-" + std::to_string(100'000 + i));
  return ids;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A card as the review answers it: a post with its written proposal and one schedule.
Json card(const std::string& id) {
  return {{"activity",
           {{"id", id}, {"leadId", "lead-1"}, {"leadName", "Ada Lovelace"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
            {"leadTags", {"Decision maker"}}, {"kind", "post"},
            {"url", "https://www.linkedin.com/feed/update/urn:li:activity:7300000000000000000"},
            {"text", std::string(400, 'x')}, {"occurredAt", 1'700'000'000'000}, {"media", {{"images", Json::array()}}},
            {"summary", "A hiring post for a staff engineer."}, {"importance", "high"}, {"tags", {"hiring"}},
            {"createdAt", 1'700'000'000'000}}},
          {"proposal",
           {{"id", "p-" + id}, {"activityId", id}, {"kind", "comment"}, {"status", "written"},
            {"choices",
             {{{"id", "c1"}, {"position", 1}, {"text", std::string(200, 'y')}, {"reason", "Warm"}, {"pick", true}}}},
            {"suggestion", {{"reaction", "like"}, {"action", "comment"}, {"reason", "Cheer"}}},
            {"error", nullptr}, {"createdAt", 1}, {"updatedAt", 2}}},
          {"schedules",
           {{{"id", "s-" + id}, {"proposalId", "p-" + id}, {"part", "reaction"}, {"reaction", "like"}, {"dueAt", 3},
             {"status", "scheduled"}, {"engagementId", nullptr}, {"error", nullptr}, {"createdAt", 1}, {"updatedAt", 1}}}},
          {"engagements", Json::array()},
          {"responses", Json::array()}};
}

// The application's state, signed in against the fake server program.
struct Setup : bench::SignedInToFakeProgram {
  bool route(const std::string& method, const std::string& path, std::vector<std::string> bodies) {
    Json replies = Json::array();
    for (auto& body : bodies) replies.push_back({{"status", 200}, {"body", Json::parse(body)}});
    return script(Json{{"routes", {{{"method", method}, {"path", path}, {"replies", replies}}}}});
  }
};

void bulk_settle_2500_ids(benchmark::State& state) {
  Setup s;
  const mcp::Route& route = *mcp::main_tool_router().find("settle_activities");
  mcp::Server server = mcp::Server::create(s.state);
  const Json arguments{{"activities", {{"from", "ids"}, {"activityIds", ids_from(0, id_count)}}}};
  std::vector<std::string> answers;
  for (int first = 0; first < id_count; first += 1000)
    answers.push_back(Json{{"ids", ids_from(first, std::min(1000, id_count - first))}}.dump());
  double cpu = 0;
  for (auto _ : state) {
    // The replies go in order, so they are scripted afresh before each call.
    state.PauseTiming();
    if (!s.route("POST", "/v1/orgs/o1/activities/settle", answers)) state.SkipWithError("scripting the fake failed");
    const double before = cpu_seconds();
    state.ResumeTiming();
    auto result = testing::run_task(s.rt.executor(), route.handler(server, arguments));
    state.PauseTiming();
    cpu += cpu_seconds() - before;
    if (!result || result->as_value()["structuredContent"]["done"] != id_count) state.SkipWithError("the settle failed");
    state.ResumeTiming();
  }
  state.counters["client_cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
}
BENCHMARK(bulk_settle_2500_ids)->UseRealTime()->Unit(benchmark::kMillisecond);

void card_lookup_2500_ids(benchmark::State& state) {
  Setup s;
  Json cards{{"cards", Json::array()}};
  for (const auto& id : ids_from(0, 100)) cards["cards"].push_back(card(id));
  if (!s.route("POST", "/v1/orgs/o1/activities/cards", {cards.dump()})) state.SkipWithError("scripting the fake failed");
  auto scope = s.cloud->scope().value();
  const auto ids = ids_from(0, id_count);
  double cpu = 0;
  for (auto _ : state) {
    const double before = cpu_seconds();
    auto found = testing::run_task(s.rt.executor(), remote::review::cards(scope, ids));
    cpu += cpu_seconds() - before;
    if (!found || found->size() != std::size_t(id_count)) state.SkipWithError("the look-up failed");
  }
  state.counters["client_cpu_ms"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
}
BENCHMARK(card_lookup_2500_ids)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
