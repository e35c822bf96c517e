// The first list_leads of a large organisation, measured from outside: the real executable started
// hidden in a HOME of its own, signed in to the fake API server holding 20,000 or 100,000 leads and
// nine in ten of them as run candidates, and one list_leads through `quorvel --mcp`, which builds the
// run-order snapshot from the three answers. Beside each figure, its floor in the same run:
//   read_ms          the call less the fetches of the lead list and the run candidates (the same
//                    GETs at once, their texts alone), beside Boost.JSON's best parse of the lead
//                    list's bytes into a value (target: at most 3 times it);
//   cpu_ms           the CPU time of all the application's threads during the call (by its process
//                    clock, so that a thread that ends meanwhile is counted), beside the CPU
//                    time of both answers read straight into plain structs in a fresh process
//                    (plain_read/, the best of three; target: at most 1.25 times it), its texts mapped
//                    so that its allocator starts cold, and beside the same read of texts read into
//                    strings first, whose allocator the files' reading has warmed (plain_heap_read:
//                    its vectors grow into pages already faulted in); beside the same
//                    read with both answers received at once by a bare libcurl from the same fake,
//                    each read once whole (plain_fetched_read) and as it arrives (plain_streamed_read):
//                    what receiving the texts adds at its plainest; and
//                    beside the same parse's best CPU time: a loaded machine moves them far less than
//                    the times. Each plain read's page faults are given beside the call's;
//   window_cpu_ms    of cpu_ms, what the window's own threads ran meanwhile (the main thread, which
//                    starts the hidden window's page, and the toolkit's and web view's threads);
//   peak_growth_MB   how far the application's resident set rises at its peak during the call,
//                    beside the lead list's size (target: at most 2.5 times it).
// Each size starts an application of its own: the call is the first, and is made once. It needs a
// display, as the window application does (an Xvfb, for instance). With FIRST_LEAD_LIST_SPAN set, each
// call's process and span are said as `perf report` takes them, for a run under
// `perf record -N -k CLOCK_MONOTONIC -- quorvel_bench …`; with FIRST_LEAD_LIST_THREADS set, what each
// live thread ran during the call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "core/leads.hpp"
#include "transport/client.hpp"
#include "lead_list.hpp"
#include "mcp_support.hpp"
#include "peak_memory.hpp"
#include "process_cpu.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The lead list and the run candidates, as the server answers them.
struct Answers {
  std::string leads;
  std::string candidates;
  std::size_t lead_count = 0;
  std::size_t candidate_count = 0;
};

Answers answers_of(int count) {
  core::leads::Leads all{bench::lead_list(count)};
  core::leads::Candidates candidates;
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) continue;
    core::leads::Candidate c;
    c.lead_id = all.leads[std::size_t(i)].id;
    if (i % 3) c.checked_at = 1'790'000'000'000 + i;
    if (i % 4) c.posted_at = 1'789'000'000'000 + i;
    c.looked_up = i % 4 != 0;
    c.high = std::uint32_t(i % 3);
    c.medium = std::uint32_t(i % 2);
    c.tags = {"tag-" + std::to_string(i % 5)};
    candidates.leads.push_back(std::move(c));
  }
  return {core::json::write_text(all), core::json::write_text(candidates), all.leads.size(), candidates.leads.size()};
}

