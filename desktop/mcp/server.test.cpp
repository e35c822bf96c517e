#include "mcp/server.hpp"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/requests.hpp"
#include "mcp/held.hpp"
#include "mcp/session.hpp"
#include "mcp/socket.hpp"
#include "kept_pages/kept.hpp"
#include "runtime/runtime.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::mcp {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::connect_to;
using testing::read_line;
using testing::UniqueFd;

const std::string initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
    R"("clientInfo":{"name":"test","version":"1"}}})"
    "\n";

class Serving : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home.data_folder());
    std::filesystem::permissions(home.data_folder(), std::filesystem::perms::owner_all);
    cloud->signed_in_flag()->store(true);
    AppState::Parts parts;
    parts.app_version = "2.17.0";
    parts.cloud = cloud;
    state = std::make_shared<AppState>(runtime.executor(), std::move(parts));
  }
  void TearDown() override {
    runtime.stop();
    bounds() = kept_bounds;
  }

  void start() {
    serve(runtime.executor(), state);
    if (!testing::listens_within(socket, 2s)) FAIL() << "the server did not listen";
  }
  UniqueFd client() {
    auto fd = connect_to(socket);
    testing::write_all(fd.get(), initialize);
    auto answer = Json::parse(read_line(fd.get()));
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "quorvel");
    return fd;
  }

  testing::TempHome home;
  testing::HomeVariable home_variable{home.path()};
  std::filesystem::path socket = home.data_folder() / "mcp.sock";
  runtime::Runtime runtime{4};
  std::shared_ptr<Cloud> cloud = std::make_shared<Cloud>(nullptr, nullptr, "test", std::nullopt);
  std::shared_ptr<AppState> state;
  Bounds kept_bounds = bounds();
};

const std::string ask_listing = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}\n";

