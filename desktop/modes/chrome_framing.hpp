#pragma once
// The native-messaging host's two directions over any pair of asynchronous streams: Chrome's framed
// messages to JSON lines, and lines back to frames. The host runs them on standard streams and the
// socket; the fuzz targets on streams in memory.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "core/result.hpp"
#include "mcp/connections.hpp"
#include "mcp/socket.hpp"
#include "modes/chrome.hpp"
#include "runtime/asio.hpp"

namespace quorvel::chrome {

// Frames from Chrome, each written on as one line, until Chrome closes the port.
template <class In, class Socket>
Task<void> chrome_to_socket(In& in, Socket& socket) {
  for (;;) {
    std::array<unsigned char, 4> header;
    std::size_t got = 0;
    while (got < header.size()) {
      auto [ec, n] = co_await in.async_read_some(asio::buffer(header.data() + got, header.size() - got), use_tuple);
      // Chrome closing the port, even within a length, is the normal end.
      if (ec == asio::error::eof) co_return quorvel::core::Result<void>{};
      if (ec) co_return quorvel::core::fail(ec.message());
      got += n;
    }
    std::uint32_t length;
    std::memcpy(&length, header.data(), sizeof length);
    if (length > largest_message)
      co_return quorvel::core::fail("a " + std::to_string(length) + "-byte message is too long");

    std::string message(std::size_t(length) + 1, '\n');
    auto [ec, n] = co_await asio::async_read(in, asio::buffer(message.data(), length), use_tuple);
    if (ec == asio::error::eof) co_return quorvel::core::fail("early eof");
    if (ec) co_return quorvel::core::fail(ec.message());
    // The socket carries one message a line; JSON never needs a raw line end outside its strings.
    for (std::size_t i = 0; i < length; ++i)
      if (message[i] == '\n' || message[i] == '\r') message[i] = ' ';
    auto [write_error, written] = co_await asio::async_write(socket, asio::buffer(message), use_tuple);
    if (write_error) co_return quorvel::core::fail(write_error.message());
  }
}

// Lines from the socket, each answered to Chrome as answer_for_chrome says; a last line without its
// end counts.
template <class Socket, class Out>
Task<void> socket_to_chrome(Socket& socket, Out& out) {
  std::string pending;
  std::size_t searched = 0;  // bytes of pending already known to hold no line feed
  bool ended = false;
  bool first = true;  // the application's refusal of the connection comes as its first line
  const std::string made_room_line = mcp::made_room_line();
  std::array<char, 8192> chunk;
  for (;;) {
    std::string line;
    auto feed = pending.find('\n', searched);
    if (feed != std::string::npos) {
      line.assign(pending, 0, feed);
      pending.erase(0, feed + 1);
      searched = 0;
      if (!line.empty() && line.back() == '\r') line.pop_back();
    } else if (ended) {
      if (pending.empty()) co_return quorvel::core::Result<void>{};
      line = std::move(pending);
      pending.clear();
      searched = 0;
    } else {
      searched = pending.size();
      auto [ec, n] = co_await socket.async_read_some(asio::buffer(chunk), use_tuple);
      if (ec == asio::error::eof) {
        ended = true;
      } else if (ec) {
        co_return quorvel::core::fail(ec.message());
      } else {
        pending.append(chunk.data(), n);
      }
      continue;
    }

    if (first && line + '\n' == ipc::refusal_line()) co_return quorvel::core::fail(std::string(ipc::refused_sentence));
    first = false;
    // The application closed the connection to make room for another: said as the host's own.
    if (line.size() + 1 == made_room_line.size() && line + '\n' == made_room_line)
      co_return quorvel::core::fail(std::string(mcp::made_room_sentence));
    QV_CO_TRY(auto answer, answer_for_chrome(line));
    if (!answer) continue;
    // The length field is 32 bits in the machine's own order.
    if (answer->size() > UINT32_MAX) co_return quorvel::core::fail("message too long");
    auto length = static_cast<std::uint32_t>(answer->size());
    std::array<asio::const_buffer, 2> frame{asio::buffer(&length, sizeof length), asio::buffer(*answer)};
    auto [write_error, written] = co_await asio::async_write(out, frame, use_tuple);
    if (write_error) co_return quorvel::core::fail(write_error.message());
  }
}

}  // namespace quorvel::chrome
