#pragma once
// The application's local socket: where it lies and how a client reaches it. The server end and every
// client compute the path the same way, from HOME alone.

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>

#include <boost/asio/local/stream_protocol.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::ipc {

// One connected stream to the application. Dropping it closes the socket, which ends that MCP
// session on the server. A read and a write may be outstanding on it at the same time.
using Connection = asio::local::stream_protocol::socket;

// HOME/.local/share/net.veskand.quorvel/mcp.sock;
// "could not find the user's data folder" when HOME is unset.
quorvel::core::Result<std::filesystem::path> socket_path();

// Where a socket at `path` is bound or reached, whatever the path's length: the path itself when it
// fits a socket address (107 bytes), else its name inside an open descriptor of its folder, reached
// through /proc/self/fd, so that a long HOME still has its sockets. The folder stays open while this
// lives.
class SocketAddress {
 public:
  // Fails with the system's reason when the folder cannot be opened, or for a name that is itself
  // too long or holds a NUL.
  static quorvel::core::Result<SocketAddress> of(const std::filesystem::path& path);

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return size_; }
  std::string_view name() const { return address_.sun_path; }

 private:
  file_system::Descriptor folder_;
  sockaddr_un address_{};
  socklen_t size_ = 0;
};

// Connects without blocking the runtime. Fails with the path's error or the connect's (a missing
// file or folder, a refused connection to a leftover socket file).
Task<Connection> connect();

// Removes what lies at the path and listens there, the socket's file never wider than 0600 (the MCP
// socket and the instance socket). Fails with the system's reason.
quorvel::core::Result<file_system::Descriptor> listen_at(const std::filesystem::path& path);

// What a connection the server cannot take is sent before it is closed: one error line, whose message
// the bridge and the browser's host say as their own.
inline constexpr std::string_view refused_sentence =
    "Quorvel is serving as many MCP connections as it takes and none of them is idle: close another MCP "
    "client, then try again.";
std::string refusal_line();

}  // namespace quorvel::ipc
