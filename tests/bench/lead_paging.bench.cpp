// The lead list as the assistant pages it, through the real "--mcp" bridge into the server running
// here, over 1,000, 10,000, 20,000 and 100,000 leads; each figure beside SQLite doing the same work over
// the same leads in the same run:
//   walk        list_leads 100 at a time to the end     SQLite keyset paging, each page of 100 rows
//                                                       written as JSON by SQLite
//               (its ratio leaves out the time this client spends parsing the answers, which is
//               the client's work, not the executable's; ratio_with_client keeps it; round_trips_ms
//               is a ping through the same bridge for each page, the way there and back alone)
//   first_page  the first page of a query not met yet   (absolute target: 5 ms at 100k)
//   two_words   a two-word search not met yet           one SQLite scan with LIKE over the four fields
// A query not met yet gets trailing spaces of its own, which change nothing it keeps but are not
// the words of any list kept before. The snapshot is built once, before the timed runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/leads.hpp"
#include "lead_list.hpp"
#include "mcp/server.hpp"
#include "mcp_support.hpp"
#include "state/run_order.hpp"
#include "storage/sqlite.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;
using quorvel::core::leads::Lead;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<Lead> leads_of(int count) { return bench::lead_list(count, {.company_tags = false}); }

// The same leads in an SQLite table, in the server's order.
class SqliteLeads {
 public:
  explicit SqliteLeads(const std::vector<Lead>& leads) {
    sqlite3_open(":memory:", &db_);
    exec("CREATE TABLE leads (id TEXT NOT NULL, owner_id TEXT NOT NULL, linkedin_url TEXT NOT NULL, name TEXT, "
         "headline TEXT, location TEXT, created_at INTEGER NOT NULL, tag_ids TEXT NOT NULL)");
    exec("BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO leads VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &insert, nullptr);
    for (const auto& l : leads) {
      sqlite3_bind_text(insert, 1, l.id.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, l.owner_id.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, l.linkedin_url.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, l.name->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 5, l.headline->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 6, l.location->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 7, l.created_at);
      sqlite3_bind_text(insert, 8, l.tag_ids.front().c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec("COMMIT");
  }
  ~SqliteLeads() { sqlite3_close(db_); }

  // Every row, 100 at a time after the last rowid read, each page written as the JSON list of its
  // leads, as the tool writes its page.
  std::size_t keyset_walk() {
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT max(r), count(*), json_group_array(json_object('id', id, 'ownerId', owner_id, "
                       "'linkedinUrl', linkedin_url, 'name', name, 'headline', headline, 'location', location, "
                       "'createdAt', created_at, 'tagIds', json_array(tag_ids))) FROM (SELECT rowid AS r, * FROM leads "
                       "WHERE rowid > ?1 ORDER BY rowid LIMIT 100)",
                       -1, &page, nullptr);
    std::int64_t after = 0;
    std::size_t rows = 0, bytes = 0;
    for (;;) {
      sqlite3_bind_int64(page, 1, after);
      if (sqlite3_step(page) != SQLITE_ROW) break;
      const auto in_page = std::size_t(sqlite3_column_int64(page, 1));
      after = sqlite3_column_int64(page, 0);
      bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(page, 2))).size();
      sqlite3_reset(page);
      rows += in_page;
      if (in_page < 100) break;
    }
    sqlite3_finalize(page);
    benchmark::DoNotOptimize(bytes);
    return rows;
  }

  // The rows holding both words in one of the four fields, whatever the ASCII case.
  std::int64_t like_two_words() {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT count(*) FROM leads WHERE (name LIKE ?1 OR headline LIKE ?1 OR location LIKE ?1 OR "
                       "linkedin_url LIKE ?1) AND (name LIKE ?2 OR headline LIKE ?2 OR location LIKE ?2 OR "
                       "linkedin_url LIKE ?2)",
                       -1, &count, nullptr);
    sqlite3_bind_text(count, 1, "%recruiter%", -1, SQLITE_STATIC);
    sqlite3_bind_text(count, 2, "%cairo%", -1, SQLITE_STATIC);
    sqlite3_step(count);
    const auto n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return n;
  }

 private:
  void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  sqlite3* db_ = nullptr;
};

// The state signed in to the fake API server holding the leads, its MCP server on the socket of a
// HOME of its own, and the bridge process a client talks to.
class PagingServer : public AppHarness {
 public:
  explicit PagingServer(int count) : leads_(leads_of(count)), sqlite_(leads_) {
    state::run_order_timing().life = std::chrono::hours(24);
    ::setenv("HOME", home_.path().c_str(), 1);
    std::filesystem::create_directories(home_.data_folder());
    std::filesystem::permissions(home_.data_folder(), std::filesystem::perms::owner_all);
    start(R"({"token":"t","org":"o1"})");
    fake().route("GET", "/v1/orgs/o1/leads/all",
                 Reply::json(200, core::json::write_text(core::leads::Leads{leads_})));
    fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
    mcp::serve(state()->executor, state());
    listens_within(home_.data_folder() / "mcp.sock", 10s);
    ProcessOptions options;
    options.env = home_.env();
    options.limit = 3600s;
    bridge_.emplace(quorvel_executable(), std::vector<std::string>{"--mcp"}, options);
    ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
        R"("clientInfo":{"name":"bench","version":"1"}}})");
    write_all(bridge_->stdin_fd(), "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
    (void)page(json::object());  // builds the snapshot
  }
  ~PagingServer() {
    bridge_->close_stdin();
    bridge_->wait(10s);
    state::run_order_timing() = {};
  }

  // One list_leads call's page, read once from the answer's structured content, as a client that
  // reads the whole answer has it; null when it failed.
  json page(const json& arguments) {
    const json request = {{"jsonrpc", "2.0"},
                          {"id", ++id_},
                          {"method", "tools/call"},
                          {"params", {{"name", "list_leads"}, {"arguments", arguments}}}};
    auto line = ask(request.dump());
    const auto read_from = Clock::now();
    auto answer = json::parse(line, nullptr, false);
    client_ms_ += ms_since(read_from);
    if (answer.is_discarded() || !answer.contains("result") || answer["result"].value("isError", false)) return nullptr;
    auto content = std::move(answer["result"]["structuredContent"]);
    const auto freed_from = Clock::now();
    answer = nullptr;
    client_ms_ += ms_since(freed_from);
    return content;
  }

  // The leads listed walking the list 100 at a time to its end.
  std::size_t walk() {
    json arguments = {{"limit", 100}};
    std::size_t listed = 0;
    for (;;) {
      auto answer = page(arguments);
      if (answer.is_null()) return 0;
      ++pages_;
      listed += answer["leads"].size();
      if (answer["next"].is_null()) return listed;
      arguments["cursor"] = answer["next"];
      const auto freed_from = Clock::now();
      answer = nullptr;
      client_ms_ += ms_since(freed_from);
    }
  }

  // A query not met before: its words with trailing spaces of their own.
  json fresh(std::string words) {
    words.append(std::size_t(++fresh_), ' ');
    return {{"search", words}};
  }

  // How long this client spent reading answers (and freeing them) since the last call.
  double client_ms() { return std::exchange(client_ms_, 0.0); }
  // The pages walked since the last call.
  std::size_t pages() { return std::exchange(pages_, 0); }

  // A ping there and back: a message's way from this client through the bridge to the server and
  // back, with no work at the server, which every page pays once.
  bool ping() {
    return ask(R"({"jsonrpc":"2.0","id":)" + std::to_string(++id_) + R"(,"method":"ping"})").find("\"result\"") !=
           std::string::npos;
  }

  std::size_t builds() { return fake().count("GET", "/v1/orgs/o1/leads/all"); }
  std::size_t size() const { return leads_.size(); }
  SqliteLeads& sqlite() { return sqlite_; }

 private:
  std::string ask(const std::string& request) {
    write_all(bridge_->stdin_fd(), request + "\n");
    return bench::read_line(bridge_->stdout_fd(), pending_);
  }
  static void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
      ssize_t n = ::write(fd, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(std::size_t(n));
    }
  }

  TempHome home_;
  std::vector<Lead> leads_;
  SqliteLeads sqlite_;
  std::optional<Child> bridge_;
  std::string pending_;
  int id_ = 0;
  int fresh_ = 0;
  double client_ms_ = 0;
  std::size_t pages_ = 0;
};

// One server per size for the whole run.
PagingServer& server(int count) {
  static std::map<int, std::unique_ptr<PagingServer>> servers;
  auto& s = servers[count];
  if (!s) s = std::make_unique<PagingServer>(count);
  return *s;
}

void walk(benchmark::State& state) {
  auto& s = server(int(state.range(0)));
  double ours = 0, client = 0, floor = 0, trips = 0;
  for (auto _ : state) {
    (void)s.client_ms();
    auto start = Clock::now();
    if (s.walk() != s.size()) return state.SkipWithError("the walk missed leads");
    ours += ms_since(start);
    client += s.client_ms();
    start = Clock::now();
    if (s.sqlite().keyset_walk() != s.size()) return state.SkipWithError("the keyset walk missed rows");
    floor += ms_since(start);
    const std::size_t pages = s.pages();
    start = Clock::now();
    for (std::size_t i = 0; i < pages; ++i)
      if (!s.ping()) return state.SkipWithError("a ping failed");
    trips += ms_since(start);
  }
  if (s.builds() != 1) state.SkipWithError("the snapshot was built again");
  const double runs = double(state.iterations());
  state.counters["walk_ms"] = ours / runs;
  state.counters["client_read_ms"] = client / runs;
  state.counters["served_ms"] = (ours - client) / runs;
  state.counters["sqlite_keyset_ms"] = floor / runs;
  state.counters["ratio"] = (ours - client) / floor;  // target: at most 3
  state.counters["ratio_with_client"] = ours / floor;
  // The part of it that is the way there and back alone, a ping for each page.
  state.counters["round_trips_ms"] = trips / runs;
  state.counters["ratio_less_round_trips"] = (ours - client - trips) / floor;
}

void first_page(benchmark::State& state) {
  auto& s = server(int(state.range(0)));
  double ours = 0;
  for (auto _ : state) {
    const auto query = s.fresh("");
    const auto start = Clock::now();
    if (s.page(query).is_null()) return state.SkipWithError("the call failed");
    ours += ms_since(start);
  }
  state.counters["first_page_ms"] = ours / double(state.iterations());  // target: at most 5 at 100k
}

void two_words(benchmark::State& state) {
  auto& s = server(int(state.range(0)));
  double ours = 0, floor = 0;
  for (auto _ : state) {
    const auto query = s.fresh("Recruiter CAIRO");
    auto start = Clock::now();
    auto answer = s.page(query);
    ours += ms_since(start);
    start = Clock::now();
    const auto counted = s.sqlite().like_two_words();
    floor += ms_since(start);
    if (answer.is_null() || answer["total"] != counted) return state.SkipWithError("the counts differ");
  }
  state.counters["two_words_ms"] = ours / double(state.iterations());
  state.counters["sqlite_like_ms"] = floor / double(state.iterations());
  state.counters["ratio"] = ours / floor;  // target: at most 2
}

BENCHMARK(walk)->Arg(1'000)->Arg(10'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(first_page)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(two_words)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
