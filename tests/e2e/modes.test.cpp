// The executable's modes, tried on the real program in a temporary HOME.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// An application that answers one line on the socket and closes: the bridge copies the line as it
// is, the host frames it, and the window application never looks.
struct Answering {
  TempHome home;
  SocketListener listener{home.data_folder() / "mcp.sock"};
  std::thread app{[this] {
    auto peer = listener.accept(20s);
    if (peer) write_all(peer.get(), "{}\n");
  }};
  ~Answering() { app.join(); }

  ProcessResult start(const std::vector<std::string>& args) {
    Child child(quorvel_executable(), args, headless_in(home));
    return child.wait(30s);
  }
};

const std::string bridged = "{}\n";
const std::string hosted = std::string("\x02\0\0\0{}", 6);

TEST(Modes, mcp_anywhere_runs_the_bridge_even_beside_an_extension_origin) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"--mcp"}, {"a", "--mcp"}, {"--mcp", "chrome-extension://abc/"}, {"chrome-extension://abc/", "--mcp"}}) {
    Answering a;
    auto r = a.start(args);
    EXPECT_EQ(r.out, bridged) << ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST(Modes, an_extension_origin_alone_runs_the_host) {
  for (auto args : std::vector<std::vector<std::string>>{{"chrome-extension://"}, {"chrome-extension://abc/"}}) {
    Answering a;
    auto r = a.start(args);
    EXPECT_EQ(r.out, hosted) << ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

TEST(Modes, near_misses_run_the_window_application) {
  TempHome home;
  for (auto args : std::vector<std::vector<std::string>>{{"--MCP"}, {"x--mcp"}, {"Chrome-Extension://abc/"}}) {
    auto r = run_process(quorvel_executable(), args, headless_in(home));
    EXPECT_FALSE(r.err.starts_with("quorvel --mcp: ") || r.err.starts_with("quorvel (chrome host): ")) << r.err;
  }
}

TEST(Modes, an_error_is_one_line_with_the_mode_prefix) {
  TempHome home;
  SocketListener listener(home.data_folder() / "mcp.sock");
  Child host(quorvel_executable(), {"chrome-extension://abc/"}, headless_in(home));
  auto app = listener.accept(20s);
  ASSERT_TRUE(app);
  ASSERT_TRUE(write_all(host.stdin_fd(), std::string("\xff\xff\xff\xff", 4)));
  auto r = host.wait(20s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel (chrome host): a 4294967295-byte message is too long\n");
}

TEST(Modes, the_bridge_and_the_host_run_without_the_window_libraries) {
  for (auto args : std::vector<std::vector<std::string>>{{"--mcp"}, {"chrome-extension://abc/"}}) {
    TempHome home;
    SocketListener listener(home.data_folder() / "mcp.sock");
    Child child(quorvel_executable(), args, headless_in(home));
    auto app = listener.accept(20s);
    ASSERT_TRUE(app) << ::testing::PrintToString(args);
    std::ifstream maps("/proc/" + std::to_string(child.pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(mapped.empty());
    for (std::string_view library : {"libgtk-3", "libwebkit2gtk", "libquorvel_window"})
      EXPECT_EQ(mapped.find(library), std::string::npos) << library << " in " << ::testing::PrintToString(args);
    child.close_stdin();
    child.wait(20s);
  }
}

// The window module beside the executable shows the dynamic linker its entry alone: the copy of the
// application it carries stays hidden inside it.
TEST(Modes, the_window_module_exports_its_entry_alone) {
  const auto module = std::filesystem::path(quorvel_executable()).parent_path() / "libquorvel_window.so";
  ASSERT_TRUE(std::filesystem::exists(module)) << module;
  auto r = run_process("/usr/bin/nm", {"--dynamic", "--defined-only", "--format=just-symbols", module.native()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "quorvel_window_run\n");
}

TEST(Modes, runs_without_standard_descriptors) {
  // Started with 0-2 closed, the program must run on descriptors of its own and not die of a signal.
  Answering a;
  ProcessOptions options = headless_in(a.home);
  auto r = run_process("/bin/sh", {"-c", "exec 0<&- 1>&- 2>&-; \"$0\" --mcp; echo $? > \"$HOME/status\"",
                                   quorvel_executable()},
                       options);
  EXPECT_EQ(r.signal, 0);
  std::FILE* f = std::fopen((a.home.path() / "status").c_str(), "r");
  ASSERT_NE(f, nullptr);
  int status = -1;
  EXPECT_EQ(std::fscanf(f, "%d", &status), 1);
  std::fclose(f);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace quorvel::testing
