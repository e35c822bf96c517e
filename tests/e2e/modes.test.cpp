// The executable's modes, tried on the real program in a temporary HOME.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/process.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

ProcessResult start(const TempHome& home, std::vector<std::string> args) {
  ProcessOptions options;
  options.env = home.env();
  options.limit = std::chrono::seconds(60);
  return run_process(quorvel_executable(), args, options);
}

bool is_bridge(const ProcessResult& r) { return r.err.starts_with("quorvel --mcp: "); }
bool is_host(const ProcessResult& r) { return r.err.starts_with("quorvel (chrome host): "); }

TEST(Modes, mcp_anywhere_runs_the_bridge_even_beside_an_extension_origin) {
  TempHome home;
  for (auto args : std::vector<std::vector<std::string>>{
           {"--mcp"}, {"a", "--mcp"}, {"--mcp", "chrome-extension://abc/"}, {"chrome-extension://abc/", "--mcp"}}) {
    auto r = start(home, args);
    EXPECT_TRUE(is_bridge(r)) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Modes, an_extension_origin_alone_runs_the_host) {
  TempHome home;
  for (auto args : std::vector<std::vector<std::string>>{{"chrome-extension://"}, {"chrome-extension://abc/"}}) {
    auto r = start(home, args);
    EXPECT_TRUE(is_host(r)) << r.err;
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Modes, near_misses_run_the_window_application) {
  // A window application already runs in this HOME, so each near miss that starts one hands over to
  // it and ends with 0 at once.
  TempHome home;
  ProcessOptions options;
  options.env = home.env();
  Child running(quorvel_executable(), {"--hidden"}, options);
  // Without a display the window application ends at once, and so does every near miss.
  for (int i = 0; std::getenv("DISPLAY") && i < 600 && !holds_instance_guard(running.pid()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bool handing_over = holds_instance_guard(running.pid());
  for (auto args : std::vector<std::vector<std::string>>{{"--MCP"}, {"x--mcp"}, {"Chrome-Extension://abc/"}}) {
    auto r = start(home, args);
    EXPECT_FALSE(is_bridge(r) || is_host(r)) << r.err;
    if (handing_over) {
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
  running.kill();
}

TEST(Modes, an_error_is_one_line_with_the_mode_prefix) {
  TempHome home;
  auto r = start(home, {"--mcp"});
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.back(), '\n');
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
}

TEST(Modes, runs_without_standard_descriptors) {
  // Started with 0-2 closed, the program must still report on a descriptor of its own and not die
  // of a signal.
  TempHome home;
  ProcessOptions options;
  options.env = home.env();
  auto r = run_process("/bin/sh", {"-c", "exec 0<&- 1>&- 2>&-; \"$0\" --mcp; echo $? > \"$HOME/status\"",
                                   quorvel_executable()},
                       options);
  EXPECT_EQ(r.signal, 0);
  std::FILE* f = std::fopen((home.path() / "status").c_str(), "r");
  ASSERT_NE(f, nullptr);
  int status = -1;
  EXPECT_EQ(std::fscanf(f, "%d", &status), 1);
  std::fclose(f);
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace quorvel::testing
