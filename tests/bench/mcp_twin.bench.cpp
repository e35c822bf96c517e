// Quorvel's MCP server beside a twin on the public TypeScript SDK (mcp_twin.mjs) that lists the same
// tools: the median and 99th percentile of a ping, a small tools/call answering an error and
// tools/list, straight on each server's socket and through a process on standard streams (Quorvel's
// "--mcp" bridge, the twin started as a standard-streams server), and the time from spawning that
// process to its initialize answer. Beside each, a bare echo of the same lines on the same kind of
// socket with the same client, answering each line with the server's own answer: the floor that no
// server beats, once as a thread in blocking reads and once as a coroutine on an Asio loop. Quorvel's server runs here with as many runtime threads as the
// application; each benchmark reports its figures as counters (microseconds, and the twin's), with
// the context switches and CPU time a request costs Quorvel's server threads.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/server.hpp"
#include "runtime/runtime.hpp"
#include "goals.hpp"
#include "mcp_support.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 3000;
constexpr int spawns = 40;

const std::string initialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
    R"("clientInfo":{"name":"bench","version":"1"}}})"
    "\n";
const std::string initialized = "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n";
const std::string ping = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
const std::string call =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"read_page","arguments":{"pageId":"p-none"}}})"
    "\n";
const std::string list = "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"tools/list\"}\n";

std::string twin_script() {
  const char* source = std::getenv("QUORVEL_SOURCE_DIR");
  return std::string(source ? source : QUORVEL_BENCH_SOURCE_DIR) + "/tests/bench/mcp_twin.mjs";
}

// Node from PATH: children start from an argument vector, without a shell to look it up.
std::string node() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "node";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.native();
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return "node";
}

using bench::read_line;

// Lines written to one descriptor and read from another (the same one for a socket).
struct Lines {
  int in;
  int out;
  std::string pending;
  std::string ask(const std::string& line) {
    write_all(in, line);
    return read_line(out, pending);
  }
};

// Context switches so far of the threads of Quorvel's server, which runs in this process: every thread
// but the client's own. The client sleeps once per round trip whichever server answers, so counting it
// would only add one to every figure.
long context_switches() {
  long total = 0;
  const std::string client = std::to_string(::gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == client) continue;
    std::ifstream status(task.path() / "status");
    std::string key;
    long value = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        status >> value;
        total += value;
      }
    }
  }
  return total;
}

// CPU time so far, in microseconds, of the same threads: what a request costs the server, which the
// machine's load does not add to as it adds to a round trip's wait.
double server_cpu_us() {
  double total = 0;
  const std::string client = std::to_string(::gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == client) continue;
    std::ifstream schedstat(task.path() / "schedstat");
    double on_cpu_ns = 0;
    if (schedstat >> on_cpu_ns) total += on_cpu_ns / 1000;
  }
  return total;
}

struct Spread {
  double p50 = 0;
  double p99 = 0;
};

Spread spread_of(std::vector<double> us) {
  std::ranges::sort(us);
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Adds n round trips' times in microseconds to us; false on an unexpected answer.
bool time_block(int n, const std::function<bool()>& once, std::vector<double>& us) {
  for (int i = 0; i < n; ++i) {
    auto began = Clock::now();
    if (!once()) return false;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - began).count());
  }
  return true;
}

Spread time_each(int n, const std::function<bool()>& once) {
  std::vector<double> us;
  us.reserve(std::size_t(n));
  if (!time_block(n, once, us)) return {};
  return spread_of(std::move(us));
}

// How a bare echo waits for the next line.
enum class Echo { blocking, asio_loop };

// One connection to a bare echo, which answers every line it reads with one fixed answer and nothing
// else: no parsing, no allocation, no lock.
class EchoSession {
 public:
  EchoSession(const std::filesystem::path& path, std::string answer, Echo how) : answer_(std::move(answer)) {
    static SocketListener listener(path);
    client_ = connect_to(path);
    lines_ = {client_.get(), client_.get(), {}};
    if (how == Echo::blocking) {
      peer_ = listener.accept(10s);
      thread_ = std::thread([this] { answer_blocking(); });
    } else {
      socket_.emplace(context_);
      socket_->assign(asio::local::stream_protocol(), listener.accept(10s).release());
      asio::co_spawn(context_, answer_on_loop(), asio::detached);
      thread_ = std::thread([this] { context_.run(); });
    }
  }
  ~EchoSession() {
    ::shutdown(client_.get(), SHUT_RDWR);
    thread_.join();
  }
  Lines& lines() { return lines_; }

