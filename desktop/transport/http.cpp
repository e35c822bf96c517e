#include "transport/http.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/socket.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/strand.hpp>

#include "core/json/direct_into.hpp"
#include "transport/curl.hpp"
#include "runtime/sync.hpp"

namespace quorvel::cloud::curl {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace quorvel::cloud::curl

namespace quorvel::cloud::http {

namespace {

constexpr long connect_limit_ms = 5000;
// What libcurl reads of a source at once: large, as a file's bytes are at hand.
constexpr long source_buffer = 1024 * 1024;
// What libcurl reads of an answer at once. Its default of 16 KiB costs a turn of the event loop for
// each piece of an answer tens of megabytes long; the buffer is the transfer's, touched as it fills.
constexpr long answer_buffer = 512 * 1024;
// TCP keep-alive stands in for HTTP/2 pings, which libcurl offers only through curl_easy_upkeep on
// a single handle: probes after 10 idle seconds, one every 5 seconds.
constexpr long keepalive_idle_s = 10;
constexpr long keepalive_interval_s = 5;
// Idle pooled connections are kept; libcurl's default would drop them after two minutes.
constexpr long pooled_age_s = 60L * 60 * 24 * 365;

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::string trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t'))
    v.remove_suffix(1);
  return std::string(v);
}

// A header value is taken only when it is visible ASCII and tabs.
bool visible(std::string_view v) {
  return std::ranges::all_of(v, [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* resolve = nullptr;
  Request request;
  Response response;
  // Declared after the response, so that the ask is taken back before the body it was made for is freed.
  core::json::detail::LargePagesWhileFilled body_pages;
  char error[CURL_ERROR_SIZE] = {};
  bool head_done = false;  // the final (non-1xx) head has been read
  std::size_t sent = 0;
  std::size_t piece_end = 0;
  std::optional<runtime::Oneshot<CURLcode>::Sender> done;
  std::function<void()> wake;  // resumes a request paused for its source, from any thread

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
    if (resolve) curl_slist_free_all(resolve);
  }
};

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // A body longer than it said moves: the block left behind is no longer filled.
  if (t->response.body.size() + size * n > t->response.body.capacity()) t->body_pages.filled();
  t->response.body.append(data, size * n);
  if (t->request.max_body && t->response.body.size() > *t->request.max_body) {
    t->response.failure = Response::Failure::too_large;
    return 0;  // ends the transfer
  }
  return size * n;
}

// Every socket of a guarded request is asked for first, for each address and each redirect.
curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* t = static_cast<Transfer*>(user);
  char* url = nullptr;
  curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
  const std::string_view fetched = url ? std::string_view(url) : std::string_view(t->request.url);
  if (!t->request.may_connect(&address->addr, fetched)) {
    if (!t->response.refused_hop) t->response.refused_hop = std::string(fetched);
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    // A new head (after 1xx, a retry or a redirect): earlier headers belong to another answer.
    t->response.content_type.reset();
    t->response.content_range.reset();
    if (t->request.redirects > 0) t->response.body.clear();
    auto sp = line.find(' ');
    unsigned code = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    t->response.status = code;
  } else if (line == "\r\n" || line == "\n") {
    if (t->response.status >= 200) t->head_done = true;
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    auto name = line.substr(0, colon);
    auto value = trimmed(line.substr(colon + 1));
    if (!visible(value)) return size * n;
    if (starts_with_nocase(name, "content-type") && name.size() == 12) t->response.content_type = value;
    if (starts_with_nocase(name, "content-range") && name.size() == 13) t->response.content_range = value;
    if (starts_with_nocase(name, "content-length") && name.size() == 14 && t->request.max_body &&
        t->response.status >= 200 && t->response.status < 300) {
      std::uint64_t length = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      const bool read = ec == std::errc() && end == value.data() + value.size();
      // A file that says it is longer than the caller takes can be refused before its body is read.
      if (read && length > *t->request.max_body && t->request.refuse_declared_length) {
        t->response.failure = Response::Failure::too_large;
        t->response.declared_length = length;
        return 0;  // ends the transfer
      }
      // A long body grown piece by piece would be copied at each doubling, the old and the new buffer
      // held together: room for all of it is taken once, within what the caller reads.
      // Megabytes (a large organisation's lead list) are faulted in by large pages where the system
      // lends them: one fault for each 2 MiB rather than for each 4 KiB.
      if (read && length <= *t->request.max_body) {
        t->body_pages.filled();
        t->response.body.reserve(static_cast<std::size_t>(length));
        t->body_pages.filling(t->response.body.data(), t->response.body.capacity(), t->response.body.size());
      }
    }
  }
  return size * n;
}

// Hands the body over in pieces, reporting each piece's end before its first byte goes out.
std::size_t on_read(char* buffer, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string& body = *t->request.body;
  if (t->sent >= body.size()) return 0;
  if (t->sent == t->piece_end) {
    t->piece_end = std::min(t->sent + piece_size, body.size());
    if (t->request.progress) t->request.progress(t->piece_end);
  }
  std::size_t take = std::min(size * n, t->piece_end - t->sent);
  std::memcpy(buffer, body.data() + t->sent, take);
  t->sent += take;
  return take;
}

// A source's bytes as it has them: the request pauses while it has none and goes on when woken.
std::size_t on_read_source(char* buffer, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  Source& source = *t->request.source;
  if (t->sent >= source.size()) return 0;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size * n, source.size() - t->sent));
  const std::ptrdiff_t got = source.read(t->sent, buffer, want);
  if (got == Source::later) {
    source.when_more(t->wake);
    return CURL_READFUNC_PAUSE;
  }
  // A source shorter than it said ends the request rather than leave it waiting.
  if (got <= 0) return CURL_READFUNC_ABORT;
  t->sent += static_cast<std::size_t>(got);
  if (t->request.progress && (t->sent >= t->piece_end || t->sent == source.size())) {
    t->piece_end = t->sent + piece_size;
    t->request.progress(t->sent);
  }
  return static_cast<std::size_t>(got);
}

