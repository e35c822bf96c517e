#pragma once
// A scriptable stand-in for the organisation's API server: plain HTTP/1.1 on 127.0.0.1 with
// routes answered as each test scripts them, a log of every request, and a websocket endpoint
// whose frames are scripted and recorded. It serves on threads of its own, so a test may drive
// the client under test from any thread, and the real executable may reach it from another process.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quorvel::testing {

// One scripted answer.
struct Reply {
  unsigned status = 200;
  std::string body;
  // Extra headers; content-type is application/json unless given here.
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};
  // When set, the answer waits until the test releases the gate of this name.
  std::string hold;
  // Reads the request, then closes the connection without a word.
  bool close_before_answer = false;
  // Announces more bytes than it sends, sends the body, then closes.
  bool cut_short = false;
  // Sends the body without any content-type, as some web servers do.
  bool untyped = false;
  // The head announces this length whatever the body holds; the body follows, then the connection ends.
  std::optional<std::uint64_t> declared_length;
  // The body goes in chunks, its length never declared.
  bool chunked = false;
  // Instead of body: a JSON string this many bytes long, written a piece at a time with no declared
  // length, the connection's end ending it; how much of it went out is recorded.
  std::size_t streamed = 0;

  static Reply json(unsigned status, std::string body);
  static Reply refusal(unsigned status, std::string error);  // {"error": error}
  static Reply no_content();                                 // 204, empty body
};

// One request as the server read it.
struct Recorded {
  std::string method;
  std::string target;  // the path with its query string
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;       // at most the bytes the server keeps of each body (all, unless told)
  std::size_t body_size = 0;  // the whole body's length
  std::uint64_t serial = 0;   // its place among all the requests the fake read, from 1
  bool abandoned = false;     // the client left while its answer was held
  // Of a streamed answer, once it has ended: the bytes of its body written before the end or the
  // client's leaving stopped it.
  std::optional<std::size_t> answered;

  bool has(const std::string& header) const { return headers.contains(header); }
  std::string header(const std::string& name) const;
};

// What a websocket route sends when a client connects.
struct WsScript {
  std::vector<std::string> frames;  // text frames sent at once after the upgrade
  bool close = false;               // then a close frame
  // Takes the client's bytes without reading them as frames: its close frame is never answered.
  bool deaf = false;
  // A ping frame this often while the connection is open, as a server that keeps idle connections
  // sends; zero: never, a server that stays silent.
  std::chrono::milliseconds keepalive{std::chrono::seconds(30)};
};

class FakeApi {
 public:
  struct Options {
    // Serve the /_fake/ control routes (used by the program that black-box tests start).
    bool control = false;
    unsigned short port = 0;
    std::size_t body_limit = 256u << 20;  // a longer request body is refused
    std::size_t kept_body = std::string::npos;  // as keep_bodies_up_to
  };

  FakeApi();
  explicit FakeApi(Options options);
  ~FakeApi();
  FakeApi(const FakeApi&) = delete;
  FakeApi& operator=(const FakeApi&) = delete;

  unsigned short port() const;
  std::string origin() const;  // http://127.0.0.1:port

  // Scripts method and path (matched without the query string, unless the path carries one).
  // The replies are used in order; the last one repeats. A route scripted again is replaced.
  void route(const std::string& method, const std::string& path, std::vector<Reply> replies);
  void route(const std::string& method, const std::string& path, Reply reply);
  // Routes and websockets in the JSON form the program reads (see tests/fake_api/main.cpp).
  void script(const nlohmann::json& script);

  // Answers the requests under a path prefix that no route matches, as the handler decides: for a
  // stand-in whose answers depend on what came before (the fake Apify's runs). Called off the lock.
  using Handler = std::function<Reply(const Recorded&)>;
  void handle(const std::string& prefix, Handler handler);

  // Serves a file's bytes at GET path, as a file server does: whole (200), or one byte range of
  // the Range header (206 with its content range, 416 with "bytes */size" past the end); a server
  // that ignores ranges answers every GET whole. Several ranges or another unit: whole.
  struct FileServing {
    std::string content_type = "application/octet-stream";
    bool ranged = true;
  };
  void file(const std::string& path, std::string bytes, FileServing how);
  void file(const std::string& path, std::string bytes) { file(path, std::move(bytes), FileServing{}); }
  // Keeps at most this many bytes of each request body in the log, for tests that send big ones.
  void keep_bodies_up_to(std::size_t bytes);

  // Opens the gate: held answers go out, and later ones of that gate are not held.
  void release(const std::string& gate);
  // Answers waiting on a gate now, of the gates whose names start with the prefix.
  std::size_t holding(const std::string& prefix = "") const;
  bool wait_for_holding(std::size_t n, const std::string& prefix = "",
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  std::vector<Recorded> requests() const;
  std::size_t count(const std::string& method, const std::string& target) const;
  // Waits until at least n requests have arrived; false when the limit passed first.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Waits until the requests read so far meet the test's condition; false when the limit passed first.
  bool wait_for(const std::function<bool(const std::vector<Recorded>&)>& met,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  void forget_requests();
  // "METHOD target" of each request so far, in order; the log is forgotten, so the next take starts afresh.
  std::vector<std::string> take_targets();

  void websocket(const std::string& path, WsScript script);
  // Upgrades to the path are routed as plain requests again; open sockets stay.
  void no_websocket(const std::string& path);
  void ws_send(const std::string& text);  // to every open websocket
  void ws_close();                        // a close frame to every open websocket
  std::vector<std::string> ws_received() const;
  std::size_t ws_open() const;
  bool wait_for_ws_frames(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Close frames clients sent.
  std::size_t ws_closes() const;
  bool wait_for_ws_closes(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

nlohmann::json to_json(const Recorded& r);

// The query of a target ("/path?a=1&b=x%20y"), each value percent-decoded, by name: for a handler
// that answers as a server reading the query would. A name given twice keeps its first value; a pair
// without "=" is the name with an empty value.
std::map<std::string, std::string> query_of(const std::string& target);

}  // namespace quorvel::testing