 private:
  void answer_blocking() {
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(peer_.get(), buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] == '\n' && !write_all(peer_.get(), answer_)) return;
    }
  }
  awaitable<void> answer_on_loop() {
    std::vector<char> chunk(64 * 1024);
    for (;;) {
      auto [ec, n] = co_await socket_->async_read_some(asio::buffer(chunk), use_tuple);
      if (ec) co_return;
      // An answer longer than the socket takes at once (the listing) is written whole, as the server does.
      for (std::size_t i = 0; i < n; ++i)
        if (chunk[i] == '\n') {
          auto [failed, sent] = co_await asio::async_write(*socket_, asio::buffer(answer_), use_tuple);
          if (failed) co_return;
        }
    }
  }

  std::string answer_;
  UniqueFd client_;
  UniqueFd peer_;
  Lines lines_{-1, -1, {}};
  asio::io_context context_{1};
  std::optional<asio::local::stream_protocol::socket> socket_;
  std::thread thread_;
};

// Quorvel's server in this process and the twin on a socket of its own, both in one HOME.
class Servers {
 public:
  Servers() {
    state_ = bench::serve_signed_in(home_, runtime_);
    listens_within(socket(), 2s);

    // The twin lists exactly what Quorvel lists.
    auto fd = connect_to(socket());
    Lines quorvel{fd.get(), fd.get(), {}};
    quorvel.ask(initialize);
    auto listed = nlohmann::ordered_json::parse(quorvel.ask(list));
    std::ofstream(listing()) << listed["result"].dump();

    ProcessOptions options;
    options.env = home_.env();
    options.limit = 3600s;
    twin_.emplace(node(), std::vector<std::string>{twin_script(), "socket", twin_socket().native(), listing().native()},
                  options);
    std::string pending;
    twin_ready_ = read_line(twin_->stdout_fd(), pending) == "ready";
  }
  ~Servers() {
    if (twin_) twin_->kill();
    runtime_.stop();
  }

  bool twin_ready() const { return twin_ready_; }
  std::filesystem::path socket() const { return home_.data_folder() / "mcp.sock"; }
  std::filesystem::path twin_socket() const { return home_.path() / "twin.sock"; }
  std::filesystem::path echo_socket() const { return home_.path() / "echo.sock"; }
  std::filesystem::path listing() const { return home_.path() / "listing.json"; }
  ProcessOptions options() const {
    ProcessOptions o;
    o.env = home_.env();
    o.limit = 3600s;
    return o;
  }

 private:
  TempHome home_;
  runtime::Runtime runtime_{0};
  std::shared_ptr<AppState> state_;
  std::optional<Child> twin_;
  bool twin_ready_ = false;
};

Servers& servers() {
  static Servers s;
  return s;
}

enum class Route { direct, through_a_process };

// A session opened on one server, directly or through a standard-streams process.
class Session {
 public:
  Session(bool twin, Route route) {
    auto& s = servers();
    if (route == Route::direct) {
      fd_ = connect_to(twin ? s.twin_socket() : s.socket());
      lines_ = {fd_.get(), fd_.get(), {}};
    } else {
      if (twin)
        child_.emplace(node(), std::vector<std::string>{twin_script(), "stdio", s.listing().native()}, s.options());
      else
        child_.emplace(quorvel_executable(), std::vector<std::string>{"--mcp"}, s.options());
      lines_ = {child_->stdin_fd(), child_->stdout_fd(), {}};
    }
    ok_ = !lines_.ask(initialize).empty();
    write_all(lines_.in, initialized);
  }
  ~Session() {
    if (child_) {
      child_->close_stdin();
      child_->wait(10s);
    }
  }
  bool ok() const { return ok_; }
  Lines& lines() { return lines_; }

 private:
  UniqueFd fd_;
  std::optional<Child> child_;
  Lines lines_{-1, -1, {}};
  bool ok_ = false;
};

// Rounds are timed in blocks taken in turn from Quorvel's server and the two bare echoes, so that a
// change of the machine's pace between blocks (its frequency, the other load) reaches all three alike.
constexpr int blocks = 30;