std::uint64_t body_size(const Request& r) { return r.source ? r.source->size() : r.body->size(); }

// libcurl rewinds when it must send the body again on a fresh connection.
int on_seek(void* user, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(user);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > body_size(t->request))
    return CURL_SEEKFUNC_CANTSEEK;
  t->sent = t->piece_end = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

bool apply_tuning(CURL* easy, bool secure) {
  bool ok = true;
  ok &= curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, keepalive_idle_s) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, keepalive_interval_s) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, pooled_age_s) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS)) == CURLE_OK;
  // Waiting for a connection that may multiplex is right for HTTP/2 over TLS only; on plain HTTP/1.1
  // it would queue concurrent requests behind one another.
  if (secure) ok &= curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L) == CURLE_OK;
  return ok;
}

}  // namespace

// Everything here runs on the strand: libcurl's multi handle is not safe to share between threads.
struct Engine::State : std::enable_shared_from_this<Engine::State> {
  struct Watch {
    Watch(const asio::strand<asio::any_io_executor>& ex, curl_socket_t fd) : descriptor(ex, fd) {}
    asio::posix::stream_descriptor descriptor;
    int wanted = 0;
    bool reading = false;
    bool writing = false;
    bool gone = false;
  };

  explicit State(const asio::any_io_executor& ex) : strand(asio::make_strand(ex)), timer(strand) {
    curl::global_init();
    multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &State::on_socket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &State::on_timer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    CURL* probe = curl_easy_init();
    tuned = probe && apply_tuning(probe, true);
    if (probe) curl_easy_cleanup(probe);
  }

  ~State() {
    for (auto& [easy, t] : transfers) curl_multi_remove_handle(multi, easy);
    transfers.clear();
    curl_multi_cleanup(multi);
    for (auto& [fd, w] : watches) {
      error_code ec;
      w->descriptor.cancel(ec);
      (void)w->descriptor.release();
    }
  }

  static int on_socket(CURL*, curl_socket_t fd, int what, void* user, void*) {
    auto* self = static_cast<State*>(user);
    if (what == CURL_POLL_REMOVE) {
      if (auto it = self->watches.find(fd); it != self->watches.end()) {
        auto w = it->second;
        w->gone = true;
        error_code ec;
        w->descriptor.cancel(ec);
        // libcurl owns the socket and closes it itself.
        (void)w->descriptor.release();
        self->watches.erase(it);
      }
      return 0;
    }
    auto& w = self->watches[fd];
    if (!w) w = std::make_shared<Watch>(self->strand, fd);
    w->wanted = what;
    self->arm(w, fd);
    return 0;
  }

