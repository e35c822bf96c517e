// The real executable from a HOME of 200 characters, where the paths of the instance socket and of
// mcp.sock are longer than a socket address holds: the window starts and a second start hands over
// to it, its page painted, and its MCP server answers through the bridge and the browser's host.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

std::string line_of(int id, const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}.dump();
}

std::string initialize(int id) {
  return line_of(id, "initialize",
                 {{"protocolVersion", "2025-06-18"}, {"capabilities", json::object()},
                  {"clientInfo", {{"name", "long-home"}, {"version", "1"}}}});
}

std::string framed(const std::string& message) {
  const auto length = static_cast<std::uint32_t>(message.size());
  std::string out(4, '\0');
  std::memcpy(out.data(), &length, 4);
  return out + message;
}

std::string next_frame(int fd) {
  const auto head = read_exactly(fd, 4, 60s);
  if (head.size() < 4) return {};
  std::uint32_t length = 0;
  std::memcpy(&length, head.data(), 4);
  return read_exactly(fd, length, 60s);
}

// The answer of the given id, or what came instead.
json answer_of(const std::string& text) {
  auto parsed = json::parse(text, nullptr, false);
  return parsed.is_discarded() ? json(text) : parsed;
}

TEST(LongHome, the_window_its_mcp_server_the_bridge_and_the_host_work_from_a_home_of_200_characters) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi api;
  TempHome temp;
  const auto home = temp.path() / std::string(200 - temp.path().native().size() - 1, 'h');
  ASSERT_EQ(home.native().size(), 200u);
  signed_in_home(home, api.origin(), {.token = "t", .org = "o1"});
  const auto data_folder = home / ".local" / "share" / "net.veskand.quorvel";
  ASSERT_GT((data_folder / "instance.sock").native().size(), 108u);
  ProcessOptions options;
  options.env = temp.env();
  options.env["HOME"] = home.string();
  options.limit = 60s;

  Child app(quorvel_executable(), {"--hidden"}, options);
  ASSERT_TRUE(eventually([&] { return holds_instance_guard(app.pid()); }, 60s)) << "the start never took the guard";
  ASSERT_TRUE(listens_within(data_folder / "mcp.sock", 60s)) << "the MCP server never listened";

  // A second start hands over to the first, whose window comes forward.
  auto second = run_process(quorvel_executable(), {}, options);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(eventually([&] {
    auto window = shown_window(app.pid());
    return window && shows_more_than_one_colour(window->id);
  })) << "the window was not shown with its page painted";

  // The bridge.
  {
    Child bridge(quorvel_executable(), {"--mcp"}, options);
    ASSERT_TRUE(write_all(bridge.stdin_fd(), initialize(1) + "\n"));
    const json initialized = answer_of(read_line(bridge.stdout_fd(), 60s));
    EXPECT_EQ(initialized["id"], 1) << initialized.dump();
    EXPECT_TRUE(initialized["result"].contains("serverInfo")) << initialized.dump();
    ASSERT_TRUE(write_all(bridge.stdin_fd(), line_of(2, "tools/list") + "\n"));
    const json listed = answer_of(read_long_line(bridge.stdout_fd()));
    EXPECT_EQ(listed["id"], 2);
    EXPECT_GT(listed["result"]["tools"].size(), 100u);
    bridge.close_stdin();
    auto ended = bridge.wait(60s);
    EXPECT_EQ(ended.status, 0) << ended.err;
  }

  // The browser's host.
  {
    Child host(quorvel_executable(), {"chrome-extension://hkbdmfjpcolgnaeihopkbmcjadlfnjgl/"}, options);
    ASSERT_TRUE(write_all(host.stdin_fd(), framed(initialize(1)) + framed(line_of(2, "ping"))));
    const json initialized = answer_of(next_frame(host.stdout_fd()));
    EXPECT_EQ(initialized["id"], 1) << initialized.dump();
    const json pong = answer_of(next_frame(host.stdout_fd()));
    EXPECT_EQ(pong.dump(), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    host.close_stdin();
    auto ended = host.wait(60s);
    EXPECT_EQ(ended.status, 0) << ended.err;
  }
  app.kill();
}

}  // namespace
}  // namespace quorvel::testing