// The application, hidden, and the bridge a client talks to.
class Application {
 public:
  explicit Application(const Answers& answers) {
    fake_.route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, answers.leads));
    fake_.route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, answers.candidates));
    fake_.route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
    signed_in_home(home_, fake_, {.token = "t0", .org = "o1", .apify = "http://127.0.0.1:9/v2"});
    ProcessOptions options;
    options.env = home_.env();
    options.limit = 3600s;
    app_.emplace(quorvel_executable(), std::vector<std::string>{"--hidden"}, options);
    listens_within(home_.data_folder() / "mcp.sock", 60s);
    bridge_.emplace(quorvel_executable(), std::vector<std::string>{"--mcp"}, options);
    ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
        R"("clientInfo":{"name":"bench","version":"1"}}})");
    write_all(bridge_->stdin_fd(), "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
    // A call that reads no lead, so that the state is built before the one timed.
    ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  }
  ~Application() {
    bridge_->close_stdin();
    bridge_->wait(10s);
    app_->kill();
  }

  int pid() const { return app_->pid(); }
  std::size_t lead_lists_asked() const { return fake_.count("GET", "/v1/orgs/o1/leads/all"); }
  std::string origin() const { return fake_.origin(); }

  // The first page of the lead list; false when the call failed.
  bool list_leads() {
    auto line = ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_leads","arguments":{}}})");
    auto answer = Json::parse(line, nullptr, false);
    return !answer.is_discarded() && answer.contains("result") && !answer["result"].value("isError", false);
  }

 private:
  std::string ask(const std::string& request) {
    write_all(bridge_->stdin_fd(), request + "\n");
    return bench::read_line(bridge_->stdout_fd(), pending_);
  }

  FakeApi fake_;
  TempHome home_;
  std::optional<Child> app_;
  std::optional<Child> bridge_;
  std::string pending_;
};

// An answer fetched as the application fetches it, its text alone: the same HTTP client over
// loopback.
struct Fetcher {
  Fetcher(const std::string& origin, std::string path)
      : client(rt.executor(), origin, [](logs::Level, std::string_view, std::string_view, const Json&) {}),
        path(std::move(path)) {}
  std::optional<std::string> get() {
    auto answer = run_task(rt.executor(), client.send(cloud::Call(cloud::Method::get, path, "t0")));
    if (!answer) return std::nullopt;
    return std::move(answer.value().text);
  }
  runtime::Runtime rt{2};
  cloud::Client client;
  std::string path;
};

template <class Body>
double median_ms(Body body) {
  std::vector<double> ms;
  for (int i = 0; i < 3; ++i) ms.push_back(body());
  std::sort(ms.begin(), ms.end());
  return ms[1];
}

template <class Body>
double best_of_five(Body body) {
  double best = body();
  for (int i = 1; i < 5; ++i) best = std::min(best, body());
  return best;
}

// What the application's threads have run, in milliseconds: the whole process by its CPU clock,
// which keeps what threads that ended ran (a sum of the live threads' counts loses all a thread ran
// once it ends); and each live thread, with its name. The window's own are the main thread (GTK's,
// the page's start) and those the toolkit and the web view name, the application's own being named
// as the program is.
struct ThreadsRan {
  struct Thread {
    std::string name;
    double ms = 0;
  };
  int pid = 0;
  double process_ms = 0;
  std::map<std::string, Thread> threads;  // by thread id

  static ThreadsRan of(int pid) {
    ThreadsRan ran;
    ran.pid = pid;
    ran.process_ms = cpu_ms_of(pid);
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
      std::ifstream named(task.path() / "comm");
      std::string name;
      std::getline(named, name);
      std::ifstream in(task.path() / "schedstat");
      double ns = 0;
      if (in >> ns) ran.threads[task.path().filename()] = {name, ns / 1e6};
    }
    return ran;
  }

  bool of_the_window(const std::string& id, const Thread& thread) const {
    return id == std::to_string(pid) || thread.name != "quorvel";
  }

  // What a live thread ran since `before`.
  double since(const ThreadsRan& before, const std::string& id, const Thread& thread) const {
    auto was = before.threads.find(id);
    return thread.ms - (was == before.threads.end() ? 0 : was->second.ms);
  }

  // What the window's live threads ran since `before`.
  double window_since(const ThreadsRan& before) const {
    double ran = 0;
    for (const auto& [id, thread] : threads)
      if (of_the_window(id, thread)) ran += since(before, id, thread);
    return ran;
  }
};

double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The monotonic clock in seconds, as `perf record -k CLOCK_MONOTONIC` stamps its samples.
double monotonic_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A plain read's best of three, each run a fresh process (plain_read/): its CPU time and its page
// faults. None when a run failed.
struct PlainRead {
  double cpu_ms = 0;
  double minor_faults = 0;
};