  static int on_timer(CURLM*, long ms, void* user) {
    auto* self = static_cast<State*>(user);
    if (ms < 0) {
      self->timer.cancel();
      return 0;
    }
    self->timer.expires_after(std::chrono::milliseconds(ms));
    self->timer.async_wait(asio::bind_executor(self->strand, [weak = self->weak_from_this()](error_code ec) {
      if (ec) return;
      if (auto s = weak.lock()) s->act(CURL_SOCKET_TIMEOUT, 0);
    }));
    return 0;
  }

  void arm(const std::shared_ptr<Watch>& w, curl_socket_t fd) {
    auto weak = weak_from_this();
    if ((w->wanted & CURL_POLL_IN) && !w->reading) {
      w->reading = true;
      w->descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                               asio::bind_executor(strand, [weak, w, fd](error_code ec) {
                                 w->reading = false;
                                 if (w->gone) return;
                                 auto s = weak.lock();
                                 if (!s) return;
                                 s->act(fd, ec ? CURL_CSELECT_ERR : CURL_CSELECT_IN);
                                 if (!w->gone) s->arm(w, fd);
                               }));
    }
    if ((w->wanted & CURL_POLL_OUT) && !w->writing) {
      w->writing = true;
      w->descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                               asio::bind_executor(strand, [weak, w, fd](error_code ec) {
                                 w->writing = false;
                                 if (w->gone) return;
                                 auto s = weak.lock();
                                 if (!s) return;
                                 s->act(fd, ec ? CURL_CSELECT_ERR : CURL_CSELECT_OUT);
                                 if (!w->gone) s->arm(w, fd);
                               }));
    }
  }

  void act(curl_socket_t fd, int events) {
    int running = 0;
    curl_multi_socket_action(multi, fd, events, &running);
    collect();
  }

  void collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;
      auto it = transfers.find(easy);
      curl_multi_remove_handle(multi, easy);
      if (it == transfers.end()) continue;
      auto t = it->second;
      transfers.erase(it);
      t->done->send(code);
    }
  }

  void add(const std::shared_ptr<Transfer>& t) {
    transfers[t->easy] = t;
    if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
      transfers.erase(t->easy);
      t->done->send(CURLE_FAILED_INIT);
      return;
    }
    // Start it now rather than one timer hop later; libcurl's own zero timeout then finds nothing to do.
    act(CURL_SOCKET_TIMEOUT, 0);
  }

  void drop(const std::shared_ptr<Transfer>& t) {
    if (transfers.erase(t->easy)) curl_multi_remove_handle(multi, t->easy);
  }

  // Builds the easy handle; answers the first option libcurl refused.
  CURLcode prepare(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return CURLE_FAILED_INIT;
    CURL* e = t.easy;
    Request& r = t.request;
    auto set = [&](auto option, auto value) {
      CURLcode c = curl_easy_setopt(e, option, value);
      if (c != CURLE_OK) throw c;
    };
    try {
      set(CURLOPT_URL, r.url.c_str());
      set(CURLOPT_PROTOCOLS_STR, "http,https");
      set(CURLOPT_NOSIGNAL, 1L);
      set(CURLOPT_PRIVATE, static_cast<void*>(&t));
      set(CURLOPT_ERRORBUFFER, t.error);
      set(CURLOPT_WRITEFUNCTION, &on_body);
      set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
      set(CURLOPT_HEADERFUNCTION, &on_header);
      set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
      set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::min<long long>(r.limit.count(), LONG_MAX)));
      if (r.redirects > 0) {
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, r.redirects);
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      }
      if (r.direct) set(CURLOPT_PROXY, "");
      for (const auto& entry : r.resolve) t.resolve = curl_slist_append(t.resolve, entry.c_str());
      if (t.resolve) set(CURLOPT_RESOLVE, t.resolve);
      if (r.may_connect) {
        set(CURLOPT_OPENSOCKETFUNCTION, &on_open_socket);
        set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(&t));
      }
      if (tuned) {
        if (!r.connect_within_limit) set(CURLOPT_CONNECTTIMEOUT_MS, connect_limit_ms);
        if (!apply_tuning(e, r.url.starts_with("https:"))) throw CURLE_UNKNOWN_OPTION;
      }
      bool typed = false;
      for (const auto& h : r.headers) {
        typed = typed || starts_with_nocase(h, "content-type:");
        t.headers = curl_slist_append(t.headers, h.c_str());
      }
      // libcurl would otherwise add a form content type to bodies, and pause large ones for a 100.
      if (!typed) t.headers = curl_slist_append(t.headers, "Content-Type:");
      t.headers = curl_slist_append(t.headers, "Expect:");
      set(CURLOPT_HTTPHEADER, t.headers);

      if (r.source) {
        set(CURLOPT_POST, 1L);
        if (r.method != "POST") set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.source->size()));
        set(CURLOPT_READFUNCTION, &on_read_source);
        set(CURLOPT_READDATA, static_cast<void*>(&t));
        set(CURLOPT_SEEKFUNCTION, &on_seek);
        set(CURLOPT_SEEKDATA, static_cast<void*>(&t));
        set(CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(source_buffer));
      } else if (r.method == "GET" && !r.body) {
        set(CURLOPT_HTTPGET, 1L);
        set(CURLOPT_BUFFERSIZE, answer_buffer);
      } else if (r.method == "POST" || r.body) {
        set(CURLOPT_POST, 1L);
        if (r.method != "POST") set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
        if (!r.body) r.body.emplace();
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        if (r.progress) {
          set(CURLOPT_READFUNCTION, &on_read);
          set(CURLOPT_READDATA, static_cast<void*>(&t));
          set(CURLOPT_SEEKFUNCTION, &on_seek);
          set(CURLOPT_SEEKDATA, static_cast<void*>(&t));
          set(CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(piece_size));
        } else {
          set(CURLOPT_POSTFIELDS, r.body->data());
        }
      } else {
        set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
      }
    } catch (CURLcode c) {
      return c;
    }
    return CURLE_OK;
  }

  asio::strand<asio::any_io_executor> strand;
  asio::steady_timer timer;
  CURLM* multi = nullptr;
  bool tuned = false;
  std::map<curl_socket_t, std::shared_ptr<Watch>> watches;
  std::map<CURL*, std::shared_ptr<Transfer>> transfers;
};

