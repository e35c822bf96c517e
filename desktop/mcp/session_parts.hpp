#pragma once
// The class behind serve_connection, for the session's own files alone: session.cpp holds its life
// (its start, its deadlines and its closes, the handshake), session_reading.cpp the reading of lines,
// session_answering.cpp the answering of messages and the admission of calls, and session_sending.cpp
// what a connection holds and sends.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include "mcp/held.hpp"
#include "mcp/outgoing.hpp"
#include "mcp/pieces.hpp"
#include "mcp/reading.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "mcp/session.hpp"
#include "mcp/socket.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::mcp::session_parts {

using Json = json::Value;

// Where the answer of one message goes: its answer object's text, without the line feed, or nothing
// (a notification, a cancelled request). Each message of a batch reports exactly once, so that the
// batch knows when it is whole.
using Reply = std::function<void(std::optional<Outgoing> answer)>;

// A call that waits for nothing, taken from a line of its own, with what is left of its message:
// a tree let go once the answer is out rather than before it.
struct AtOnce {
  Json id;
  Call call;
  Json message;
  Json params;
};

// A request in flight, which a cancellation may stop. Its task runs on a strand of its own, so that
// the cancellation is emitted between two of its steps, never while one runs.
struct Running {
  explicit Running(asio::strand<asio::any_io_executor> on) : strand(std::move(on)) {}
  asio::strand<asio::any_io_executor> strand;
  asio::cancellation_signal signal;
  // Under the session's lock.
  bool cancelled = false;
  std::optional<std::string> reason;
  std::chrono::steady_clock::time_point cancelled_at;
};

// A call read and checked, waiting for room to start, and then running.
struct Admitted {
  Json id;
  Call call;
  Reply reply;
  std::shared_ptr<Batch> batch;  // the batch it answers in, if any
  std::shared_ptr<Running> running;
  std::size_t room = 0;      // the room its answer is expected to take
  std::size_t reserved = 0;  // what it took of the room among all sessions' while it runs (a batch takes its own)
};

class Session : public Holder, public std::enable_shared_from_this<Session> {
 public:
  Session(Server server, ipc::Connection stream, asio::any_io_executor requests, asio::any_io_executor past_a_mebibyte,
          asio::any_io_executor up_to_a_mebibyte);
  ~Session() override;

  awaitable<void> run();
  void close();
  std::optional<Clock::time_point> still_since();
  void close_still();

 private:
  enum class Why { late, stalled, line_stopped, over_all, idle };
  struct Due {
    Clock::time_point at;
    Why why;
  };