// Whether the server has closed its end of a connection, whatever it left unread.
bool closed_by_server(int fd) {
  pollfd ended{fd, POLLRDHUP, 0};
  return ::poll(&ended, 1, 0) == 1 && (ended.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// A ping of 60 MiB, nearly all escapes: what the reader is slowest at.
std::string slow_ping() {
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":")";
  while (line.size() < std::size_t(60) << 20) line += "\\u00e9";
  return line + "\"}}\n";
}

// Whether the server has read all that was written to the connection.
bool read_by_server(int fd) {
  int unread = -1;
  return ::ioctl(fd, SIOCOUTQ, &unread) == 0 && unread == 0;
}

// A thread writing piece after piece to a connection until the pieces end, the server closes it or
// the writing is dropped.
class Writing {
 public:
  Writing(int fd, std::function<std::string(int)> piece)
      : thread_([this, fd, piece = std::move(piece)] {
          for (int i = 0; !stop_; ++i) {
            const std::string text = piece(i);
            std::string_view left = text;
            if (left.empty()) return;
            while (!left.empty()) {
              if (stop_) return;
              const ssize_t n = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
              if (n > 0) {
                left.remove_prefix(std::size_t(n));
              } else if (n < 0 && errno == EAGAIN) {
                pollfd room{fd, POLLOUT, 0};
                ::poll(&room, 1, 50);
              } else {
                return;
              }
            }
          }
        }) {}
  ~Writing() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(Serving, replaces_what_an_earlier_run_left_and_binds_for_the_owner_alone) {
  std::ofstream(socket) << "left behind";
  start();
  struct stat s {};
  ASSERT_EQ(::lstat(socket.c_str(), &s), 0);
  EXPECT_TRUE(S_ISSOCK(s.st_mode));
  EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST_F(Serving, a_client_that_does_not_open_with_a_request_is_closed_and_the_next_is_served) {
  start();
  {
    auto early = connect_to(socket);
  }
  for (std::string opening : {"{not json\n", "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]\n",
                              "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n",
                              "{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"tools/list\"}\n",
                              "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}\n"}) {
    auto wrong = connect_to(socket);
    testing::write_all(wrong.get(), opening);
    EXPECT_TRUE(testing::reaches_end(wrong.get(), 10s)) << opening;
  }
  auto fd = client();
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

TEST_F(Serving, answers_pipelined_requests_each_under_its_own_id_on_separate_connections) {
  auto kept = page::keep_page(state->kept_pages, page::Page{"u", "t", "<p>x</p>", "a\nb", {}});
  start();
  auto first = client();
  auto second = client();
  std::string burst;
  for (int i = 0; i < 50; ++i)
    burst += R"({"jsonrpc":"2.0","id":"r)" + std::to_string(i) +
             R"(","method":"tools/call","params":{"name":"read_page","arguments":{"pageId":")" + kept->id + "\"}}}\n";
  testing::write_all(first.get(), burst);
  testing::write_all(second.get(), "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                                   "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"tools/list\"}\n");
  auto listed = Json::parse(read_line(second.get()));
  EXPECT_EQ(listed["id"], 7);
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    auto answer = Json::parse(read_line(first.get()));
    EXPECT_EQ(answer["result"]["isError"], false);
    ids.insert(answer["id"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), 50u);
}

TEST_F(Serving, lists_each_clients_router_under_each_requests_id) {
  start();
  const std::string extension_initialize =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
      R"("clientInfo":{"name":"quorvel-extension","version":"1"}}})"
      "\n";
  auto extension = connect_to(socket);
  testing::write_all(extension.get(), extension_initialize);
  read_line(extension.get());
  auto general = client();
  for (int id : {5, 6}) {
    std::string ask = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/list"})" "\n";
    for (auto* fd : {&general, &extension}) {
      testing::write_all(fd->get(), ask);
      const std::string line = read_line(fd->get());
      auto answer = Json::parse(line);
      EXPECT_EQ(answer["id"], id);
      const Router& router = fd == &general ? general_router() : extension_router();
      EXPECT_EQ(answer["result"], list_tools(router));
      // The kept text itself, byte for byte, however many writes the socket took it in.
      EXPECT_EQ(line, R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + listing_text(router) + "}");
    }
  }
}

TEST_F(Serving, answers_malformed_lines_and_goes_on) {
  start();
  auto fd = client();
  testing::write_all(fd.get(), "{not json\n[1,2]\n{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"x\",\"params\":{\"a\":1,\"a\":2}}\n");
  EXPECT_EQ(Json::parse(read_line(fd.get()))["error"]["code"], -32700);
  EXPECT_EQ(Json::parse(read_line(fd.get()))["error"]["code"], -32600);
  auto twice = Json::parse(read_line(fd.get()));
  EXPECT_EQ(twice["id"], 3);
  EXPECT_EQ(twice["error"]["code"], -32600);
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"nothing/here\"}\n");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"nothing/here"}})");
}

TEST_F(Serving, answers_a_line_that_is_not_utf8_as_a_parse_error) {
  start();
  auto fd = client();
  for (std::string line : {"\xff\xfe\n", "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"p\xc3(ing\"}\n"}) {
    testing::write_all(fd.get(), line);
    auto answer = Json::parse(read_line(fd.get()));
    EXPECT_EQ(answer["id"], nullptr);
    EXPECT_EQ(answer["error"]["code"], -32700) << answer.dump();
  }
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":6,"result":{}})");
}

// A client of two eras probes with server/discover first and falls back to initialize on the error.
TEST_F(Serving, answers_another_request_before_initialize_as_not_found_and_then_initializes) {
  start();
  auto fd = connect_to(socket);
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"server/discover\",\"params\":{}}\n"
                               "{\"jsonrpc\":\"2.0\",\"id\":\"t\",\"method\":\"tools/list\"}\n");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":0,"error":{"code":-32601,"message":"server/discover"}})");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":"t","error":{"code":-32601,"message":"tools/list"}})");
  testing::write_all(fd.get(), initialize);
  auto agreed = Json::parse(read_line(fd.get()));
  EXPECT_EQ(agreed["id"], 1);
  EXPECT_EQ(agreed["result"]["protocolVersion"], "2025-06-18");
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/list\"}\n");
  auto listed = Json::parse(read_line(fd.get()));
  EXPECT_EQ(listed["id"], 2);
  EXPECT_TRUE(listed["result"]["tools"].is_array());
}

TEST_F(Serving, answers_a_ping_before_initialize_and_then_initializes) {
  start();
  auto fd = connect_to(socket);
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":\"early\",\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":"early","result":{}})");
  testing::write_all(fd.get(), initialize);
  EXPECT_EQ(Json::parse(read_line(fd.get()))["result"]["serverInfo"]["name"], "quorvel");
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/list\"}\n");
  EXPECT_EQ(Json::parse(read_line(fd.get()))["id"], 2);
}

