// The browser extension's native-messaging host of the real executable: Chrome's framed messages on
// the test's pipes, JSON lines on a test listener bound where the application's socket lies.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "mcp/connections.hpp"
#include "mcp/socket.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// Plays both neighbours of the host process: Chrome on its standard input and output, where a
// message is a four-byte length followed by its body, and the application on the socket, where a
// message is a line. Small helpers build and read the frames, and a fixture struct starts the host
// and accepts its connection. The tests then check how framing, size limits, early ends and
// closing sentences cross from one side to the other, along with the exit status and error text.
// The length is copied in the machine's own byte order, as native messaging defines it.
std::string length_of(std::size_t n) {
  auto length = static_cast<std::uint32_t>(n);
  std::string out(4, '\0');
  std::memcpy(out.data(), &length, 4);
  return out;
}

// On a little-endian machine frame("{}") is six bytes: 02 00 00 00, then the two braces.
std::string frame(std::string_view message) { return length_of(message.size()) + std::string(message); }

// Reads one frame from Chrome's side; nothing when the host ends first.
std::optional<std::string> next_frame(int fd) {
  auto header = read_exactly(fd, 4, 30s);
  if (header.size() < 4) return std::nullopt;
  std::uint32_t length;
  std::memcpy(&length, header.data(), 4);
  auto body = read_exactly(fd, length, 30s);
  if (body.size() < length) return std::nullopt;
  return body;
}

// A JSON answer of exactly n bytes carrying that id.
std::string answer_of_size(std::size_t n, int id) {
  // With a one-digit id, head and tail take 34 and 2 bytes, so n = 1048576 leaves 1048540 letters.
  // An n below their sum would wrap the unsigned subtraction.
  std::string head = "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":\"";
  std::string tail = "\"}";
  return head + std::string(n - head.size() - tail.size(), 'a') + tail;
}

// Member order is the start order: the listener is bound before the host starts, so its first
// attempt can connect, and accept() comes last. If no connection arrives, app is empty, which is
// why the tests check it first.
struct Hosted {
  TempHome home;
  SocketListener listener{home.data_folder() / "mcp.sock"};
  // Chrome starts a native host with the calling extension's origin as its argument; here that
  // argument alone selects the host mode.
  Child host{quorvel_executable(), {"chrome-extension://hkbdmfjpcolgnaeihopkbmcjadlfnjgl/"}, headless_in(home)};
  UniqueFd app = listener.accept(20s);
};

TEST(ChromeHost, turns_each_framed_message_into_one_line) {
  Hosted h;
  ASSERT_TRUE(h.app);
  std::string chrome = frame("{\"id\":1,\"method\":\"ping\"}") + frame("") + frame("{\"id\":\r\n2,\n\"x\":\"\r\"}");
  // Split inside a length field and inside a body.
  std::size_t from = 0;
  // The first frame is 28 bytes, 4 of length and 24 of body. The cut at 2 falls in its length, 7
  // in its body, and 31 in the length of the empty frame that follows.
  for (std::size_t cut : {std::size_t(2), std::size_t(7), std::size_t(31), chrome.size()}) {
    ASSERT_TRUE(write_all(h.host.stdin_fd(), chrome.substr(from, cut - from)));
    from = cut;
    std::this_thread::sleep_for(20ms);
  }
  // Each CR or LF inside a message becomes one blank, so "\r\n" leaves two and the message stays
  // on one line. The empty frame still yields an empty line.
  std::string want = "{\"id\":1,\"method\":\"ping\"}\n\n{\"id\":  2, \"x\":\" \"}\n";
  EXPECT_EQ(read_exactly(h.app.get(), want.size(), 10s), want);
}

TEST(ChromeHost, forwards_a_message_of_exactly_64_mib) {
  Hosted h;
  ASSERT_TRUE(h.app);
  std::string message = answer_of_size(64 << 20, 1);
  // The message is far larger than the pipe and socket buffers, so it is written from a thread of
  // its own while this one reads; otherwise the write would block with nobody draining the other
  // end.
  std::thread writer([&] { write_all(h.host.stdin_fd(), frame(message)); });
  auto line = read_exactly(h.app.get(), message.size() + 1, 60s);
  writer.join();
  EXPECT_EQ(line.size(), message.size() + 1);
  // Compared inside EXPECT_TRUE so that a failure does not print 64 MiB.
  EXPECT_TRUE(line == message + "\n");
}