void compare(benchmark::State& state, const std::string& request, std::string_view expected, Route route) {
  if (!servers().twin_ready()) return state.SkipWithError("the twin did not start (npm ci in tests/mcp?)");
  for (auto _ : state) {
    Spread ours, twin;
    {
      Session session(false, route);
      if (!session.ok()) return state.SkipWithError("no initialize answer");
      std::string answer = session.lines().ask(request);
      if (answer.find(expected) == std::string::npos) return state.SkipWithError("an unexpected answer");
      // The bare echoes answer each line with Quorvel's own answer.
      EchoSession blocking(servers().echo_socket(), answer + "\n", Echo::blocking);
      EchoSession loop(servers().echo_socket(), answer + "\n", Echo::asio_loop);
      auto on = [&](Lines& lines) { return [l = &lines, &request, &answer] { return l->ask(request) == answer; }; };
      auto ask_ours = on(session.lines()), ask_blocking = on(blocking.lines()), ask_loop = on(loop.lines());
      for (const auto& once : {ask_ours, ask_blocking, ask_loop}) time_each(rounds / 10, once);  // warm up
      std::vector<double> us[3];
      long switched = 0;
      double cpu = 0;
      for (int b = 0; b < blocks; ++b) {
        const long switches_before = context_switches();
        const double cpu_before = server_cpu_us();
        if (!time_block(rounds / blocks, ask_ours, us[0])) return state.SkipWithError("an unexpected answer");
        switched += context_switches() - switches_before;
        cpu += server_cpu_us() - cpu_before;
        if (!time_block(rounds / blocks, ask_blocking, us[1]) || !time_block(rounds / blocks, ask_loop, us[2]))
          return state.SkipWithError("the bare echo did not answer");
      }
      ours = spread_of(std::move(us[0]));
      const Spread echo = spread_of(std::move(us[1]));
      const Spread echo_loop = spread_of(std::move(us[2]));
      state.counters["switches_per_request"] = double(switched) / rounds;
      state.counters["server_cpu_us_per_request"] = cpu / rounds;
      state.counters["echo_p50_us"] = echo.p50;
      state.counters["echo_loop_p50_us"] = echo_loop.p50;
      state.counters["p50_to_echo"] = ours.p50 / echo.p50;
    }
    {
      Session session(true, route);
      if (!session.ok()) return state.SkipWithError("no initialize answer");
      auto once = [&] { return session.lines().ask(request).find(expected) != std::string::npos; };
      time_each(rounds / 10, once);  // warm up
      twin = time_each(rounds, once);
      if (twin.p50 == 0) return state.SkipWithError("an unexpected answer");
    }
    state.counters["p50_us"] = ours.p50;
    state.counters["p99_us"] = ours.p99;
    state.counters["twin_p50_us"] = twin.p50;
    state.counters["twin_p99_us"] = twin.p99;
    state.counters["p50_to_twin"] = ours.p50 / twin.p50;
    state.counters["echo_to_twin"] = state.counters["echo_p50_us"] / twin.p50;
  }
}

// A small call's floors: its p50 at most this share of the twin's, and this many context switches.
void small_call(benchmark::State& s, Route route) {
  compare(s, call, "\"isError\":true", route);
  s.counters["p50_to_twin_floor"] = 0.2;
  s.counters["switches_floor"] = 1.5;
}

void ping_direct(benchmark::State& s) { compare(s, ping, "\"result\":{}", Route::direct); }
void ping_bridged(benchmark::State& s) { compare(s, ping, "\"result\":{}", Route::through_a_process); }
void call_direct(benchmark::State& s) { small_call(s, Route::direct); }
void call_bridged(benchmark::State& s) { small_call(s, Route::through_a_process); }
void list_direct(benchmark::State& s) { compare(s, list, "\"tools\"", Route::direct); }
void list_bridged(benchmark::State& s) { compare(s, list, "\"tools\"", Route::through_a_process); }
BENCHMARK(ping_direct)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ping_bridged)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(call_direct)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(call_bridged)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(list_direct)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(list_bridged)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A small call answered from memory (read_page of a page that is not kept) beside a ping on the same
// connection to mcp.sock, the two timed in blocks taken in turn, the whole repeated: each repetition's
// call p50 to its ping p50, each at most the goal, else the run fails.
constexpr double call_to_ping_goal = 1.5;