std::optional<PlainRead> best_plain_read(const Answers& answers, const TempHome& files, const std::vector<std::string>& args) {
  std::optional<PlainRead> best;
  for (int i = 0; i < 3; ++i) {
    ProcessOptions options;
    options.env = files.env();
    options.limit = 600s;
    auto ran = run_process(QUORVEL_PLAIN_READ, args, options);
    double cpu = 0, faults = 0;
    std::size_t read_leads = 0, read_candidates = 0;
    if (ran.status != 0 || std::sscanf(ran.out.c_str(), "%lf %*f %zu %zu %lf", &cpu, &read_leads, &read_candidates, &faults) != 4 ||
        read_leads != answers.lead_count || read_candidates != answers.candidate_count)
      return std::nullopt;
    if (!best || cpu < best->cpu_ms) best = PlainRead{cpu, faults};
  }
  return best;
}

// The floor's CPU time: both answers read straight into plain structs from texts already in memory,
// mapped from files so that the allocator starts cold; with "--through-heap" the files are read into
// strings first, which leaves the allocator warm (what this floor measured before).
std::optional<PlainRead> plain_read(const Answers& answers, std::optional<std::string> mode = std::nullopt) {
  TempHome files;
  const auto leads = files.path() / "leads.json";
  const auto candidates = files.path() / "candidates.json";
  std::ofstream(leads, std::ios::binary) << answers.leads;
  std::ofstream(candidates, std::ios::binary) << answers.candidates;
  std::vector<std::string> args{leads.string(), candidates.string()};
  if (mode) args.insert(args.begin(), *mode);
  return best_plain_read(answers, files, args);
}

// The same read with both answers received, at once, by a bare libcurl from the same fake server:
// what receiving the texts adds, at its plainest. "--fetch" reads each once it is whole, "--stream"
// as it arrives.
std::optional<PlainRead> plain_fetched_read(const Answers& answers, const std::string& origin, const std::string& mode) {
  TempHome files;
  return best_plain_read(answers, files, {mode, origin + "/v1/orgs/o1/leads/all", origin + "/v1/orgs/o1/runs/candidates"});
}

