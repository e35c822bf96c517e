// What the "--mcp" bridge adds to a round trip: one small JSON line sent to an echoing listener at the
// application's socket and read back, through the real bridge process and directly.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace quorvel::testing;
using namespace std::chrono_literals;

// The trailing newline ends the message. Every read below asks for exactly line.size() bytes, so
// the echo has to return the line unchanged.
const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"status"}})" "\n";

// A listener that echoes every connection, each on a thread of its own.
class EchoApp {
 public:
  EchoApp() : listener_(home_.data_folder() / "mcp.sock") {
    acceptor_ = std::thread([this] {
      while (!stopping_) {
        // The 100ms limit lets the loop look at stopping_ again when nobody connects, so the
        // destructor's join waits for about one such interval at most.
        auto peer = listener_.accept(100ms);
        if (!peer) continue;
        echoes_.emplace_back([fd = std::make_shared<UniqueFd>(std::move(peer))] {
          char buffer[8192];
          for (;;) {
            ssize_t n = ::read(fd->get(), buffer, sizeof buffer);
            // End of stream, a read error or a failed write ends this thread, and the descriptor
            // it shares goes with the lambda.
            if (n <= 0 || !write_all(fd->get(), std::string_view(buffer, std::size_t(n)))) return;
          }
        });
      }
    });
  }
  // Joining the acceptor first means nothing can still append to echoes_ while it is walked. The
  // echo threads may be blocked in a read, so they are detached, not joined; each uses only its
  // own descriptor and buffer, never this object.
  ~EchoApp() {
    stopping_ = true;
    acceptor_.join();
    for (auto& t : echoes_) t.detach();
  }
  const TempHome& home() const { return home_; }
  const std::filesystem::path& socket() const { return listener_.path(); }

 private:
  // Declared before listener_, whose socket path is built from it in the constructor.
  TempHome home_;
  SocketListener listener_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> echoes_;
};

// Mean seconds per trip over one connection, which is opened before the clock starts. Each read
// finishes before the next write, so one line is in flight at a time.
double direct_round_trip_seconds(const EchoApp& app, int rounds) {
  auto fd = connect_to(app.socket());
  auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    write_all(fd.get(), line);
    read_exactly(fd.get(), line.size(), 10s);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / rounds;
}

void direct_socket_round_trip(benchmark::State& state) {
  EchoApp app;
  auto fd = connect_to(app.socket());
  for (auto _ : state) {
    write_all(fd.get(), line);
    benchmark::DoNotOptimize(read_exactly(fd.get(), line.size(), 10s));
  }
}
BENCHMARK(direct_socket_round_trip)->UseRealTime();

void bridged_round_trip(benchmark::State& state) {
  EchoApp app;
  ProcessOptions options;
  options.env = app.home().env();
  Child bridge(quorvel_executable(), {"--mcp"}, options);
  // Warm up: the first answer also waits for the bridge to start and connect.
  write_all(bridge.stdin_fd(), line);
  if (read_exactly(bridge.stdout_fd(), line.size(), 20s) != line) {
    state.SkipWithError("the bridge did not answer");
    return;
  }
  // Measured before the timed loop against the same listener, while the bridge is still running,
  // so both figures come from one setup.
  double direct = direct_round_trip_seconds(app, 2000);
  auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    write_all(bridge.stdin_fd(), line);
    benchmark::DoNotOptimize(read_exactly(bridge.stdout_fd(), line.size(), 10s));
  }
  double bridged =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / double(state.iterations());
  state.counters["direct_us"] = direct * 1e6;
  state.counters["bridged_us"] = bridged * 1e6;
  // With 60 µs bridged and 20 µs direct this gives 3; the time added per trip is the difference,
  // 40 µs.
  state.counters["ratio_to_direct"] = bridged / direct;
  bridge.close_stdin();
  bridge.wait(10s);
}
BENCHMARK(bridged_round_trip)->UseRealTime();

}  // namespace