void call_against_ping(benchmark::State& state) {
  constexpr int repeats = 5;
  for (auto _ : state) {
    Session session(false, Route::direct);
    if (!session.ok()) return state.SkipWithError("no initialize answer");
    auto asking = [&](const std::string& request, std::string_view expected) {
      return [&session, &request, expected] { return session.lines().ask(request).find(expected) != std::string::npos; };
    };
    auto ask_call = asking(call, "\"isError\":true"), ask_ping = asking(ping, "\"result\":{}");
    time_each(rounds / 10, ask_call);  // warm up
    time_each(rounds / 10, ask_ping);
    double worst = 0, best = 1e9;
    for (int r = 0; r < repeats; ++r) {
      std::vector<double> us[2];
      for (int b = 0; b < blocks; ++b)
        if (!time_block(rounds / blocks, ask_call, us[0]) || !time_block(rounds / blocks, ask_ping, us[1]))
          return state.SkipWithError("an unexpected answer");
      const Spread called = spread_of(std::move(us[0])), pinged = spread_of(std::move(us[1]));
      const double ratio = called.p50 / pinged.p50;
      const std::string n = std::to_string(r + 1);
      state.counters["call_p50_us_" + n] = called.p50;
      state.counters["ping_p50_us_" + n] = pinged.p50;
      state.counters["call_to_ping_" + n] = ratio;
      worst = std::max(worst, ratio);
      best = std::min(best, ratio);
    }
    state.counters["call_to_ping_worst"] = worst;
    state.counters["call_to_ping_best"] = best;
    state.counters["call_to_ping_floor"] = call_to_ping_goal;
    state.counters["met"] = worst <= call_to_ping_goal;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    state.counters["load_1min"] = load;
    if (worst > call_to_ping_goal) {
      char said[160];
      std::snprintf(said, sizeof said, "call_against_ping: a small call took %.2f× its ping (goal %.2f×, load %.1f)", worst,
                    call_to_ping_goal, load);
      bench::missed_goal(said);
    }
  }
}
BENCHMARK(call_against_ping)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// What Quorvel's bridge adds, beside the same requests made straight on the socket in the same run:
// a ping's p50 in microseconds added (the floor: 20), and a listing's p50 through the bridge to its
// p50 direct (the floor: 1.5).
void bridge_against_direct(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& [request, expected, name] :
         {std::tuple{ping, std::string_view("\"result\":{}"), std::string("ping")},
          std::tuple{list, std::string_view("\"tools\""), std::string("list")}}) {
      Spread by_route[2];
      for (Route route : {Route::direct, Route::through_a_process}) {
        Session session(false, route);
        if (!session.ok()) return state.SkipWithError("no initialize answer");
        auto once = [&] { return session.lines().ask(request).find(expected) != std::string::npos; };
        const int n = name == "list" ? rounds / 10 : rounds;
        time_each(n / 10, once);  // warm up
        by_route[int(route)] = time_each(n, once);
        if (by_route[int(route)].p50 == 0) return state.SkipWithError("an unexpected answer");
      }
      state.counters[name + "_direct_p50_us"] = by_route[0].p50;
      state.counters[name + "_bridged_p50_us"] = by_route[1].p50;
      state.counters[name + "_added_us"] = by_route[1].p50 - by_route[0].p50;
      state.counters[name + "_bridged_to_direct"] = by_route[1].p50 / by_route[0].p50;
    }
    state.counters["ping_added_floor_us"] = 20;
    state.counters["list_ratio_floor"] = 1.5;
  }
}
BENCHMARK(bridge_against_direct)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// From spawning the standard-streams process to reading its initialize answer.
void spawn_to_initialize(benchmark::State& state) {
  if (!servers().twin_ready()) return state.SkipWithError("the twin did not start (npm ci in tests/mcp?)");
  for (auto _ : state) {
    Spread ours, twin;
    for (bool is_twin : {false, true}) {
      std::vector<double> us;
      // The first start warms the page cache and is not counted.
      for (int i = 0; i <= spawns; ++i) {
        auto began = Clock::now();
        std::optional<Session> session;
        session.emplace(is_twin, Route::through_a_process);
        if (!session->ok()) return state.SkipWithError("no initialize answer");
        if (i > 0) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - began).count());
      }
      (is_twin ? twin : ours) = spread_of(std::move(us));
    }
    state.counters["p50_ms"] = ours.p50 / 1000;
    state.counters["p99_ms"] = ours.p99 / 1000;
    state.counters["twin_p50_ms"] = twin.p50 / 1000;
    state.counters["twin_p99_ms"] = twin.p99 / 1000;
  }
}
BENCHMARK(spawn_to_initialize)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
