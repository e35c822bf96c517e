#pragma once
// The one HTTP client of the organisation's API server. It adds the bearer token, sends JSON, reads the
// answer as text, turns every failure into an ApiError with the user's sentence, tries a failed read
// once more, lets identical reads under way share one request, and logs each request.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "transport/inflight.hpp"
#include "storage/logs.hpp"
#include "transport/api_error.hpp"
#include "runtime/asio.hpp"

namespace quorvel::cloud {

namespace http {
class Engine;
}

// The time limits of whole requests.
namespace limits {
inline constexpr std::chrono::seconds json_call{20};      // the organisation layer and the account calls
inline constexpr std::chrono::seconds import_rows{180};   // the rows of the move of local data
inline constexpr std::chrono::seconds bytes{600};         // uploads and downloads of files
}  // namespace limits

enum class Method : std::uint8_t { get, post, put, del, patch };
std::string_view name(Method method);  // "GET", …

// One request to the API server.
struct Call {
  Method method = Method::get;
  std::string path;  // starts with "/", query string included
  std::optional<std::string> token;
  std::optional<std::string> body;  // JSON written compactly, sent as application/json
  std::chrono::milliseconds limit = limits::json_call;

  Call() = default;
  Call(Method method, std::string path, std::optional<std::string> token = std::nullopt)
      : method(method), path(std::move(path)), token(std::move(token)) {}
  Call& with_body(const nlohmann::ordered_json& json);
  Call& with_limit(std::chrono::milliseconds l) {
    limit = l;
    return *this;
  }
};

// An answer outside 400-599.
struct Answer {
  unsigned status = 0;
  std::string text;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// The answer of a byte download.
struct Fetched {
  unsigned status = 0;
  std::string bytes;
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
};

using Outcome = quorvel::core::Result<Answer, ApiError>;
using Clock = std::chrono::steady_clock;
using Progress = std::function<void(std::size_t)>;

// Where the call log goes: logs::record unless a test gives its own.
using LogSink = std::function<void(logs::Level, std::string_view event, std::string_view message,
                                   const nlohmann::ordered_json& context)>;

class Client {
 public:
  // base: the API server's origin, no path and no trailing slash. Requests run on ex.
  Client(const asio::any_io_executor& ex, std::string base, LogSink sink = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const std::string& base() const { return base_; }
  const asio::any_io_executor& executor() const { return executor_; }

  // Every JSON request: identical GETs under way share one request, then send_with_retry.
  awaitable<Outcome> send(Call call);

  // GET of bytes with an optional range; one attempt, logged, never shared.
  awaitable<quorvel::core::Result<Fetched, ApiError>> fetch_bytes(std::string path, std::optional<std::string> token,
                                                                  std::optional<std::string> range = std::nullopt);

  // One upload of bytes, not logged here (upload<T> logs it). With progress, the bytes go out in
  // pieces of 256 KiB, each reported before it is handed over; progress runs on the runtime.
  awaitable<Outcome> send_bytes(Method method, std::string path, std::optional<std::string> token,
                                std::string content_type, std::string bytes, Progress progress = {});

  // One HTTP request, neither logged nor retried.
  awaitable<Outcome> attempt(const Call& call);

  void log(logs::Level level, std::string_view event, std::string_view message,
           const nlohmann::ordered_json& context) const;

  // False when the client runs with the HTTP library's default settings.
  bool tuned() const;

  const InFlight<Outcome>& in_flight() const { return in_flight_; }

 private:
  asio::any_io_executor executor_;
  std::string base_;
  LogSink sink_;
  std::unique_ptr<http::Engine> http_;
  InFlight<Outcome> in_flight_;
};

// One attempt, logged; a GET that failed as unreachable or unavailable is tried once more at once.
awaitable<Outcome> send_with_retry(Client& client, const Call& call);

// The call log.
void log_answered(const Client& client, Method method, std::string_view path, Clock::time_point start,
                  const Outcome& outcome);
void log_failed(const Client& client, Method method, std::string_view path, Clock::time_point start,
                const ApiError& error);

// A failure and its causes as one text, each left out when an earlier one already holds it.
std::string error_text(const std::vector<std::string>& texts);

// The body as text in the charset its content type names (UTF-8 when none), bad sequences replaced.
std::string body_text(std::string body, const std::optional<std::string>& content_type);

}  // namespace quorvel::cloud