TEST_F(Serving, answers_a_call_nested_too_deep_with_an_error_and_stays_up) {
  start();
  auto fd = client();
  constexpr int depth = 100000;
  std::string line = R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"read_page","arguments":{"pageId":)";
  line += std::string(depth, '[') + std::string(depth, ']') + "}}}\n";
  testing::write_all(fd.get(), line);
  auto answer = Json::parse(read_line(fd.get()));
  EXPECT_TRUE(answer.contains("error") || answer["result"]["isError"] == true) << answer.dump();
  testing::write_all(fd.get(), "{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(fd.get()), R"({"jsonrpc":"2.0","id":9,"result":{}})");
  auto next = client();
  testing::write_all(next.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

TEST_F(Serving, closes_a_connection_whose_line_passes_the_limit) {
  start();
  auto fd = client();
  std::string chunk(1 << 20, 'x');
  std::size_t sent = 0;
  while (sent <= longest_message && testing::write_all(fd.get(), chunk)) sent += chunk.size();
  EXPECT_TRUE(testing::reaches_end(fd.get(), 20s));
  auto next = client();
  testing::write_all(next.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

UniqueFd client_of(const std::filesystem::path& socket, const std::string& version) {
  auto fd = connect_to(socket);
  testing::write_all(fd.get(), R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" + version +
                                   R"(","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n");
  read_line(fd.get());
  return fd;
}

std::string pings(std::size_t n) {
  std::string batch = "[";
  for (std::size_t i = 0; i < n; ++i)
    batch += (i ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(i) + R"(,"method":"ping"})";
  return batch + "]";
}

// A batch of up to 1,000 messages is answered; a longer one is refused whole by one error, however
// long, and nothing of it is answered.
TEST_F(Serving, a_batch_of_more_than_1000_messages_is_refused_with_one_error) {
  start();
  auto fd = client_of(socket, "2025-03-26");
  testing::write_all(fd.get(), pings(1000) + "\n");
  EXPECT_EQ(Json::parse(testing::read_long_line(fd.get())).size(), 1000u);
  const Json refused = Json::parse(
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: a batch holds at most 1000 messages"}})");
  std::string ones = "[1";
  while (ones.size() < (std::size_t(1) << 20)) ones += ",1";
  for (const std::string& batch : {pings(1001), ones + "]"}) {
    testing::write_all(fd.get(), batch + "\n");
    EXPECT_EQ(Json::parse(testing::read_long_line(fd.get())), refused);
  }
  auto later = client_of(socket, "2025-06-18");
  testing::write_all(later.get(), ones + "]\n");
  EXPECT_EQ(Json::parse(read_line(later.get()))["error"]["code"], -32600);
}

// The pieces of a line of about `size` bytes that never ends.
std::function<std::string(int)> unended_line(std::size_t size) {
  return [size](int n) {
    if (n == 0) return std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":")");
    return std::size_t(n) <= size / (64 << 10) ? std::string(64 << 10, 'x') : std::string();
  };
}

std::string ping(int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})" "\n"; }

// A client that asks and never reads is read no further once a few MiB of answers wait for it, and
// is closed when it stays so: of 300 listings asked for, it is sent only what fits in that room.
TEST_F(Serving, a_client_that_reads_nothing_is_read_no_further_and_then_closed) {
  start();
  auto fd = client();
  const std::string ask = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/list\"}\n";
  std::thread asking([&] {
    for (int i = 0; i < 300; ++i)
      if (::send(fd.get(), ask.data(), ask.size(), MSG_NOSIGNAL) != ssize_t(ask.size())) return;
  });
  pollfd ended{fd.get(), POLLRDHUP, 0};
  ASSERT_EQ(::poll(&ended, 1, int((bounds().stall * 6).count())), 1) << "the connection was not closed";
  asking.join();
  const std::string answered = testing::read_to_end(fd.get(), 60s);
  const auto listing = listing_text(general_router()).size();
  const auto lines = std::size_t(std::count(answered.begin(), answered.end(), '\n'));
  std::printf("%zu of 300 listings of %zu bytes were written before the close\n", lines, listing);
  EXPECT_LE(answered.size(), most_waiting + 4 * listing + (std::size_t(1) << 20));
}

// A client that reads its long answers slowly but steadily is sent them whole: each piece it takes
// puts off the stall watch, which closes only a client that takes nothing for the whole period.
TEST_F(Serving, a_client_that_reads_slowly_but_steadily_is_sent_its_answers_whole) {
  bounds().stall = 2s;
  start();
  auto fd = client();
  const auto listing = listing_text(general_router()).size();
  const std::size_t asked = (std::size_t(8) << 20) / listing + 1;
  std::string asks;
  for (std::size_t i = 0; i < asked; ++i) asks += ask_listing;
  ASSERT_TRUE(testing::write_all(fd.get(), asks));
  std::string answered;
  std::vector<char> piece(16 << 10);
  std::size_t lines = 0;
  const auto began = std::chrono::steady_clock::now();
  while (lines < asked) {
    const ssize_t n = ::read(fd.get(), piece.data(), piece.size());
    if (n <= 0) break;
    lines += std::size_t(std::count(piece.begin(), piece.begin() + n, '\n'));
    std::this_thread::sleep_for(10ms);  // about 1.6 MB a second: several stall periods for the whole
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_EQ(lines, asked) << "closed after " << seconds << " s";
}

// Past what the connections may hold together, counting answers left unread at their cost and lines
// not ended, the connections holding the most are read no further and closed, long before any stall
// watch would; a new client is still served.
TEST_F(Serving, past_what_the_connections_hold_together_the_largest_are_closed_and_another_is_served) {
  bounds().held_in_all = std::size_t(16) << 20;
  bounds().over_all = 500ms;
  bounds().stall = 10min;
  bounds().line = 10min;
  start();
  std::vector<UniqueFd> holders;
  for (int i = 0; i < 6; ++i) holders.push_back(client());
  std::vector<std::unique_ptr<Writing>> writers;
  // Four ask for listings and read none: each is read no further past a few MiB waiting.
  for (int i = 0; i < 4; ++i)
    writers.push_back(std::make_unique<Writing>(holders[i].get(), [](int) { return ask_listing; }));
  // Two send a line of 12 MiB and never end it.
  for (int i = 4; i < 6; ++i)
    writers.push_back(std::make_unique<Writing>(holders[i].get(), [](int n) {
      return n == 0 ? std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":")")
                    : n < 192 ? std::string(64 << 10, 'x') : std::string();
    }));
  ASSERT_TRUE(testing::eventually([&] {
    return std::ranges::any_of(holders, [](const UniqueFd& fd) { return closed_by_server(fd.get()); });
  })) << "no connection was closed";
  auto next = client();
  testing::write_all(next.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

// A server torn down while its sessions together hold past the bound, their readers waiting for room,
// ends cleanly, however the shares they drop as they go turn the sum; the next one serves.
TEST_F(Serving, a_server_torn_down_while_its_sessions_hold_too_much_ends_and_the_next_serves) {
  bounds().held_in_all = std::size_t(8) << 20;
  bounds().over_all = 10min;
  bounds().stall = 10min;
  auto first = std::make_unique<runtime::Runtime>(2);
  serve(first->executor(), state);
  ASSERT_TRUE(testing::listens_within(socket, 2s));
  std::vector<UniqueFd> askers;
  for (int i = 0; i < 3; ++i) askers.push_back(client());
  {
    // Each sends a line it never ends, until the server reads no more of it.
    std::vector<std::unique_ptr<Writing>> writers;
    for (auto& fd : askers) writers.push_back(std::make_unique<Writing>(fd.get(), unended_line(6 << 20)));
    ASSERT_TRUE(testing::eventually([] { return held_together() > bounds().held_in_all; }));
  }
  // With the clients still there, so that no session ends by itself first.
  first->stop();
  first.reset();
  start();
  auto next = client();
  testing::write_all(next.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

// A server stopped while a client's long line is worked on off the sockets' thread ends once that work
// has come back, closing the connection; the next one serves.
TEST_F(Serving, a_server_stopped_while_a_long_line_is_worked_on_closes_it_and_the_next_serves) {
  auto first = std::make_unique<runtime::Runtime>(2);
  serve(first->executor(), state);
  ASSERT_TRUE(testing::listens_within(socket, 2s));
  auto busy = client();
  ASSERT_TRUE(testing::write_all(busy.get(), slow_ping()));
  ASSERT_TRUE(testing::eventually([&] { return read_by_server(busy.get()); }));
  first->stop();
  first.reset();
  // Closed, whether or not the answer left first.
  const std::string answered = testing::read_to_end(busy.get(), 60s);
  EXPECT_TRUE(closed_by_server(busy.get()));
  EXPECT_TRUE(answered.empty() || answered == "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n") << answered;
  start();
  auto next = client();
  testing::write_all(next.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

// A line must end within its time from its first byte: one whose bytes stop coming, and one whose
// bytes trickle in without end, close their connections; one sent slowly in pieces but ended in
// time is answered.
TEST_F(Serving, a_line_must_end_within_its_time_from_its_first_byte) {
  bounds().line = 3s;
  start();
  auto stopped = client();
  ASSERT_TRUE(testing::write_all(stopped.get(), R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":")" +
                                                    std::string(100 << 10, 'x')));
  auto trickling = client();
  ASSERT_TRUE(testing::write_all(trickling.get(), R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":")"));
  Writing trickle(trickling.get(), [](int) {
    std::this_thread::sleep_for(100ms);
    return std::string("x");
  });
  auto slow = client();
  const std::string line = R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"x":")" + std::string(3000, 'x') + "\"}}\n";
  for (std::size_t at = 0; at < line.size(); at += 300) {
    ASSERT_TRUE(testing::write_all(slow.get(), line.substr(at, 300)));
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(read_line(slow.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
  EXPECT_TRUE(testing::reaches_end(stopped.get(), 60s));
  EXPECT_TRUE(testing::reaches_end(trickling.get(), 60s)) << "the trickling line was never closed";
}

// A connection that does not open with initialize in time is closed, whether it sends nothing or only
// pings; the next client is served.
TEST_F(Serving, a_connection_that_does_not_initialize_in_time_is_closed) {
  bounds().initialize = 1s;
  start();
  auto silent = connect_to(socket);
  auto pinging = connect_to(socket);
  testing::write_all(pinging.get(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(pinging.get()), R"({"jsonrpc":"2.0","id":1,"result":{}})");
  EXPECT_TRUE(testing::reaches_end(silent.get(), 60s));
  EXPECT_TRUE(testing::reaches_end(pinging.get(), 60s));
  auto next = client();
  testing::write_all(next.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

// A line of ordinary length (100 KiB) is answered while other clients' huge lines hold every thread
// that takes huge lines and one more waits for them: it waits for none of them, where behind them it
// would wait for two.
TEST_F(Serving, a_line_of_ordinary_length_does_not_wait_behind_huge_lines) {
  start();
  const std::string huge = slow_ping();
  std::vector<UniqueFd> busy;
  for (int i = 0; i < 3; ++i) busy.push_back(client());
  {
    std::vector<std::thread> sending;
    for (auto& fd : busy) sending.emplace_back([&huge, fd = fd.get()] { testing::write_all(fd, huge); });
    for (auto& thread : sending) thread.join();
  }
  ASSERT_TRUE(testing::eventually([&] {
    return std::ranges::all_of(busy, [](const UniqueFd& fd) { return read_by_server(fd.get()); });
  }, 60s));
  auto other = client();
  testing::write_all(other.get(), R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"x":")" +
                                      std::string(100 << 10, 'x') + "\"}}\n");
  EXPECT_EQ(read_line(other.get(), 60s), R"({"jsonrpc":"2.0","id":2,"result":{}})");
  std::size_t answered_first = 0;
  for (auto& fd : busy) {
    pollfd answered{fd.get(), POLLIN, 0};
    answered_first += std::size_t(::poll(&answered, 1, 0));
  }
  EXPECT_LT(answered_first, 2u) << "the ordinary line waited behind the huge lines";
  for (auto& fd : busy) EXPECT_EQ(read_line(fd.get(), 60s), R"({"jsonrpc":"2.0","id":1,"result":{}})");
}

// One client's long line is read and answered off the sockets' thread: another client's ping is
// answered while it is still being worked on.
TEST_F(Serving, a_ping_is_answered_while_another_clients_long_line_is_worked_on) {
  start();
  auto busy = client();
  auto other = client();
  ASSERT_TRUE(testing::write_all(busy.get(), slow_ping()));
  // Once the server has read the whole line, it is at work on it.
  ASSERT_TRUE(testing::eventually([&] { return read_by_server(busy.get()); }, 60s));
  testing::write_all(other.get(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(read_line(other.get(), 60s), R"({"jsonrpc":"2.0","id":2,"result":{}})");
  pollfd answered{busy.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&answered, 1, 0), 0) << "the long line was answered first";
  EXPECT_EQ(read_line(busy.get(), 60s), R"({"jsonrpc":"2.0","id":1,"result":{}})");
}

// The CPU time a thread of this process named `name` has had, from the system's account of it.
std::optional<std::chrono::nanoseconds> cpu_of_thread(std::string_view name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string named;
    std::getline(comm, named);
    if (named != name) continue;
    std::ifstream stat(task.path() / "schedstat");
    long long ns = -1;
    if (stat >> ns) return std::chrono::nanoseconds(ns);
  }
  return std::nullopt;
}

std::chrono::nanoseconds cpu_of_this_thread() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Four clients' lines of 60 MiB are read without the sockets' thread touching their bytes past the
// first piece: it spends less of its time on them than copying and looking through them once takes
// this thread (reading them there took it twice as long).
TEST_F(Serving, the_sockets_thread_only_waits_for_the_bytes_of_long_lines) {
  start();
  std::string huge = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")";
  huge += std::string((std::size_t(60) << 20) - huge.size(), 'a') + "\"}}\n";
  std::vector<UniqueFd> senders;
  for (int i = 0; i < 4; ++i) senders.push_back(client());
  const auto before = cpu_of_thread("mcp sockets");
  ASSERT_TRUE(before) << "no thread of the sockets";
  {
    std::vector<std::thread> sending;
    for (auto& fd : senders) sending.emplace_back([&huge, fd = fd.get()] { testing::write_all(fd, huge); });
    for (auto& fd : senders) EXPECT_EQ(read_line(fd.get(), 120s), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    for (auto& thread : sending) thread.join();
  }
  const auto sockets = *cpu_of_thread("mcp sockets") - *before;
  // The floor: each line's bytes copied and looked through for its end once, here.
  const auto began = cpu_of_this_thread();
  std::string copy(huge.size(), '\0');
  std::size_t ends = 0;
  for (int i = 0; i < 4; ++i) {
    std::memcpy(copy.data(), huge.data(), huge.size());
    ends += copy.find('\n') != std::string::npos;
  }
  const auto floor = cpu_of_this_thread() - began;
  EXPECT_EQ(ends, 4u);
  std::printf("the sockets' thread spent %.1f ms on 240 MiB of lines; copying and looking through them once: %.1f ms\n",
              std::chrono::duration<double, std::milli>(sockets).count(), std::chrono::duration<double, std::milli>(floor).count());
  EXPECT_LT(sockets, floor);
}

// Connections each holding well under a MiB count against what all may hold: past it, those
// standing still with the most are closed, and a new client is still served.
TEST_F(Serving, small_holdings_together_past_the_bound_close_the_stillest) {
  bounds().held_in_all = std::size_t(8) << 20;
  bounds().over_all = 500ms;
  bounds().stall = 10min;
  start();
  // Each asks 4,000 pings and reads none of the answers: some hundreds of KiB wait for each.
  std::string pings;
  for (int i = 0; i < 4000; ++i) pings += ping(i);
  std::vector<UniqueFd> holders;
  for (int i = 0; i < 40; ++i) holders.push_back(client());
  std::vector<std::unique_ptr<Writing>> writers;
  for (auto& fd : holders)
    writers.push_back(std::make_unique<Writing>(fd.get(), [&pings](int n) { return n == 0 ? pings : std::string(); }));
  ASSERT_TRUE(testing::eventually([&] {
    return std::ranges::any_of(holders, [](const UniqueFd& fd) { return closed_by_server(fd.get()); });
  })) << "no connection was closed, with " << held_together() << " bytes held together";
  auto next = client();
  testing::write_all(next.get(), ping(2));
  EXPECT_EQ(read_line(next.get()), R"({"jsonrpc":"2.0","id":2,"result":{}})");
}

// A line not ended counts at the bytes that came of it, kept in the pieces they came in, not at a
// buffer grown to twice as much.
TEST_F(Serving, a_line_not_ended_counts_the_bytes_that_came) {
  start();
  auto sender = client();
  const std::size_t before = held_together();
  Writing line(sender.get(), unended_line(9 << 20));
  ASSERT_TRUE(testing::eventually([&] { return held_together() - before >= std::size_t(9) << 20; }))
      << held_together() - before;
  ASSERT_TRUE(testing::eventually([&] { return read_by_server(sender.get()); }));
  EXPECT_LT(held_together() - before, std::size_t(10) << 20);
}

// A connection read no further while all hold too much lets go of what it holds as soon as its
// client goes away, without waiting for the sum's closing.
TEST_F(Serving, a_connection_held_back_lets_go_once_its_client_is_gone) {
  bounds().held_in_all = std::size_t(8) << 20;
  bounds().over_all = 10min;
  bounds().line = 10min;
  start();
  const std::size_t before = held_together();
  std::vector<UniqueFd> senders;
  for (int i = 0; i < 3; ++i) senders.push_back(client());
  {
    std::vector<std::unique_ptr<Writing>> lines;
    for (auto& fd : senders) lines.push_back(std::make_unique<Writing>(fd.get(), unended_line(6 << 20)));
    ASSERT_TRUE(testing::eventually([] { return held_together() > bounds().held_in_all; }));
    for (auto& fd : senders) ::shutdown(fd.get(), SHUT_RDWR);
  }
  senders.clear();
  EXPECT_TRUE(testing::eventually([&] { return held_together() <= before; })) << held_together() - before;
}

// When what all hold must shrink, the connections standing still go first: a client that reads its
// answers slowly but steadily holds the most and is never closed, while the lines that stopped
// coming are.
TEST_F(Serving, past_the_bound_a_steady_reader_is_kept_and_the_stalled_are_closed) {
  bounds().held_in_all = std::size_t(4) << 20;
  bounds().over_all = 500ms;
  bounds().stall = 10min;
  bounds().line = 10min;
  start();
  // Two lines of half a MiB each: together less than the reader holds, and less than the excess.
  std::vector<UniqueFd> stalled;
  std::vector<std::unique_ptr<Writing>> lines;
  for (int i = 0; i < 2; ++i) {
    stalled.push_back(client());
    lines.push_back(std::make_unique<Writing>(stalled.back().get(), unended_line(500 << 10)));
  }
  ASSERT_TRUE(testing::eventually([&] {
    return std::ranges::all_of(stalled, [](const UniqueFd& fd) { return read_by_server(fd.get()); });
  }));
  // The reader asks pings faster than it reads their answers, so that the most the server lets wait
  // for it always does; it takes a few KiB every 20 ms.
  auto reader = client();
  constexpr int asked = 60000;
  Writing asking(reader.get(), [](int n) { return n < asked ? ping(n) : std::string(); });
  int answered = 0;
  std::vector<char> piece(4 << 10);
  while (answered < asked) {
    const ssize_t n = ::read(reader.get(), piece.data(), piece.size());
    if (n <= 0) break;
    answered += int(std::count(piece.begin(), piece.begin() + n, '\n'));
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(answered, asked) << "the steady reader was closed";
  EXPECT_TRUE(std::ranges::any_of(stalled, [](const UniqueFd& fd) { return closed_by_server(fd.get()); }))
      << "no stalled connection was closed";
}

// The tools' listing the process keeps counts once, however many clients have it waiting unread:
// past the bound, only the connection that holds memory of its own is closed.
TEST_F(Serving, a_kept_listing_waiting_for_many_clients_counts_once) {
  bounds().held_in_all = std::size_t(8) << 20;
  bounds().over_all = 500ms;
  bounds().stall = 10min;
  bounds().line = 10min;
  start();
  std::vector<UniqueFd> listing_holders;
  for (int i = 0; i < 20; ++i) {
    listing_holders.push_back(client());
    ASSERT_TRUE(testing::write_all(listing_holders.back().get(), ask_listing));
  }
  auto flood = client();
  Writing line(flood.get(), unended_line(16 << 20));
  ASSERT_TRUE(testing::eventually([&] { return closed_by_server(flood.get()); })) << held_together();
  const auto listing = listing_text(general_router()).size();
  for (auto& fd : listing_holders) {
    EXPECT_FALSE(closed_by_server(fd.get()));
    EXPECT_EQ(testing::read_long_line(fd.get()).size(), listing + std::string(R"({"jsonrpc":"2.0","id":1,"result":})").size());
  }
}

TEST(AcceptLoop, stops_without_a_home_folder) {
  const char* saved = std::getenv("HOME");
  std::string home = saved ? saved : "";
  ::unsetenv("HOME");
  asio::io_context io;
  std::optional<quorvel::core::Result<void>> ended;
  asio::co_spawn(io, [&]() -> awaitable<void> { ended.emplace(co_await accept_loop(nullptr)); }, asio::detached);
  io.run();
  if (saved) ::setenv("HOME", home.c_str(), 1);
  ASSERT_TRUE(ended && !ended->ok());
  EXPECT_EQ(ended->error().message, "could not find the user's data folder");
}

}  // namespace
}  // namespace quorvel::mcp