TEST(ChromeHost, refuses_a_length_over_64_mib_without_reading_on) {
  Hosted h;
  ASSERT_TRUE(h.app);
  // 67108865 is 64 * 1048576 + 1. No body follows and the input stays open, so the host has to
  // refuse on the length alone.
  ASSERT_TRUE(write_all(h.host.stdin_fd(), length_of(67108865)));
  auto r = h.host.wait(20s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel (chrome host): a 67108865-byte message is too long\n");
  EXPECT_EQ(read_to_end(h.app.get(), 10s), "");
}

TEST(ChromeHost, input_ending_within_a_length_ends_with_success) {
  // The input ends once right after a frame and once two bytes into the next length. The explicit
  // size keeps the zero byte in the string.
  for (const std::string& rest : {std::string(), std::string("\x05\x00", 2)}) {
    Hosted h;
    ASSERT_TRUE(h.app);
    ASSERT_TRUE(write_all(h.host.stdin_fd(), frame("{}") + rest));
    EXPECT_EQ(read_exactly(h.app.get(), 3, 10s), "{}\n");
    h.host.close_stdin();
    auto r = h.host.wait(20s);
    EXPECT_EQ(r.status, 0) << "after " << rest.size() << " bytes of a length";
    EXPECT_EQ(r.err, "");
  }
}

TEST(ChromeHost, input_ending_within_a_body_is_an_early_eof) {
  Hosted h;
  ASSERT_TRUE(h.app);
  // Ten bytes are announced and four are sent. Unlike an end within a length, this one loses part
  // of a message, so it is an error.
  ASSERT_TRUE(write_all(h.host.stdin_fd(), length_of(10) + "{\"a\""));
  h.host.close_stdin();
  auto r = h.host.wait(20s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel (chrome host): early eof\n");
}

TEST(ChromeHost, passes_an_answer_of_1_mib_and_replaces_one_byte_more) {
  Hosted h;
  ASSERT_TRUE(h.app);
  // 1048576 bytes is the largest answer that passes; the next one is a single byte longer.
  std::string fits = answer_of_size(1048576, 5);
  std::string over = answer_of_size(1048577, 7);
  std::thread writer([&] { write_all(h.app.get(), fits + "\n" + over + "\n" + "{\"id\":8}\r\n"); });
  auto first = next_frame(h.host.stdout_fd());
  auto second = next_frame(h.host.stdout_fd());
  auto third = next_frame(h.host.stdout_fd());
  writer.join();
  ASSERT_TRUE(first && second && third);
  EXPECT_TRUE(*first == fits) << "a 1 MiB answer passes unchanged";
  // The replacement keeps id 7, so the caller can still match it to its request. One byte over the
  // limit still reads as 1024 KB, since the size is given in whole kilobytes.
  EXPECT_EQ(*second,
            "{\"jsonrpc\":\"2.0\",\"id\":7,\"error\":{\"code\":-32603,\"message\":\"the Quorvel app's answer is too "
            "large for Chrome: 1024 KB, of at most 1024 KB\"}}");
  EXPECT_EQ(*third, "{\"id\":8}") << "the host goes on after a replaced answer, without the \\r";
}

TEST(ChromeHost, skips_blank_lines_and_keeps_a_last_line_without_a_line_end) {
  Hosted h;
  ASSERT_TRUE(h.app);
  // Blank covers Unicode white space too: the fourth line holds only a line separator, U+2028, and
  // an ideographic space, U+3000. The last message has no line end and is complete only when the
  // connection closes.
  ASSERT_TRUE(write_all(h.app.get(), "\n  \n\t\r\n\xe2\x80\xa8\xe3\x80\x80\n{\"id\":1}\n\n{\"id\":2}"));
  h.app.reset();
  auto r = h.host.wait(20s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, frame("{\"id\":1}") + frame("{\"id\":2}"));
}

TEST(ChromeHost, an_answer_that_is_not_utf8_ends_the_host) {
  Hosted h;
  ASSERT_TRUE(h.app);
  // The byte 0xff occurs nowhere in valid UTF-8.
  ASSERT_TRUE(write_all(h.app.get(), "{\"id\":\"\xff\"}\n"));
  auto r = h.host.wait(20s);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("quorvel (chrome host): ")) << r.err;
  EXPECT_EQ(r.out, "");
}

// The application's refusal of a connection it cannot take ends the host with its sentence, whether
// Chrome's first message crossed before the close or met it.
TEST(ChromeHost, says_why_when_the_application_refuses_the_connection) {
  for (const bool asked_first : {true, false}) {
    Hosted h;
    ASSERT_TRUE(h.app);
    const std::string ask = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}";
    if (asked_first) {
      ASSERT_TRUE(write_all(h.host.stdin_fd(), frame(ask)));
      EXPECT_EQ(read_exactly(h.app.get(), ask.size() + 1, 10s), ask + "\n");
    }
    ASSERT_TRUE(write_all(h.app.get(), ipc::refusal_line()));
    h.app.reset();
    // The result is ignored because the host may already have ended, which makes this write fail.
    if (!asked_first) write_all(h.host.stdin_fd(), frame(ask));
    auto r = h.host.wait(20s);
    EXPECT_EQ(r.status, 1) << asked_first;
    EXPECT_EQ(r.err, "quorvel (chrome host): " + std::string(ipc::refused_sentence) + "\n") << asked_first;
    EXPECT_EQ(r.out, "") << asked_first;
  }
}

// A connection the application closes to make room for another, after an answer Chrome took, ends
// the host with the application's sentence and 1; the line that says it is not passed on.
TEST(ChromeHost, says_why_when_the_application_closes_the_connection_to_make_room) {
  Hosted h;
  ASSERT_TRUE(h.app);
  const std::string answer = "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}";
  ASSERT_TRUE(write_all(h.app.get(), answer + "\n"));
  // Taking the answer here proves it was delivered before the closing line, and leaves the output
  // collected by wait() empty.
  EXPECT_EQ(next_frame(h.host.stdout_fd()), answer);
  ASSERT_TRUE(write_all(h.app.get(), mcp::made_room_line()));
  h.app.reset();
  auto r = h.host.wait(20s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel (chrome host): " + std::string(mcp::made_room_sentence) + "\n");
  EXPECT_EQ(r.out, "");
}

TEST(ChromeHost, gives_up_after_twenty_seconds_when_nobody_listens) {
  TempHome home;
  auto r = run_process(quorvel_executable(), {"chrome-extension://hkbdmfjpcolgnaeihopkbmcjadlfnjgl/"}, headless_in(home));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel (chrome host): Quorvel did not start in time. Open the Quorvel app, then restart Claude.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_GE(r.elapsed, 20s);
}

}  // namespace
}  // namespace quorvel::testing
