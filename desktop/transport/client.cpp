/*
 * Turns calls to the API server into HTTP requests, and what comes back into an answer or an error
 * with a sentence for the user. A JSON call goes from send through send_with_retry to attempt,
 * which runs the request and hands the response to outcome_of; a GET first joins an identical read
 * under way, if there is one. Byte downloads and uploads skip the sharing and the retry. How much
 * of an answer is read depends on process-wide state: a general limit and a mutex-guarded list of
 * tasks with tighter limits, matched by executor.
 */
#include "transport/client.hpp"

// GCC 12 misreads Asio's coroutine frame allocator as a mismatched new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "transport/answer_limit.hpp"
#include "transport/http.hpp"
#include "transport/sourced.hpp"
#include "text/utf8.hpp"

namespace quorvel::cloud {

std::atomic<std::size_t>& limits::answer_limit() {
  static std::atomic<std::size_t> limit{largest_answer};
  return limit;
}

// Shared between the ReadsWithin that made it, the list, and reads that picked it up in
// limit_here, so a read that outlasts its ReadsWithin can still set the flag. The flag is atomic
// because it is set without the list's mutex.
struct limits::ReadsWithin::Tight {
  Tight(asio::any_io_executor on, std::size_t most) : task(std::move(on)), limit(most) {}
  asio::any_io_executor task;
  std::size_t limit;
  std::atomic<bool> passed{false};
};

namespace {

// The tasks reading within a limit of their own: few at a time, as many as the tool calls running.
struct TightTasks {
  std::mutex mutex;
  std::vector<std::shared_ptr<limits::ReadsWithin::Tight>> tasks;
};

TightTasks& tight_tasks() {
  static TightTasks tasks;
  return tasks;
}

template <class T>
void enlist(std::vector<std::shared_ptr<T>> TightTasks::*list, const std::shared_ptr<T>& one) {
  auto& all = tight_tasks();
  std::lock_guard lock(all.mutex);
  (all.*list).push_back(one);
}

// Compares pointers, so it removes this one entry and leaves another task with the same executor
// and limit in place.
template <class T>
void delist(std::vector<std::shared_ptr<T>> TightTasks::*list, const std::shared_ptr<T>& one) {
  auto& all = tight_tasks();
  std::lock_guard lock(all.mutex);
  std::erase(all.*list, one);
}

}  // namespace

limits::ReadsWithin::ReadsWithin(asio::any_io_executor task, std::size_t limit)
    : tight_(std::make_shared<Tight>(std::move(task), limit)) {
  enlist(&TightTasks::tasks, tight_);
}

limits::ReadsWithin::~ReadsWithin() { delist(&TightTasks::tasks, tight_); }

bool limits::ReadsWithin::passed() const { return tight_->passed.load(); }

// Starts from the general limit and takes a task's limit when the executors compare equal and it
// is smaller. With a general limit of 4 MiB and tasks of 2 MiB and 1 MiB on this executor the
// result is 1 MiB; a task of 8 MiB would change nothing and leave tight null. Code that runs on an
// equal executor counts as the same task, so a task needs an executor of its own, such as a
// strand, to be told apart.
limits::LimitHere limits::limit_here(const asio::any_io_executor& here) {
  LimitHere out{answer_limit().load(), nullptr};
  auto& all = tight_tasks();
  std::lock_guard lock(all.mutex);
  for (const auto& task : all.tasks)
    if (task->task == here && task->limit < out.limit) out = {task->limit, task};
  return out;
}

limits::Kept::Kept(const asio::any_io_executor& task) : here_(limit_here(task)) {}

std::optional<std::string> limits::Kept::keep(std::size_t bytes) {
  // fetch_add returns the count before this call, so bytes is added once more to get the new
  // total. With a limit of 10 and 6 already kept, 4 more reach 10 and pass, and a further 1 makes
  // 11 and is refused. Refused bytes stay in the count.
  if (bytes_.fetch_add(bytes, std::memory_order_relaxed) + bytes <= here_.limit) return std::nullopt;
  if (here_.tight) here_.tight->passed = true;
  return too_large(here_.limit);
}

std::string limits::too_large(std::size_t limit) {
  // Uses the largest unit that divides the limit evenly: 1048576 gives "1 MiB", 1572864 gives
  // "1536 KiB" and 1500 gives "1500 bytes". send_with_retry compares this exact text, so the same
  // limit must give the same sentence.
  std::string size = limit % (std::size_t(1) << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                     : limit % 1024 == 0                 ? std::to_string(limit >> 10) + " KiB"
                                                         : std::to_string(limit) + " bytes";
  return "the server's answer passed " + size + ", more than Quorvel reads in one answer";
}

std::string_view name(Method method) {
  switch (method) {
    case Method::get: return "GET";
    case Method::post: return "POST";
    case Method::put: return "PUT";
    case Method::del: return "DELETE";
    case Method::patch: return "PATCH";
  }
  return "GET";
}

Call& Call::with_body(const nlohmann::ordered_json& json) {
  // The text is compact and keeps the order in which keys were added. dump throws when a string in
  // the JSON is not valid UTF-8.
  body = json.dump();
  return *this;
}

namespace {

std::optional<std::string> charset_of(const std::string& content_type) {
  std::string lower = content_type;
  // Lowercasing keeps the length, so a position found in the copy also fits the original, from
  // which the name is cut with its case kept. The parameter is unsigned char because tolower is
  // undefined for negative values.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto at = lower.find("charset=");
  if (at == std::string::npos) return std::nullopt;
  // 8 is the length of "charset=". From text/html; Charset="ISO-8859-1"; a=b this leaves
  // ISO-8859-1 once the rest from the semicolon and the quotes are dropped.
  std::string cs = content_type.substr(at + 8);
  cs = cs.substr(0, cs.find(';'));
  std::erase_if(cs, [](char c) { return c == '"' || c == ' ' || c == '\t'; });
  if (cs.empty()) return std::nullopt;
  return cs;
}

bool is_utf8_name(std::string cs) {
  std::ranges::transform(cs, cs.begin(), [](unsigned char c) { return std::tolower(c); });
  return cs == "utf-8" || cs == "utf8";
}

std::string method_of_call(Method m) { return std::string(name(m)); }

http::Request request_for(const Client& client, const Call& call) {
  http::Request r;
  r.method = method_of_call(call.method);
  r.url = client.base() + call.path;
  r.limit = call.limit;
  if (call.token) r.headers.push_back("Authorization: Bearer " + *call.token);
  // The JSON content type goes with call.body alone. The byte uploads leave call.body empty and
  // set the request's body or source themselves, so their own content type is the one sent.
  if (call.body) {
    r.headers.emplace_back("Content-Type: application/json");
    r.body = *call.body;
  }
  return r;
}

// A request whose answer is read as a record: its body is read within the answer limit, and a
// declared length past it is refused before the body.
http::Request bounded(http::Request request, std::size_t limit = limits::answer_limit().load()) {
  // The default argument is evaluated at each call, so a change of the general limit holds from
  // the next request on.
  request.max_body = limit;
  request.refuse_declared_length = true;
  return request;
}

// Steps 2 to 4 of one attempt: no answer, an answer cut short or too large, an error status, or the
// answer.
Outcome outcome_of(http::Response response, std::optional<std::size_t> limit) {
  using Failure = http::Response::Failure;
  // The transport failures come before the status, since a response that broke off may already
  // carry one: a 500 with too long a body is reported as too large. The limit given must be the
  // one the request ran with, because the sentence names it.
  if (response.failure == Failure::too_large)
    return quorvel::core::fail(ApiError{ApiErrorKind::unavailable, limits::too_large(limit.value_or(0))});
  if (response.failure == Failure::no_answer)
    return quorvel::core::fail(ApiError{ApiErrorKind::unreachable, sentences::unreachable(error_text(response.failure_texts))});
  if (response.failure == Failure::cut_short)
    return quorvel::core::fail(ApiError{ApiErrorKind::unavailable, sentences::cut_short(error_text(response.failure_texts))});
  std::string text = body_text(std::move(response.body), response.content_type);
  // Statuses outside 400 to 599 are answers, so a 302 is handed back with its text.
  if (response.status >= 400 && response.status <= 599) return quorvel::core::fail(refusal(response.status, text));
  return Answer{response.status, std::move(text)};
}

long long ms_since(Clock::time_point start) {
  auto d = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return std::max<long long>(d, 0);
}

// The api-answered entry of an answer that came.
void log_status(const Client& client, Method method, std::string_view path, Clock::time_point start, unsigned status,
                std::size_t bytes) {
  nlohmann::ordered_json context{
      {"method", name(method)}, {"path", path}, {"ms", ms_since(start)}, {"status", status}, {"bytes", bytes}};
  std::string message = std::string(name(method)) + " " + std::string(path) + " " + std::to_string(status);
  client.log(logs::Level::info, "api-answered", message, context);
}

}  // namespace

std::string body_text(std::string body, const std::optional<std::string>& content_type) {
  auto cs = content_type ? charset_of(*content_type) : std::nullopt;
  if (!cs || is_utf8_name(*cs)) {
    if (utf8::is_valid(body)) return body;
    return utf8::lossy(body);
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(cs->c_str(), &status);
  // U_FAILURE is false for ICU's warnings, so a charset name opened with a warning is still used.
  if (U_FAILURE(status)) {
    // An unknown charset is read as UTF-8.
    if (conv) ucnv_close(conv);
    // Passing no content type takes the UTF-8 branch above, so this recursion goes one level deep.
    return body_text(std::move(body), std::nullopt);
  }
  icu::UnicodeString text(body.data(), static_cast<int32_t>(body.size()), conv, status);
  ucnv_close(conv);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string error_text(const std::vector<std::string>& texts) {
  std::vector<std::string> kept;
  for (const auto& t : texts) {
    if (t.empty()) continue;
    // Looks only backwards: {"a: b", "b", "c"} gives "a: b: c", while {"b", "a: b"} keeps both and
    // gives "b: a: b".
    if (std::ranges::any_of(kept, [&](const std::string& k) { return k.find(t) != std::string::npos; })) continue;
    kept.push_back(t);
  }
  std::string out;
  for (const auto& k : kept) out += (out.empty() ? "" : ": ") + k;
  return out;
}

Client::Client(const asio::any_io_executor& ex, std::string base, LogSink sink)
    : executor_(ex), base_(std::move(base)), sink_(std::move(sink)), http_(std::make_unique<http::Engine>(ex)) {
  while (base_.ends_with('/')) base_.pop_back();
}

// Defined here because the header only declares http::Engine, and unique_ptr needs the complete
// type to delete it.
Client::~Client() = default;

bool Client::tuned() const { return http_->tuned(); }

void Client::log(logs::Level level, std::string_view event, std::string_view message,
                 const nlohmann::ordered_json& context) const {
  if (sink_) {
    sink_(level, event, message, context);
  } else {
    logs::record(level, event, message, context);
  }
}

awaitable<Outcome> Client::attempt(const Call& call) {
  // Taken once, so that the request, the flag and the sentence all use the same limit even if the
  // general one changes meanwhile.
  const auto here = limits::limit_here(co_await asio::this_coro::executor);
  http::Request request = bounded(request_for(*this, call), here.limit);
  http::Response response = co_await http_->perform(std::move(request));
  if (response.failure == http::Response::Failure::too_large && here.tight) here.tight->passed = true;
  co_return outcome_of(std::move(response), here.limit);
}

awaitable<Outcome> Client::send(Call call) {
  if (call.method != Method::get) co_return co_await send_with_retry(*this, call);
  // The token is part of the key so that one user's answer is not handed to another. The newline
  // keeps path and token apart: "/v1/me" with "t" gives "/v1/me\nt", and a limit of 1 MiB adds
  // "\n1048576".
  std::string key = call.path + "\n" + call.token.value_or("");
  // A read within a task's own limit is shared only with reads within the same.
  const auto limit = limits::limit_here(co_await asio::this_coro::executor).limit;
  if (limit != limits::answer_limit().load()) key += "\n" + std::to_string(limit);
  // The first caller for a key gets a claim (index 0) and sends; later ones get a place to wait
  // (index 1) until that claim finishes.
  auto entry = in_flight_.enter(key, executor_);
  if (auto* waiting = std::get_if<1>(&entry)) {
    auto shared = co_await waiting->receive();
    if (shared && *shared) co_return std::move(**shared);
    // The channel closed: either this caller was cancelled, or the sender went away and this one
    // sends for itself.
    auto cs = co_await asio::this_coro::cancellation_state;
    if (cs.cancelled() != asio::cancellation_type::none)
      throw boost::system::system_error(asio::error::operation_aborted);
    // Sends without entering in_flight_ again, so several waiters left behind make a request
    // apiece.
    co_return co_await send_with_retry(*this, call);
  }
  // The claim lives in this coroutine's frame. If cancellation unwinds it before finish, the
  // waiters' channel closes and they take the path above.
  auto claim = std::get<0>(std::move(entry));
  Outcome outcome = co_await send_with_retry(*this, call);
  claim.finish(outcome);
  co_return outcome;
}

awaitable<Outcome> send_with_retry(Client& client, const Call& call) {
  auto start = Clock::now();
  Outcome outcome = co_await client.attempt(call);
  log_answered(client, call.method, call.path, start, outcome);
  // An answer too large to read would be as large again.
  const auto limit = limits::limit_here(co_await asio::this_coro::executor).limit;
  // Errors that carry the server's decision, such as not_found or conflict, would come back the
  // same, and a repeated write could take effect twice. An answer too large is of kind unavailable
  // too, so its message is what tells it apart; the limit read here must equal the one attempt
  // used.
  bool retry = call.method == Method::get && !outcome.ok() &&
               (outcome.error().kind == ApiErrorKind::unreachable || outcome.error().kind == ApiErrorKind::unavailable) &&
               outcome.error().message != limits::too_large(limit);
  if (!retry) co_return outcome;
  // The clock starts again, so each log entry holds the time of its own attempt.
  start = Clock::now();
  outcome = co_await client.attempt(call);
  log_answered(client, call.method, call.path, start, outcome);
  co_return outcome;
}

void log_answered(const Client& client, Method method, std::string_view path, Clock::time_point start,
                  const Outcome& outcome) {
  if (!outcome.ok()) {
    log_failed(client, method, path, start, outcome.error());
    return;
  }
  // Counts the decoded text, not the bytes received: an é sent as one byte in ISO-8859-1 counts as
  // two.
  log_status(client, method, path, start, outcome->status, outcome->text.size());
}

void log_failed(const Client& client, Method method, std::string_view path, Clock::time_point start,
                const ApiError& error) {
  nlohmann::ordered_json context{
      {"method", name(method)}, {"path", path}, {"ms", ms_since(start)}, {"refused", word(error.kind)}};
  client.log(level(error.kind), "api-failed", error.message, context);
}

awaitable<quorvel::core::Result<Fetched, ApiError>> Client::fetch_bytes(std::string path,
                                                                        std::optional<std::string> token,
                                                                        std::optional<std::string> range) {
  auto start = Clock::now();
  // The path is copied, not moved, because the log entries below still need it.
  Call call(Method::get, path, std::move(token));
  call.limit = limits::bytes;
  http::Request request = request_for(*this, call);
  if (range) request.headers.push_back("Range: " + *range);
  http::Response response = co_await http_->perform(std::move(request));
  using Failure = http::Response::Failure;
  quorvel::core::Result<Fetched, ApiError> result = Fetched{};
  if (response.failure == Failure::no_answer) {
    result = quorvel::core::fail(ApiError{ApiErrorKind::unreachable, sentences::unreachable(error_text(response.failure_texts))});
  } else if (response.failure == Failure::cut_short) {
    result = quorvel::core::fail(ApiError{ApiErrorKind::unavailable, sentences::file_cut_short(error_text(response.failure_texts))});
  } else if (response.status >= 400 && response.status <= 599) {
    // An error body is a sentence for the user, not file content, so it is decoded as UTF-8 text
    // before refusal reads it.
    result = quorvel::core::fail(refusal(response.status, body_text(std::move(response.body), std::nullopt)));
  } else {
    result = Fetched{response.status, std::move(response.body), std::move(response.content_type),
                     std::move(response.content_range)};
  }
  if (result.ok()) {
    log_status(*this, Method::get, path, start, result->status, result->bytes.size());
  } else {
    log_failed(*this, Method::get, path, start, result.error());
  }
  co_return result;
}

awaitable<Outcome> Client::send_bytes(Method method, std::string path, std::optional<std::string> token,
                                      std::string content_type, std::string bytes, Progress progress) {
  Call call(method, std::move(path), std::move(token));
  call.limit = limits::bytes;
  http::Request request = request_for(*this, call);
  request.headers.push_back("Content-Type: " + content_type);
  request.body = std::move(bytes);
  request.progress = std::move(progress);
  request = bounded(std::move(request));
  // Copied before the request is moved into perform, since outcome_of needs it afterwards.
  const auto limit = request.max_body;
  co_return outcome_of(co_await http_->perform(std::move(request)), limit);
}

awaitable<Outcome> send_source(Client& client, Method method, std::string path, std::optional<std::string> token,
                               std::string content_type, std::shared_ptr<http::Source> source, Progress progress) {
  Call call(method, std::move(path), std::move(token));
  call.limit = limits::bytes;
  http::Request request = request_for(client, call);
  request.headers.push_back("Content-Type: " + content_type);
  request.source = std::move(source);
  request.progress = std::move(progress);
  request = bounded(std::move(request));
  const auto limit = request.max_body;
  // An engine for this one upload, kept in the coroutine's frame until the answer is in.
  http::Engine engine(client.executor());
  co_return outcome_of(co_await engine.perform(std::move(request)), limit);
}

}  // namespace quorvel::cloud
