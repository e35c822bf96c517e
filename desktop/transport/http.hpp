#pragma once
// The HTTP transport under the API client: libcurl's multi interface driven from the shared runtime,
// so that many requests share pooled connections (multiplexed over HTTP/2 where the server speaks it)
// without a thread of their own. Nothing here knows the API server's rules; the client maps outcomes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/asio.hpp"

struct sockaddr;

namespace quorvel::cloud::http {

// Called with the number of bytes handed over so far, before each piece goes out.
using Progress = std::function<void(std::size_t)>;

// Uploads given a progress callback go out in pieces of this size.
inline constexpr std::size_t piece_size = 256 * 1024;

// A body read as it goes out rather than held whole (a file on the disk): read in order from 0, and
// again from an earlier offset when libcurl rewinds. Its calls come from the engine's strand.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() const = 0;
  // What `read` answers besides a count of bytes: none there yet, or none will ever come.
  static constexpr std::ptrdiff_t later = -1;
  static constexpr std::ptrdiff_t failed = -2;
  // Up to `n` bytes at `offset` into `into`: how many (more than 0), `later` or `failed`.
  virtual std::ptrdiff_t read(std::uint64_t offset, char* into, std::size_t n) = 0;
  // After a read answered `later`: calls `wake` once more bytes are there or none will come, from any
  // thread, perhaps at once.
  virtual void when_more(std::function<void()> wake) { wake(); }
};

struct Request {
  std::string method;
  std::string url;
  std::vector<std::string> headers;  // "name: value"
  std::optional<std::string> body;
  std::shared_ptr<Source> source;  // in place of `body`, the request waiting while it has nothing yet
  std::chrono::milliseconds limit{20000};  // the whole request, to the end of the answer's body
  Progress progress;

  // What the API server's calls leave alone and a fetch of a web page sets.
  long redirects = 0;                     // followed, over http and https only
  bool connect_within_limit = false;      // connecting may take the whole limit, not the client's 5 s
  std::optional<std::size_t> max_body;    // a longer body stops the reading: Failure::too_large
  bool refuse_declared_length = false;    // and so does a 2xx head declaring more, before its body
  bool direct = false;                    // no proxy, whatever the environment names
  std::vector<std::string> resolve;       // "host:port:address": names answered without asking DNS
  // Asked with each address a connection would use and the address being fetched (after any
  // redirects), before its socket exists; false refuses it.
  std::function<bool(const sockaddr* address, std::string_view url)> may_connect;
};

struct Response {
  enum class Failure {
    none,
    no_answer,  // nothing came back, or the time limit ran out
    cut_short,  // the head came, the body did not arrive whole
    too_large,  // the body (or a refused declared length) passed Request::max_body: no longer read
  };
  Failure failure = Failure::none;
  std::vector<std::string> failure_texts;  // the failure's own text, then its causes
  unsigned status = 0;
  std::string body;
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
  std::optional<std::uint64_t> declared_length;  // set when a declared length passed Request::max_body
  std::string effective_url;  // where the answer came from, after any redirects
  // The address being fetched when may_connect refused one of its connections.
  std::optional<std::string> refused_hop;
};

class Engine {
 public:
  explicit Engine(const asio::any_io_executor& ex);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One request. Cancelling the awaiting task takes the request off the wire.
  awaitable<Response> perform(Request request);

  // False when the client's own settings could not be applied and libcurl's defaults are in use.
  bool tuned() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::cloud::http
