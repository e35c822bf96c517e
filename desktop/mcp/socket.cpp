/*
 * Computes the path of the application's local socket, turns a path of any length into a socket
 * address, and uses that address at both ends: `connect` for a client, `listen_at` for the server.
 * Both keep the `SocketAddress` alive until the system has used it, because a long path is reached
 * through a folder descriptor that the address owns.
 */
#include "mcp/socket.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/paths.hpp"

namespace quorvel::ipc {

namespace local = asio::local;

namespace {

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

}  // namespace

// The sentence is put into the JSON unescaped, so it must hold no quote, backslash or control
// character. The newline ends the message.
std::string refusal_line() {
  return R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":")" + std::string(refused_sentence) + "\"}}\n";
}

quorvel::core::Result<std::filesystem::path> socket_path() {
  QV_TRY(auto folder, paths::data_folder());
  return folder / "mcp.sock";
}

quorvel::core::Result<SocketAddress> SocketAddress::of(const std::filesystem::path& path) {
  const std::string& native = path.native();
  // The system would read the path only up to the NUL and so reach another file.
  if (native.find('\0') != std::string::npos) return quorvel::core::fail(os_error(EINVAL));
  SocketAddress out;
  out.address_.sun_family = AF_UNIX;
  std::string name = native;
  // One byte is kept for the closing NUL: with a `sun_path` of 108 bytes, 107 fit and 108 take the
  // way through the folder.
  if (native.size() >= sizeof out.address_.sun_path) {
    out.folder_ = file_system::Descriptor(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out.folder_.is_open()) return quorvel::core::fail(os_error(errno));
    name = "/proc/self/fd/" + std::to_string(out.folder_.get()) + "/" + path.filename().native();
    if (name.size() >= sizeof out.address_.sun_path) return quorvel::core::fail(os_error(ENAMETOOLONG));
  }
  std::memcpy(out.address_.sun_path, name.data(), name.size());
  out.size_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
  return out;
}

Task<Connection> connect() {
  QV_CO_TRY(auto path, socket_path());
  QV_CO_TRY(auto address, SocketAddress::of(path));
  auto ex = co_await asio::this_coro::executor;
  Connection socket(ex);
  // `address` stays in the coroutine's frame while this waits, which keeps the folder's descriptor
  // open.
  auto [ec] = co_await socket.async_connect(local::stream_protocol::endpoint(std::string(address.name())), use_tuple);
  if (ec) co_return quorvel::core::fail(ec.message());
  co_return std::move(socket);
}

// Removes what lies at the path and binds a listener there whose file is never wider than 0600: the
// socket's own mode is set before the bind, which creates the file under a umask that takes every
// bit but the owner's read and write.
quorvel::core::Result<file_system::Descriptor> listen_at(const std::filesystem::path& path) {
  struct stat found {};
  if (::stat(path.c_str(), &found) == 0 && ::unlink(path.c_str()) != 0) return quorvel::core::fail(os_error(errno));
  QV_TRY(auto address, SocketAddress::of(path));

  file_system::Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.is_open()) return quorvel::core::fail(os_error(errno));
  auto failed = [](int code) { return quorvel::core::fail(os_error(code)); };
  if (::fchmod(fd.get(), 0600) != 0) return failed(errno);
  // 0777 without 0177 leaves 0600. The umask belongs to the whole process, so it is put back right
  // after the bind, whether that worked or not.
  mode_t previous = ::umask(0177);
  int bound = ::bind(fd.get(), address.get(), address.size());
  int bind_error = errno;
  ::umask(previous);
  if (bound != 0) return failed(bind_error);
  if (::chmod(path.c_str(), 0600) != 0) return failed(errno);
  if (::listen(fd.get(), SOMAXCONN) != 0) return failed(errno);
  return fd;
}

}  // namespace quorvel::ipc
