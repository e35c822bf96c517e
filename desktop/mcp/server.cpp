#include "mcp/server.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "mcp/socket.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "mcp/session.hpp"
#include "runtime/runtime.hpp"
#include "storage/logs.hpp"

namespace quorvel::mcp {

namespace {

using quorvel::core::fail;
using quorvel::core::Result;
using Acceptor = asio::local::stream_protocol::acceptor;

// How long the loop waits before it accepts again after a failure that passes (no descriptor left,
// a connection aborted before it was taken).
constexpr auto accept_pause = std::chrono::milliseconds(100);

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

bool passes(const error_code& ec) {
  switch (ec.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    case EPROTO:
    case EINTR:
    case EAGAIN:
    case EPERM:
      return true;
    default:
      return false;
  }
}

// Another user's process may not talk to this user's data.
bool same_user(ipc::Connection& stream) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(stream.native_handle(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == ::geteuid();
}

// The sockets' own thread. A small request is read, answered and written on it with no hand-over
// to another thread: on the shared pool, each wait on a socket could wake a different parked thread.
class SocketThread {
 public:
  SocketThread() : work_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}
  ~SocketThread() {
    work_.reset();
    context_.stop();
    thread_.join();
  }
  asio::any_io_executor executor() { return context_.get_executor(); }

 private:
  asio::io_context context_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace

Task<void> accept_loop(std::shared_ptr<AppState> state) {
  // The routers are built here, as the server starts, rather than on its first connection.
  general_router();
  extension_router();
  QV_CO_TRY(auto path, ipc::socket_path());
  QV_CO_TRY(int fd, ipc::listen_at(path));
  auto ex = co_await asio::this_coro::executor;
  Acceptor acceptor(ex);
  error_code assigned;
  acceptor.assign(asio::local::stream_protocol(), fd, assigned);
  if (assigned) {
    ::close(fd);
    co_return fail(assigned.message());
  }
  asio::steady_timer pause(ex);
  // Sessions read and write on the socket thread; tool calls run on the shared pool.
  SocketThread sockets;
  for (;;) {
    auto [ec, stream] = co_await acceptor.async_accept(sockets.executor(), use_tuple);
    if (ec) {
      if (!passes(ec)) co_return fail(os_error(ec.value()));
      pause.expires_after(accept_pause);
      co_await pause.async_wait(use_tuple);
      continue;
    }
    if (!same_user(stream)) {
      logs::record(logs::Level::warn, "mcp-peer-refused", "refused an MCP connection from another user");
      continue;
    }
    Server server = Server::create(state);
    asio::co_spawn(sockets.executor(), serve_connection(std::move(server), std::move(stream), ex, large_work().get_executor()),
                   runtime::TaskEdge{"mcp connection"});
  }
}

void serve(const asio::any_io_executor& ex, std::shared_ptr<AppState> state) {
  runtime::spawn(
      ex,
      [state = std::move(state)]() -> awaitable<void> {
        auto ended = co_await accept_loop(state);
        logs::record(logs::Level::error, "mcp-stopped",
                     "the MCP server stopped: " + (ended ? std::string("the listener closed") : ended.error().message));
      },
      "mcp");
}

}  // namespace quorvel::mcp
