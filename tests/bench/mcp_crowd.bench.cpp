// The MCP server under a careless or hostile client, served in this process on a socket in a HOME of
// its own: another session's ping while one client floods the server (beside the same pings alone), a
// 100 KiB line while four clients send 60 MiB lines (beside the same line alone),
// how far the process grows while a client leaves its answers unread or sends one huge batch (beside
// a client that reads, and a line as long answered at once), and get_logs over a 50 MB log beside
// `tail` reading its last 200 lines.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/logs.hpp"
#include "mcp/router.hpp"
#include "mcp_support.hpp"
#include "peak_memory.hpp"
#include "runtime/runtime.hpp"
#include "storage/log_file.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::UniqueFd;

std::string initialize(const std::string& version) {
  return R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" + version +
         R"(","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})" "\n";
}

// The server, with an event log of a few hundred entries for get_logs to cut.
class Crowd {
 public:
  Crowd() {
    std::signal(SIGPIPE, SIG_IGN);
    state_ = bench::serve_signed_in(home_, runtime_);
    logs::init(home_.data_folder());
    for (int i = 0; i < 300; ++i)
      logs::record(logs::Level::info, "bench-entry", "an entry for get_logs to answer",
                   nlohmann::ordered_json{{"n", i}, {"path", "/v1/orgs/o1/leads"}});
    testing::listens_within(socket(), 10s);
  }
  ~Crowd() { runtime_.stop(); }
  std::filesystem::path socket() const { return home_.data_folder() / "mcp.sock"; }
  asio::any_io_executor executor() { return runtime_.executor(); }

  // A client past initialize; pending keeps what it read beyond the answer.
  UniqueFd client(const std::string& version, std::string& pending) {
    auto fd = testing::connect_to(socket());
    testing::write_all(fd.get(), initialize(version));
    bench::read_line(fd.get(), pending);
    return fd;
  }

 private:
  testing::TempHome home_;
  runtime::Runtime runtime_{0};
  std::shared_ptr<AppState> state_;
};

Crowd& crowd() {
  static Crowd c;
  return c;
}

// One client sending the same line over and over, and reading whatever is answered, until stopped.
class Flood {
 public:
  Flood(const std::string& version, std::string line) : line_(std::move(line)) {
    std::string pending;
    fd_ = crowd().client(version, pending);
    writer_ = std::thread([this] {
      while (!stop_ && testing::write_all(fd_.get(), line_)) ++sent_;
    });
    reader_ = std::thread([this] {
      std::vector<char> buffer(1 << 20);
      while (::read(fd_.get(), buffer.data(), buffer.size()) > 0) {
      }
    });
  }
  ~Flood() {
    stop_ = true;
    ::shutdown(fd_.get(), SHUT_RDWR);
    writer_.join();
    reader_.join();
  }
  int sent() const { return sent_; }

 private:
  std::string line_;
  UniqueFd fd_;
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  std::thread writer_, reader_;
};

struct Latency {
  double p50 = 0, p99 = 0;
};

// A line every 10 ms for `span` from a session of its own, each timed from its write to its answer.
template <class Line>
Latency timed(Line line_of, std::chrono::milliseconds span) {
  std::string pending;
  auto fd = crowd().client("2025-06-18", pending);
  std::vector<double> ms;
  const auto until = Clock::now() + span;
  int id = 1;
  while (Clock::now() < until) {
    const std::string line = line_of(++id);
    const auto began = Clock::now();
    testing::write_all(fd.get(), line);
    if (bench::read_line(fd.get(), pending).empty()) break;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    std::this_thread::sleep_for(10ms);
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// A ping every 10 ms for `span` from a session of its own.
Latency pings(std::chrono::milliseconds span) {
  return timed([](int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})" "\n"; },
               span);
}

std::string padded_ping(std::size_t size) {
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")";
  line += std::string(size - line.size(), 'a');
  return line + "\"}}\n";
}

std::string repeated_key_call(std::size_t size) {
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_page","arguments":{"pageId":"p1","pad":")";
  line += std::string(size - line.size(), 'a');
  return line + R"(","pageId":"p2"}}})" "\n";
}

std::string ping_batch(std::size_t n) {
  std::string line = "[";
  for (std::size_t i = 0; i < n; ++i)
    line += (i ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(i) + R"(,"method":"ping"})";
  return line + "]\n";
}

std::string projected_get_logs(std::size_t paths) {
  nlohmann::json fields = nlohmann::json::array();
  for (std::size_t i = 0; i < paths; ++i) fields.push_back("entries.context.k" + std::to_string(i));
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                        {"params", {{"name", "get_logs"}, {"arguments", {{"limit", 100}, {"fields", fields}}}}}}
             .dump() +
         "\n";
}