Engine::Engine(const asio::any_io_executor& ex) : state_(std::make_shared<State>(ex)) {}

Engine::~Engine() = default;

bool Engine::tuned() const { return state_->tuned; }

awaitable<Response> Engine::perform(Request request) {
  auto state = state_;
  auto t = std::make_shared<Transfer>();
  t->request = std::move(request);
  if (CURLcode c = state->prepare(*t); c != CURLE_OK) {
    Response r;
    r.failure = Response::Failure::no_answer;
    r.failure_texts = {curl_easy_strerror(c)};
    co_return r;
  }
  auto [tx, rx] = runtime::Oneshot<CURLcode>::make(state->strand);
  t->done.emplace(std::move(tx));
  // Posted even when called on the strand, so that it runs after the read that paused has returned.
  t->wake = [weak_state = std::weak_ptr<State>(state), weak = std::weak_ptr<Transfer>(t)] {
    auto s = weak_state.lock();
    if (!s) return;
    asio::post(s->strand, [weak_state, weak] {
      auto s = weak_state.lock();
      auto t = weak.lock();
      if (!s || !t || !s->transfers.contains(t->easy)) return;
      curl_easy_pause(t->easy, CURLPAUSE_CONT);
      s->collect();
    });
  };
  asio::post(state->strand, [state, t] { state->add(t); });
  auto code = co_await rx.receive();
  if (!code) {
    asio::post(state->strand, [state, t] { state->drop(t); });
    throw boost::system::system_error(asio::error::operation_aborted);
  }
  t->body_pages.filled();
  char* reached = nullptr;
  if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &reached) == CURLE_OK && reached)
    t->response.effective_url = reached;
  Response r = std::move(t->response);
  if (r.failure == Response::Failure::too_large) co_return r;
  if (*code != CURLE_OK) {
    r.failure_texts = {curl_easy_strerror(*code)};
    if (t->error[0]) r.failure_texts.emplace_back(t->error);
    // A time limit that runs out counts as no answer, even once the head has come.
    bool in_body = t->head_done && *code != CURLE_OPERATION_TIMEDOUT;
    // A redirect's head came, then the address it named gave no answer.
    if (t->request.redirects > 0 && r.status >= 300 && r.status < 400) in_body = false;
    r.failure = in_body ? Response::Failure::cut_short : Response::Failure::no_answer;
  }
  co_return r;
}

}  // namespace quorvel::cloud::http
