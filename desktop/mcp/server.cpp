#include "mcp/server.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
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
using Acceptor = asio::local::stream_protocol::acceptor;

// How long the loop waits before it accepts again after a failure that passes (no descriptor left,
// a connection aborted before it was taken).
constexpr auto accept_pause = std::chrono::milliseconds(100);

// Descriptors the connections leave to the rest of the program (its database and logs, the instance
// socket a second start reaches, its connections to the server, the window's own, and the few
// connections past the cap while the idle ones they replace close).
constexpr rlim_t kept_descriptors = 256;
constexpr rlim_t fewest_connections = 16;

// Raises the soft limit on open descriptors to the hard one, as servers do, and answers how many
// connections may be open at once within it.
std::size_t connections_allowed() {
  const rlim_t most_connections = std::max<rlim_t>(bounds().connections, 1);
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::min(fewest_connections, most_connections);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < limit.rlim_max) {
    rlimit raised{limit.rlim_max, limit.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return most_connections;
  const rlim_t left = limit.rlim_cur > kept_descriptors ? limit.rlim_cur - kept_descriptors : 0;
  return std::clamp(left, std::min(fewest_connections, most_connections), most_connections);
}

// The connections open, counted down as each session ends.
struct Open {
  std::atomic<std::size_t> count{0};
  Connections connections;
};

awaitable<void> serve_counted(Server server, ipc::Connection stream, asio::any_io_executor requests,
                              std::shared_ptr<Open> open) {
  struct Leaving {
    std::shared_ptr<Open> open;
    ~Leaving() {
      open->count.fetch_sub(1);
      open->count.notify_all();
    }
  } leaving{open};
  co_await serve_connection(std::move(server), std::move(stream), std::move(requests),
                            work_past_a_mebibyte().get_executor(), work_up_to_a_mebibyte().get_executor(),
                            std::shared_ptr<Connections>(open, &open->connections));
}

// A connection past the limit, with none still to close for it within its wait, is told so and
// closed; one entry a second says how many were.
class Refusals {
 public:
  void refused(std::size_t open) {
    ++since_;
    const auto now = std::chrono::steady_clock::now();
    if (now - logged_ < std::chrono::seconds(1)) return;
    nlohmann::ordered_json context{{"open", open}, {"refused", since_}};
    logs::record(logs::Level::warn, "mcp-connection-refused",
                 "closed new MCP connections: as many are open as the server takes, and none made room in time",
                 context);
    logged_ = now;
    since_ = 0;
  }

 private:
  std::chrono::steady_clock::time_point logged_{};
  std::size_t since_ = 0;
};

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

// Says why before closing, as far as the socket takes it without waiting.
void refuse(ipc::Connection& stream) {
  const std::string line = ipc::refusal_line();
  (void)::send(stream.native_handle(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  error_code ignored;
  stream.close(ignored);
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
// One for the process, never destroyed: what comes back to a session late (a long line's work on the
// shared pools, a task holding it to the end) must never find its context gone.
class SocketThread {
 public:
  static asio::any_io_executor executor() {
    static SocketThread& sockets = *new SocketThread;
    return sockets.context_.get_executor();
  }

 private:
  SocketThread()
      : work_(asio::make_work_guard(context_)), thread_([this] {
          // Named, so that it can be told apart where threads are listed.
          ::pthread_setname_np(::pthread_self(), "mcp sockets");
          context_.run();
        }) {}
  asio::io_context context_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

// New connections that found as many open as the server takes and none still for long enough,
// waiting in the order they came for one to leave or to become still, each at most
// bounds().newcomer_waits; only a few wait so, the next are refused at once. On the accept loop's
// strand.
class Door {
 public:
  static constexpr std::size_t most_waiting = 64;

  bool empty() const { return waiting_.empty(); }
  bool full() const { return waiting_.size() >= most_waiting; }
  void wait(ipc::Connection stream) {
    waiting_.push_back({std::move(stream), std::chrono::steady_clock::now() + bounds().newcomer_waits});
  }

  // Lets in those there is room for, refuses those whose wait is over, and answers whether any wait.
  template <class Room, class Serve, class Refuse>
  bool let_in(Room room, Serve serve, Refuse refuse) {
    while (!waiting_.empty()) {
      if (room()) {
        serve(std::move(waiting_.front().stream));
      } else if (waiting_.front().until <= std::chrono::steady_clock::now()) {
        refuse(waiting_.front().stream);
      } else {
        return true;
      }
      waiting_.pop_front();
    }
    return false;
  }

  // The keeper, while any wait, looks again at this pace.
  static constexpr auto looks_every = std::chrono::milliseconds(50);
  bool keeping = false;

 private:
  struct Newcomer {
    ipc::Connection stream;
    std::chrono::steady_clock::time_point until;
  };
  std::deque<Newcomer> waiting_;
};

// However the accept loop ends, even with its frame dropped as its runtime stops, its connections
// are closed and ended first: none reads on, or starts a task, for a server that is gone.
struct Ending {
  std::shared_ptr<Open> open;
  ~Ending() {
    open->connections.close_all();
    for (std::size_t left = open->count.load(); left != 0; left = open->count.load()) open->count.wait(left);
  }
};

}  // namespace

Task<void> accept_loop(std::shared_ptr<AppState> state) {
  // The routers and the pools are made here, as the server starts, rather than on its first
  // connection (on the sockets' thread, whose name their threads would take).
  general_router();
  extension_router();
  work_up_to_a_mebibyte();
  work_past_a_mebibyte();
  long_line_reading();
  QV_CO_TRY(auto path, ipc::socket_path());
  QV_CO_TRY(file_system::Descriptor listening, ipc::listen_at(path));
  auto ex = co_await asio::this_coro::executor;
  Acceptor acceptor(ex);
  error_code assigned;
  acceptor.assign(asio::local::stream_protocol(), listening.get(), assigned);
  if (assigned) co_return fail(assigned.message());
  listening.release();  // the acceptor's now
  asio::steady_timer pause(ex);
  const std::size_t allowed = connections_allowed();
  auto open = std::make_shared<Open>();
  Ending ending{open};
  auto refusals = std::make_shared<Refusals>();
  auto door = std::make_shared<Door>();
  // Sessions read and write on the socket thread; tool calls run on the shared pool.
  const asio::any_io_executor sockets = SocketThread::executor();
  auto let_in = [state, open, ex, sockets](ipc::Connection stream) {
    open->count.fetch_add(1);
    Server server = Server::create(state);
    asio::co_spawn(sockets, serve_counted(std::move(server), std::move(stream), ex, open),
                   runtime::TaskEdge{"mcp connection"});
  };
  // Room for one more: under the cap, or one still for long enough closed for it.
  auto room = [open, allowed] { return open->count.load() < allowed || open->connections.close_longest_still(); };
  auto turn_away = [open, refusals](ipc::Connection& stream) {
    refuse(stream);
    refusals->refused(open->count.load());
  };
  for (;;) {
    auto [ec, stream] = co_await acceptor.async_accept(sockets, use_tuple);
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
    // Those already waiting go first.
    if (door->empty() && room()) {
      let_in(std::move(stream));
      continue;
    }
    if (door->full()) {
      turn_away(stream);
      continue;
    }
    door->wait(std::move(stream));
    if (door->keeping) continue;
    door->keeping = true;
    // The keeper runs on the loop's own strand, beside it.
    asio::co_spawn(
        ex,
        [door, room, let_in, turn_away]() -> awaitable<void> {
          asio::steady_timer again(co_await asio::this_coro::executor);
          while (door->let_in(room, let_in, turn_away)) {
            again.expires_after(Door::looks_every);
            co_await again.async_wait(use_tuple);
          }
          door->keeping = false;
        },
        runtime::TaskEdge{"mcp door"});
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