// Another session's pings while one client sends one kind of large work back to back, beside the
// same pings with nobody else connected.
void another_sessions_ping_beside_a_flood(benchmark::State& state, const std::string& version, std::string line) {
  crowd();
  Latency alone, flooded;
  int sent = 0;
  for (auto _ : state) {
    alone = pings(3s);
    Flood flood(version, line);
    flooded = pings(6s);
    sent = flood.sent();
  }
  state.counters["alone_p50_ms"] = alone.p50;
  state.counters["alone_p99_ms"] = alone.p99;
  state.counters["flooded_p50_ms"] = flooded.p50;
  state.counters["flooded_p99_ms"] = flooded.p99;
  state.counters["flood_lines_sent"] = sent;
  state.counters["flood_line_mib"] = double(line.size()) / double(1 << 20);
}
BENCHMARK_CAPTURE(another_sessions_ping_beside_a_flood, ping_lines_of_60_mib, "2025-06-18", padded_ping(60 << 20))
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(another_sessions_ping_beside_a_flood, calls_of_30_mib_with_a_repeated_key, "2025-06-18",
                  repeated_key_call(30 << 20))
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(another_sessions_ping_beside_a_flood, batches_of_200000_pings, "2025-03-26", ping_batch(200000))
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(another_sessions_ping_beside_a_flood, get_logs_with_200000_fields, "2025-06-18",
                  projected_get_logs(200000))
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 100 KiB line's time to its answer, and another session's pings', while four clients send 60 MiB
// ping lines back to back, beside the same line with nobody else connected.
void an_ordinary_line_beside_four_clients_of_huge_lines(benchmark::State& state) {
  crowd();
  const std::string ordinary = padded_ping(100 << 10);
  auto line = [&](int) { return ordinary; };
  Latency alone, beside, ping_beside;
  int sent = 0;
  for (auto _ : state) {
    alone = timed(line, 3s);
    std::vector<std::unique_ptr<Flood>> floods;
    const std::string huge = padded_ping(60 << 20);
    for (int i = 0; i < 4; ++i) floods.push_back(std::make_unique<Flood>("2025-06-18", huge));
    std::thread pinging([&] { ping_beside = pings(6s); });
    beside = timed(line, 6s);
    pinging.join();
    for (const auto& flood : floods) sent += flood->sent();
  }
  state.counters["alone_p50_ms"] = alone.p50;
  state.counters["alone_p99_ms"] = alone.p99;
  state.counters["beside_p50_ms"] = beside.p50;
  state.counters["beside_p99_ms"] = beside.p99;
  state.counters["ping_beside_p99_ms"] = ping_beside.p99;
  state.counters["huge_lines_sent"] = sent;
}
BENCHMARK(an_ordinary_line_beside_four_clients_of_huge_lines)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// How far the process grows while a client sends 400 tools/list and reads none of the answers, beside
// one that reads each as it comes. The unread client is closed when it has stood still long enough;
// this measures the growth until then, its sends ending once the server stops reading.
void rss_growth_of_400_listings(benchmark::State& state) {
  crowd();
  const std::string ask = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}\n";
  double read_kb = 0, unread_kb = 0;
  int unread_sent = 0;
  for (auto _ : state) {
    // The unread client first: memory the other freed would be taken again unseen.
    unread_kb = bench::peak_growth_kb([&] {
      std::string pending;
      auto fd = crowd().client("2025-06-18", pending);
      // A send that waits a second means the server has stopped reading.
      timeval wait{1, 0};
      ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
      for (int i = 0; i < 400; ++i) {
        if (::send(fd.get(), ask.data(), ask.size(), MSG_NOSIGNAL) != ssize_t(ask.size())) break;
        ++unread_sent;
      }
      std::this_thread::sleep_for(2s);  // what was read is answered meanwhile
    });
    read_kb = bench::peak_growth_kb([&] {
      std::string pending;
      auto fd = crowd().client("2025-06-18", pending);
      for (int i = 0; i < 400; ++i) {
        testing::write_all(fd.get(), ask);
        bench::read_line(fd.get(), pending);
      }
    });
  }
  state.counters["reading_client_growth_mib"] = read_kb / 1024;
  state.counters["unread_client_growth_mib"] = unread_kb / 1024;
  state.counters["unread_requests_taken"] = unread_sent;
}
BENCHMARK(rss_growth_of_400_listings)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// How far the process grows while one 12 MiB batch line of `1,1,1,…` is answered under 2025-03-26,
// beside a ping line as long.
void rss_growth_of_a_12_mib_batch(benchmark::State& state) {
  crowd();
  std::string ones = "[1";
  while (ones.size() < (std::size_t(12) << 20)) ones += ",1";
  ones += "]\n";
  const std::string ping = padded_ping(12 << 20);
  double batch_kb = 0, ping_kb = 0;
  std::size_t answer = 0;
  for (auto _ : state) {
    auto exchange = [&](const std::string& line, std::size_t* answered) {
      return bench::peak_growth_kb([&] {
        std::string pending;
        auto fd = crowd().client("2025-03-26", pending);
        testing::write_all(fd.get(), line);
        const auto got = bench::read_line(fd.get(), pending);
        if (answered) *answered = got.size();
      });
    };
    batch_kb = exchange(ones, &answer);
    ping_kb = exchange(ping, nullptr);
  }
  state.counters["batch_growth_mib"] = batch_kb / 1024;
  state.counters["ping_line_growth_mib"] = ping_kb / 1024;
  state.counters["batch_answer_bytes"] = double(answer);
}
BENCHMARK(rss_growth_of_a_12_mib_batch)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 50 clients at once, each sending 400 calls in bursts of 20 (pings, listings, calls answered from
// memory and calls run on the pool) and reading every answer: errors, answers lost and answers
// given twice, beside the calls' count.
void fifty_clients_at_once(benchmark::State& state) {
  crowd();
  std::atomic<int> errors{0}, lost{0}, doubled{0}, answered{0};
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int c = 0; c < 50; ++c)
      clients.emplace_back([&, c] {
        std::string pending;
        auto fd = crowd().client("2025-06-18", pending);
        std::vector<int> seen(400, 0);
        int got = 0;
        for (int burst = 0; burst < 20; ++burst) {
          std::string lines;
          for (int k = 0; k < 20; ++k) {
            const int id = burst * 20 + k;
            const std::string head = R"({"jsonrpc":"2.0","id":)" + std::to_string(id);
            switch ((id + c) % 4) {
              case 0: lines += head + R"(,"method":"ping"})" "\n"; break;
              case 1: lines += head + R"(,"method":"tools/list"})" "\n"; break;
              case 2: lines += head + R"(,"method":"tools/call","params":{"name":"get_logs","arguments":{"limit":5}}})" "\n"; break;
              default: lines += head + R"(,"method":"tools/call","params":{"name":"no_such_tool","arguments":{}}})" "\n";
            }
          }
          testing::write_all(fd.get(), lines);
          for (int k = 0; k < 20; ++k) {
            const auto line = bench::read_line(fd.get(), pending);
            if (line.empty()) return void(lost += 400 - got);
            auto answer = nlohmann::json::parse(line, nullptr, false);
            const int id = answer.is_object() && answer["id"].is_number_integer() ? answer["id"].get<int>() : -1;
            if (id < 0 || id >= 400) {
              ++errors;
              continue;
            }
            ++answered;
            ++got;
            if (++seen[std::size_t(id)] > 1) ++doubled;
            // The call of a tool that does not exist is refused with an error; every other call succeeds.
            const bool refused = (id + c) % 4 == 3;
            const bool failed = answer.contains("error") || answer["result"].value("isError", false);
            if (failed != refused) ++errors;
          }
        }
        for (int n : seen) lost += n == 0;
      });
    for (auto& t : clients) t.join();
  }
  state.counters["calls"] = 50 * 400;
  state.counters["answered"] = answered.load();
  state.counters["errors"] = errors.load();
  state.counters["lost"] = lost.load();
  state.counters["doubled"] = doubled.load();
}
BENCHMARK(fifty_clients_at_once)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 1,500 calls run on the pool, each followed at once by its cancellation: every call is either
// answered once or logged as cancelled, never both and never neither.
void cancelling_1500_calls_in_flight(benchmark::State& state) {
  crowd();
  int answered = 0, cancelled = 0, doubled = 0, both = 0;
  for (auto _ : state) {
    std::string pending;
    auto fd = testing::connect_to(crowd().socket());
    testing::write_all(fd.get(), R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                                 R"("capabilities":{},"clientInfo":{"name":"bench-cancel","version":"1"}}})" "\n");
    bench::read_line(fd.get(), pending);
    std::string lines;
    for (int id = 1; id <= 1500; ++id) {
      lines += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
               R"(,"method":"tools/call","params":{"name":"get_logs","arguments":{"limit":100}}})" "\n";
      lines += R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" + std::to_string(id) +
               R"(,"reason":"bench"}})" "\n";
    }
    // Written beside the reading: a client that writes far more than it reads is closed.
    std::thread writing([&] { testing::write_all(fd.get(), lines); });
    std::vector<int> seen(1501, 0);
    auto logged = [&] {
      std::ifstream in(logs::installed()->path);
      int n = 0;
      for (std::string line; std::getline(in, line);)
        if (line.find("\"mcp-cancelled\"") != std::string::npos && line.find("\"reason\":\"bench\"") != std::string::npos) ++n;
      return n;
    };
    const auto until = Clock::now() + 120s;
    while (Clock::now() < until) {
      pollfd p{fd.get(), POLLIN, 0};
      while (::poll(&p, 1, 200) == 1) {
        const auto line = bench::read_line(fd.get(), pending);
        if (line.empty()) break;
        auto answer = nlohmann::json::parse(line, nullptr, false);
        const int id = answer["id"].get<int>();
        if (++seen[std::size_t(id)] > 1) ++doubled;
        if (pending.empty()) break;
      }
      answered = int(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }));
      cancelled = logged();
      if (answered + cancelled >= 1500) break;
    }
    both = answered + cancelled - 1500;
    writing.join();
  }
  state.counters["calls"] = 1500;
  state.counters["answered"] = answered;
  state.counters["cancelled"] = cancelled;
  state.counters["lost"] = std::max(0, 1500 - answered - cancelled);
  state.counters["answered_and_cancelled"] = std::max(0, both);
  state.counters["doubled"] = doubled;
}
BENCHMARK(cancelling_1500_calls_in_flight)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// get_logs (100 entries, every level) over a log of 50 MB, the newest entries last as appends leave
// them, beside `tail -n 200` of the same file and beside reading the whole log as get_logs did.
void get_logs_over_a_50_mb_log(benchmark::State& state) {
  crowd();
  logs::Log* log = logs::installed();
  if (!log) return state.SkipWithError("the log did not open");
  {
    std::lock_guard guard(log->lock);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::ofstream out(log->path, std::ios::binary | std::ios::trunc);
    const std::string message(150, 'm');
    std::size_t written = 0;
    for (int i = 0; written < 50'000'000; ++i) {
      nlohmann::ordered_json context = {{"path", "/v1/orgs/o1/leads"}, {"status", 200}, {"ms", i % 900}};
      const auto line = logs::serialise({now - 200000 + i, logs::Level::info, "api-answered", message, context}) + "\n";
      out << line;
      written += line.size();
    }
  }
  const auto bytes = double(std::filesystem::file_size(log->path));

  auto app = std::make_shared<AppState>(crowd().executor(), AppState::Parts{});
  auto server = mcp::Server::create(app);
  mcp::event_log::LogsArgs args;
  args.limit = 100;
  std::vector<double> tool_ms, tail_ms;
  for (auto _ : state) {
    for (int i = 0; i < 21; ++i) {
      auto began = Clock::now();
      auto answered = boost::asio::co_spawn(
          crowd().executor(),
          [&]() -> awaitable<std::optional<core::Result<mcp::event_log::Logged>>> {
            auto reading = mcp::event_log::get_logs(server, args);
            co_return co_await std::move(reading);
          },
          boost::asio::use_future);
      auto logged = *answered.get();
      if (!logged || logged->entries.size() != 100) return state.SkipWithError("get_logs did not answer 100 entries");
      tool_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());

      began = Clock::now();
      auto tailed = testing::run_process("/usr/bin/tail", {"-n", "200", log->path.string()});
      if (tailed.out.empty()) return state.SkipWithError("tail read nothing");
      tail_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    }
  }
  const auto began = Clock::now();
  auto whole = logs::read_recent(*log);
  const double whole_ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  std::sort(tool_ms.begin(), tool_ms.end());
  std::sort(tail_ms.begin(), tail_ms.end());
  state.counters["log_mb"] = bytes / 1e6;
  state.counters["get_logs_p50_ms"] = tool_ms[tool_ms.size() / 2];
  state.counters["tail_200_lines_p50_ms"] = tail_ms[tail_ms.size() / 2];
  state.counters["whole_log_read_ms"] = whole ? whole_ms : -1;
}
BENCHMARK(get_logs_over_a_50_mb_log)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