  // A line ended or the client took bytes: the connection is moving.
  void moved() { moved_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

  // Whether more answers wait than the reader lets come; the caller holds lock_.
  bool over() const { return waiting_ > most_waiting; }

  // Whether the sessions together hold too much and this one more than its part.
  bool held_back() const { return Holders::all().over() && holding() > Holders::all().fair_share(); }

  // The connection's life (session.cpp).
  std::optional<Clock::time_point> still_now();
  std::optional<Due> next_due();
  awaitable<void> watch();
  void close_for(Why why);
  bool handshake(const Json& message);

  // Reading lines (session_reading.cpp).

  // How often a reader paused looks whether its client is still there.
  static constexpr auto peer_looked_at = std::chrono::seconds(1);

  // What a read brought: its error, and where in the piece the bytes not yet looked at for a line feed
  // begin.
  struct Came {
    error_code ec;
    std::size_t scanned = 0;
  };

  // A line longer than a piece is read through a descriptor of its own on long_line_reading(), so that
  // the sockets' thread does not even wait for its bytes; a few such lines at once, the others on
  // the sockets' thread as before. The descriptor is let go once the line ends.
  struct LongReader {
    explicit LongReader(int fd) : reader(long_line_reading().get_executor(), fd) {
      readers.fetch_add(1, std::memory_order_relaxed);
    }
    ~LongReader() { readers.fetch_sub(1, std::memory_order_relaxed); }
    asio::posix::stream_descriptor reader;
    static inline std::atomic<int> readers{0};
  };
  static constexpr int most_long_readers = 64;

  // While a line is worked on elsewhere, its connection is not one to close for room.
  struct Taking {
    explicit Taking(std::atomic<bool>& flag) : flag(flag) { flag.store(true); }
    ~Taking() { flag.store(false); }
    std::atomic<bool>& flag;
  };

  bool may_read() const;
  awaitable<bool> room();
  bool peer_gone();
  awaitable<void> read();
  awaitable<void> read_lines_into(LongLine& line);
  void fresh_piece(const LongLine& line);
  bool reads_elsewhere();
  awaitable<Came> read_elsewhere(Piece& piece, LongLine& line);
  awaitable<void> read_lines();
  void count_input(std::size_t more);
  void let_go_input(std::size_t less);
  void watch_line(bool unended, bool fresh);
  awaitable<bool> take_line(std::string_view line);
  awaitable<bool> take_long_line(LongLine& pieces, std::string_view end);

  // Answering (session_answering.cpp).
  void room_freed() override;
  bool take_elsewhere(std::string_view line);
  Reply answer_alone();
  bool take(std::string_view line);
  void answered_at_once(const AtOnce& taken, std::optional<CallResult>& outcome);
  static void failed_at_once(const std::exception& e);
  void take_batch(std::string_view line, Read read);
  std::optional<AtOnce> answer(Json message, std::optional<std::string> fault, const Reply& reply, bool alone,
                               const std::shared_ptr<Batch>& batch = {});
  void start(Json id, Call call, Reply reply, std::shared_ptr<Batch> batch = {});
  bool room_here(std::size_t room) const;
  void start_what_fits();
  void forget(const Admitted& call);
  void end_unstarted(Admitted& call);
  void run(Admitted admitted);
  void finish(Admitted& call, std::chrono::steady_clock::time_point started, std::optional<CallResult> outcome);
  bool was_cancelled(const Running& running);
  void cancel(const Json& message);
  void cancel_all(const std::string& reason);
  static void mark_cancelled(const std::shared_ptr<Running>& running, const std::optional<std::string>& reason,
                             std::vector<std::shared_ptr<Running>>& stopping);
  static void stop(const std::vector<std::shared_ptr<Running>>& stopping);

  // What a connection holds and sends (session_sending.cpp).

  struct Queued {
    bool waits = false;      // some of it is left for the writer
    bool went_over = false;  // the wait for the client to take it begins
  };

  void send(std::string line);
  void send(Outgoing line);
  void send(std::vector<Outgoing> runs);
  Queued queue(Outgoing& line);
  void tell_writer(Queued queued);
  void budget_turned() override;
  void tell(const std::string& line);
  void write_now(Outgoing& line);
  void settle(bool reading_ended, bool request_ended);
  void abandon();
  void end_watch();
  awaitable<void> write();

  Server server_;
  ipc::Connection stream_;
  std::optional<AtOnce> at_once_;  // left by take() for read() to answer
  asio::any_io_executor requests_;
  asio::any_io_executor past_a_mebibyte_;   // lines past long_line
  asio::any_io_executor up_to_a_mebibyte_;  // the others off the stream's thread
  asio::any_io_executor lane_;              // where the line being taken is taken, set before it is
  runtime::WakeSignal wake_;
  runtime::WakeSignal drained_;     // the writer sent something
  runtime::WakeSignal over_;        // a deadline began, the sessions' sum turned, or the session ended
  asio::steady_timer stall_timer_;  // the watch's, on the stream's executor
  asio::steady_timer pause_timer_;  // the reader's, while it waits for room
  Peer peer_;                       // set by the handshake, before any request task exists; only read afterwards
  bool initialized_ = false;
  std::atomic<bool> greeted_{false};      // initialized_, for the watch
  std::atomic<bool> making_room_{false};  // chosen to be closed for a new connection
  const Clock::time_point opened_ = Clock::now();
  std::size_t input_held_ = 0;          // the reader's pieces and line, counted among what the session holds
  bool line_started_ = false;           // the reader's: a line not ended is counted and watched
  bool at_socket_ = false;              // the reader waits for bytes, not for room or for a line's work
  Clock::time_point looked_at_budget_;  // the watch's: when it last found others to close first

  std::mutex lock_;
  std::deque<Outgoing> outbox_;
  std::size_t waiting_ = 0;   // what outbox_ and the lines the writer holds cost
  std::size_t held_out_ = 0;  // the same lines' share of the sessions' holding
  // While waiting_ > most_waiting: when the client last took some of it, or when it went past.
  std::optional<Clock::time_point> stalled_since_;
  std::optional<Clock::time_point> line_since_;  // while a line is read but not ended: its last bytes
  bool ended_ = false;                           // the writer has ended
  bool closed_ = false;
  bool reading_ = true;
  bool writing_ = false;  // the writer holds lines it is sending
  int in_flight_ = 0;     // the calls admitted, started or not, that have not ended
  std::multimap<std::string, std::shared_ptr<Running>> running_;  // by the key of their ids
  std::deque<Admitted> admitted_;                                 // read, waiting for room to start
  std::size_t running_now_ = 0;                                   // the calls started and not ended
  bool in_line_ = false;                                          // waiting for room among all the sessions'
  std::atomic<bool> room_told_{false};                            // a start after room came back is on its way
  std::atomic<Clock::rep> moved_{Clock::now().time_since_epoch().count()};  // a line ended or bytes were taken
  std::atomic<bool> taking_{false};        // a line is worked on off the stream's thread
  std::optional<LongReader> long_reader_;  // the reader's, while it reads a long line elsewhere
};

}  // namespace quorvel::mcp::session_parts