void first_list_leads(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) return state.SkipWithError("the window application needs a display");
  const Answers answers = answers_of(int(state.range(0)));
  double call_ms = 0, peak_kb = 0;
  for (auto _ : state) {
    Application app(answers);
    if (app.lead_lists_asked() != 0) return state.SkipWithError("the lead list was read before the call");
    std::ofstream("/proc/" + std::to_string(app.pid()) + "/clear_refs") << "5";
    const double before = bench::status_kb("VmRSS:", std::to_string(app.pid()));
    const auto ran_before = ThreadsRan::of(app.pid());
    const double faults_before = double(process_stat(app.pid()).minor_faults);
    const double call_from = monotonic_seconds();
    const auto start = Clock::now();
    if (!app.list_leads()) return state.SkipWithError("list_leads failed");
    call_ms = ms_since(start);
    if (std::getenv("FIRST_LEAD_LIST_SPAN"))
      std::fprintf(stderr, "list_leads of %d in process %d: perf report --pid %d --time %.6f,%.6f\n", int(state.range(0)),
                   app.pid(), app.pid(), call_from, monotonic_seconds());
    const auto ran_after = ThreadsRan::of(app.pid());
    if (std::getenv("FIRST_LEAD_LIST_THREADS"))
      for (const auto& [id, thread] : ran_after.threads)
        if (const double ran = ran_after.since(ran_before, id, thread); ran > 0.2)
          std::fprintf(stderr, "  thread %s %s: %.2f ms\n", id.c_str(), thread.name.c_str(), ran);
    const double call_faults = double(process_stat(app.pid()).minor_faults) - faults_before;
    const double call_cpu_ms = ran_after.process_ms - ran_before.process_ms;
    const double call_window_ms = ran_after.window_since(ran_before);
    peak_kb = bench::status_kb("VmHWM:", std::to_string(app.pid())) - before;
    if (app.lead_lists_asked() != 1) return state.SkipWithError("the lead list was not read once");
    // Both fetches alone, at once as the application makes them, from the same fake, after its call.
    Fetcher leads(app.origin(), "/v1/orgs/o1/leads/all");
    Fetcher candidates(app.origin(), "/v1/orgs/o1/runs/candidates");
    std::optional<std::string> fetched, fetched_candidates;
    const double fetch_ms = median_ms([&] {
      const auto from = Clock::now();
      auto other = std::async(std::launch::async, [&] { return candidates.get(); });
      fetched = leads.get();
      fetched_candidates = other.get();
      return ms_since(from);
    });
    if (fetched != answers.leads || fetched_candidates != answers.candidates) return state.SkipWithError("the fetch answered other bytes");
    double parse_cpu_ms = 0;
    const double parse_ms = best_of_five([&] {
      const auto from = Clock::now();
      const double cpu_from = thread_cpu_ms();
      auto value = boost::json::parse(*fetched);
      benchmark::DoNotOptimize(value);
      const double cpu = thread_cpu_ms() - cpu_from;
      parse_cpu_ms = parse_cpu_ms == 0 ? cpu : std::min(parse_cpu_ms, cpu);
      return ms_since(from);
    });
    const auto plain = plain_read(answers);
    const auto heap_plain = plain_read(answers, "--through-heap");
    if (!plain || !heap_plain) return state.SkipWithError("the plain read of both answers failed");
    const auto fetched_plain = plain_fetched_read(answers, app.origin(), "--fetch");
    const auto streamed_plain = plain_fetched_read(answers, app.origin(), "--stream");
    if (!fetched_plain || !streamed_plain) return state.SkipWithError("the plain fetch and read of both answers failed");
    state.counters["answer_MB"] = double(answers.leads.size()) / 1e6;
    state.counters["candidates_MB"] = double(answers.candidates.size()) / 1e6;
    state.counters["call_ms"] = call_ms;
    state.counters["fetch_ms"] = fetch_ms;
    state.counters["read_ms"] = call_ms - fetch_ms;
    state.counters["boost_parse_ms"] = parse_ms;
    state.counters["read_per_boost"] = (call_ms - fetch_ms) / parse_ms;  // target: at most 3
    state.counters["cpu_ms"] = call_cpu_ms;
    state.counters["boost_parse_cpu_ms"] = parse_cpu_ms;
    state.counters["cpu_per_boost"] = call_cpu_ms / parse_cpu_ms;
    state.counters["window_cpu_ms"] = call_window_ms;
    state.counters["minor_faults"] = call_faults;
    state.counters["plain_read_cpu_ms"] = plain->cpu_ms;
    state.counters["plain_read_faults"] = plain->minor_faults;
    state.counters["cpu_per_plain_read"] = call_cpu_ms / plain->cpu_ms;  // target: at most 1.25
    state.counters["plain_heap_read_cpu_ms"] = heap_plain->cpu_ms;
    state.counters["plain_heap_read_faults"] = heap_plain->minor_faults;
    state.counters["cpu_per_plain_heap_read"] = call_cpu_ms / heap_plain->cpu_ms;
    state.counters["plain_fetched_read_cpu_ms"] = fetched_plain->cpu_ms;
    state.counters["plain_fetched_read_faults"] = fetched_plain->minor_faults;
    state.counters["cpu_per_plain_fetched_read"] = call_cpu_ms / fetched_plain->cpu_ms;
    state.counters["plain_streamed_read_cpu_ms"] = streamed_plain->cpu_ms;
    state.counters["plain_streamed_read_faults"] = streamed_plain->minor_faults;
    state.counters["cpu_per_plain_streamed_read"] = call_cpu_ms / streamed_plain->cpu_ms;
    state.counters["peak_growth_MB"] = peak_kb * 1024 / 1e6;
    state.counters["peak_per_answer"] = peak_kb * 1024 / double(answers.leads.size());  // target: at most 2.5
  }
}
BENCHMARK(first_list_leads)->Arg(20'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
