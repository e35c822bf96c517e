#pragma once
// The one form of an API call: remote::get, post, put and del (and upload and download for bytes) on
// a scope, answering Task<T>. An organisation's scope puts the path under "/v1/orgs/" and its id; the
// account's scope puts it directly under "/v1/". Every failure is settled in one place, settle(): a
// signed-out answer to a call that carried the token forgets the session first, so that the next
// call sends nothing. What else a call answers follows from the type it asks for:
//
//   T                          the answer read strictly as T: a declared record, or any JSON value
//   void                       any 2xx, the body dropped
//   std::optional<T>           not found (404 with the server's reason) is nothing, and changes nothing
//   OrNull<T>                  the JSON null is nothing (std::optional<T>); not found stays a failure
//   std::variant<T, Conflict>  a conflict (409) is handed back apart, unsettled
//   OrNoContent<T>             a 204 is nothing (std::optional<T>) and is not read
//   OrEmpty<T>                 as OrNoContent<T>, and so is any other 2xx with an empty body
//   Unsettled<T>               the client's error as it came (Result<T, ApiError>), for a caller that
//                              settles it itself, in an order of its own, with settled()
//
// A domain's calls (remote/<domain>.cpp) then only say where: paths, queries and bodies.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "transport/cloud.hpp"
#include "core/json/record.hpp"
#include "transport/send.hpp"
#include "runtime/awaiting.hpp"

namespace quorvel::remote {

using quorvel::core::Result;
using cloud::ApiError;
using cloud::ApiErrorKind;
using cloud::Method;

// Percent-encodes every byte but ASCII letters, digits, "-" and "_", for one path segment.
std::string encode(std::string_view text);

// The path and the pairs whose value is set, values encoded: /leads?search=x%20y&limit=50.
std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs);

// A query value's enumeration word; none for none.
template <class E>
std::optional<std::string> word_of(const std::optional<E>& value) {
  if (!value) return std::nullopt;
  return std::string(quorvel::core::json::to_word(*value));
}

// The texts joined by ",", as a query value lists them; none when there are none.
std::optional<std::string> joined(const std::vector<std::string>& texts);

// "/v1/orgs/" + the encoded organisation + path.
std::string org_path(std::string_view org, std::string_view path);
std::string org_path(const cloud::Scope& scope, std::string_view path);

// The server's conflict text, handed back apart from the settled failures.
struct Conflict {
  std::string message;
  friend bool operator==(const Conflict&, const Conflict&) = default;
};

// The answer shapes named by a tag of their own (see above).
template <class T>
struct OrNoContent {};
template <class T>
struct OrEmpty {};
template <class T>
struct Unsettled {};
template <class T>
struct OrNull {};

// How a body that is not valid UTF-8 is written: refused (the call throws), or with U+FFFD in place.
enum class BodyText : std::uint8_t { strict, replaced };

// What a call may change of the usual ones.
struct Options {
  std::chrono::milliseconds limit = cloud::limits::json_call;
  cloud::ShapeLog shape_log = cloud::ShapeLog::logged;
  BodyText text = BodyText::strict;
};

// The failure's sentence. A signed-out answer to a call that carried a token forgets the session
// first, when the session held is still the one of that token (a call of a long run may come back
// after a new sign-in), and a session file that cannot then be removed is the failure; a call sent
// without a token (signing in, an invitation's look-up) speaks of itself alone and forgets nothing.
quorvel::core::Error settle(Cloud& cloud, ApiError error, const std::optional<std::string>& carried_token);

namespace detail {

inline std::optional<std::string> token_of(const cloud::Scope& scope) { return scope.token; }
inline const std::optional<std::string>& token_of(const cloud::AccountScope& scope) { return scope.token; }

// The request of one call: the full path, the scope's token, the body and the time limit.
cloud::Call call_at(const cloud::Scope& scope, Method method, std::string_view path);
cloud::Call call_at(const cloud::AccountScope& scope, Method method, std::string_view path);
template <class S>
cloud::Call call_at(const S& scope, Method method, std::string_view path, const nlohmann::ordered_json* body,
                    const Options& options) {
  cloud::Call call = call_at(scope, method, path);
  if (body)
    call.body = body->dump(-1, ' ', false,
                           options.text == BodyText::replaced ? nlohmann::ordered_json::error_handler_t::replace
                                                              : nlohmann::ordered_json::error_handler_t::strict);
  call.limit = options.limit;
  return call;
}

// How an answer's body is received: read as R, not read at all, or not read when it is a 204.
template <class R>
struct Receive {
  using type = R;
  using Reading = cloud::Reader<R>;  // what reads the answer's text
  static auto read(cloud::Client& client, cloud::Sent&& sent, cloud::ShapeLog log, const Reading& reading = {}) {
    return cloud::read_sent<R>(client, std::move(sent), log, reading);
  }
};
template <>
struct Receive<void> {
  using type = void;
  struct Reading {};
  static auto send(cloud::Client& client, cloud::Call call, cloud::ShapeLog) {
    return cloud::send_no_content(client, std::move(call));
  }
};
template <class T>
struct Receive<OrNoContent<T>> {
  using type = std::optional<T>;
  struct Reading {};
  static auto read(cloud::Client& client, cloud::Sent&& sent, cloud::ShapeLog log) {
    return cloud::read_sent_or_none<T>(client, std::move(sent), log, cloud::Nothing::no_content);
  }
};
template <class T>
struct Receive<OrEmpty<T>> {
  using type = std::optional<T>;
  struct Reading {};
  static auto read(cloud::Client& client, cloud::Sent&& sent, cloud::ShapeLog log) {
    return cloud::read_sent_or_none<T>(client, std::move(sent), log, cloud::Nothing::empty);
  }
};

// What each asked-for type receives, answers, and keeps of the failures as an answer of its own.
template <class T>
struct Shape {
  using Read = T;
  using Answer = T;
};
template <class T>
struct Shape<OrNoContent<T>> {
  using Read = OrNoContent<T>;
  using Answer = std::optional<T>;
};
template <class T>
struct Shape<OrEmpty<T>> {
  using Read = OrEmpty<T>;
  using Answer = std::optional<T>;
};
template <class T>
struct Shape<OrNull<T>> {
  using Read = std::optional<T>;
  using Answer = std::optional<T>;
};
template <class T>
struct Shape<std::optional<T>> {
  using Read = T;
  using Answer = std::optional<T>;
  static std::optional<Answer> kept(const ApiError& error) {
    if (error.kind == ApiErrorKind::not_found) return Answer();
    return std::nullopt;
  }
};
template <class T>
struct Shape<std::variant<T, Conflict>> {
  using Read = T;
  using Answer = std::variant<T, Conflict>;
  static std::optional<Answer> kept(const ApiError& error) {
    if (error.kind == ApiErrorKind::conflict) return Answer(Conflict{error.message});
    return std::nullopt;
  }
};

template <class T>
struct Shape<Unsettled<T>> {
  using Read = typename Shape<T>::Read;
};

template <class T>
using Received = quorvel::core::Result<typename Receive<typename Shape<T>::Read>::type, ApiError>;

template <class T>
struct Outcome {
  using type = quorvel::core::Result<typename Shape<T>::Answer>;
};
template <class T>
struct Outcome<Unsettled<T>> {
  using type = Received<T>;
};

template <class T>
constexpr bool unsettled = false;
template <class T>
constexpr bool unsettled<Unsettled<T>> = true;

// The one place where a call's outcome becomes its answer.
template <class T>
typename Outcome<T>::type answer(Cloud& cloud, const std::optional<std::string>& carried_token, Received<T> received) {
  if constexpr (unsettled<T>) {
    return received;
  } else {
    using Answer = typename Shape<T>::Answer;
    if (!received.ok()) {
      if constexpr (requires { Shape<T>::kept(received.error()); }) {
        if (auto kept = Shape<T>::kept(received.error())) return std::move(*kept);
      }
      return quorvel::core::fail(settle(cloud, std::move(received).error(), carried_token));
    }
    if constexpr (std::is_void_v<Answer>) {
      return {};
    } else {
      return Answer(std::move(received).value());
    }
  }
}

template <class T>
using Reading = typename Receive<typename Shape<T>::Read>::Reading;

// What a call's wait holds beside its send, whatever the type asked for: the cloud that settles its
// failures, the token the call carried and whether a reading failure is logged. Made, moved and
// dropped out of line, so that a type's own wait holds it without code of its own.
struct Sending {
  std::shared_ptr<Cloud> cloud;
  std::optional<std::string> carried_token;
  cloud::ShapeLog log;
  Sending(std::shared_ptr<Cloud> cloud, const cloud::Call& call, cloud::ShapeLog log);
  Sending(Sending&& other) noexcept;
  ~Sending();
};

// The answer of a call sent for reading, read as the asked-for type, or the failure of its send.
template <class T>
Received<T> read_received(const Sending& sending, quorvel::core::Result<cloud::Sent, ApiError>&& sent,
                          const Reading<T>& reading) {
  using R = Receive<typename Shape<T>::Read>;
  if (!sent.ok()) return quorvel::core::fail(std::move(sent).error());
  if constexpr (std::is_empty_v<Reading<T>>)
    return R::read(sending.cloud->client(), std::move(sent).value(), sending.log);
  else
    return R::read(sending.cloud->client(), std::move(sent).value(), sending.log, reading);
}

// One wait per asked-for type on a send made by one body for every type (the call itself goes to that
// body): the answer is read here rather than in a task of the type's own. It is compiled in every unit
// that calls for the type, so it awaits through runtime::Awaiting, which leaves its frame alike in each.
template <class T, class X>
awaitable<typename Outcome<T>::type> when_sent(Sending sending, awaitable<X> sent, Reading<T> reading) {
  runtime::Awaiting<typename Outcome<T>::type, X> wait(std::move(sent));
  co_await wait.start();
  if constexpr (std::is_same_v<X, quorvel::core::Result<cloud::Sent, ApiError>>)
    co_return answer<T>(*sending.cloud, sending.carried_token, read_received<T>(sending, wait.value(), reading));
  else
    co_return answer<T>(*sending.cloud, sending.carried_token, wait.value());
}

template <class T>
awaitable<typename Outcome<T>::type> perform(std::shared_ptr<Cloud> cloud, cloud::Call call, cloud::ShapeLog log,
                                             Reading<T> reading = {}) {
  using R = Receive<typename Shape<T>::Read>;
  Sending sending(std::move(cloud), call, log);
  cloud::Client& client = sending.cloud->client();
  if constexpr (std::is_void_v<typename R::type>)
    return when_sent<T>(std::move(sending), R::send(client, std::move(call), log), std::move(reading));
  else
    return when_sent<T>(std::move(sending), cloud::send_for_reading(client, std::move(call)), std::move(reading));
}

template <class T>
awaitable<typename Outcome<T>::type> perform_upload(std::shared_ptr<Cloud> cloud, cloud::Call call,
                                                    std::string content_type, std::string bytes,
                                                    cloud::Progress progress) {
  Sending sending(std::move(cloud), call, cloud::ShapeLog::logged);
  cloud::Client& client = sending.cloud->client();
  return when_sent<T>(std::move(sending),
                      cloud::upload<typename Shape<T>::Read>(client, call.method, std::move(call.path),
                                                             std::move(call.token), std::move(content_type),
                                                             std::move(bytes), std::move(progress)),
                      Reading<T>{});
}

Task<cloud::Fetched> perform_download(std::shared_ptr<Cloud> cloud, cloud::Call call,
                                     std::optional<std::string> range);
Task<std::optional<cloud::Fetched>> perform_download_if_found(std::shared_ptr<Cloud> cloud, cloud::Call call);

}  // namespace detail

// What a call of the asked-for type answers: Task<T> for a plain T.
template <class T>
using Answered = awaitable<typename detail::Outcome<T>::type>;

template <class T, class S>
Answered<T> get(const S& scope, std::string_view path, const Options& options = {}) {
  return detail::perform<T>(scope.cloud, detail::call_at(scope, Method::get, path, nullptr, options), options.shape_log);
}

// As get<T>, its answer read by a reader made for this call, told more than the answer's text.
template <class T, class S>
Answered<T> get_read_by(const S& scope, std::string_view path, detail::Reading<T> reading, const Options& options = {}) {
  return detail::perform<T>(scope.cloud, detail::call_at(scope, Method::get, path, nullptr, options), options.shape_log,
                            std::move(reading));
}

template <class T, class S>
Answered<T> post(const S& scope, std::string_view path, const nlohmann::ordered_json& body,
                 const Options& options = {}) {
  return detail::perform<T>(scope.cloud, detail::call_at(scope, Method::post, path, &body, options), options.shape_log);
}

template <class T, class S>
Answered<T> put(const S& scope, std::string_view path, const nlohmann::ordered_json& body,
                const Options& options = {}) {
  return detail::perform<T>(scope.cloud, detail::call_at(scope, Method::put, path, &body, options), options.shape_log);
}

template <class T = void, class S>
Answered<T> del(const S& scope, std::string_view path, const Options& options = {}) {
  return detail::perform<T>(scope.cloud, detail::call_at(scope, Method::del, path, nullptr, options), options.shape_log);
}

// A POST whose conflict (409) is an outcome of its own, carrying the server's sentence and leaving
// the session as it was; any other failure is settled as every call's. T may be any JSON value for
// an answer the caller does not keep.
template <class T, class S>
Answered<std::variant<T, Conflict>> post_or_conflict(const S& scope, std::string_view path,
                                                     const nlohmann::ordered_json& body, const Options& options = {}) {
  return post<std::variant<T, Conflict>>(scope, path, body, options);
}

// Bytes of the given type sent as the body (within the limit of file transfers), the answer read as T.
template <class T, class S>
Answered<T> upload(const S& scope, Method method, std::string_view path, std::string content_type, std::string bytes,
                   cloud::Progress progress = {}) {
  return detail::perform_upload<T>(scope.cloud, detail::call_at(scope, method, path), std::move(content_type),
                                   std::move(bytes), std::move(progress));
}

// A file's bytes, with an optional range; one attempt, never shared with another caller.
template <class S>
Task<cloud::Fetched> download(const S& scope, std::string_view path, std::optional<std::string> range = std::nullopt) {
  return detail::perform_download(scope.cloud, detail::call_at(scope, Method::get, path), std::move(range));
}

// As download, without a range, but not found (404) is nothing and changes nothing.
template <class S>
Task<std::optional<cloud::Fetched>> download_if_found(const S& scope, std::string_view path) {
  return detail::perform_download_if_found(scope.cloud, detail::call_at(scope, Method::get, path));
}

// An unsettled outcome settled, as the form settles it.
template <class T, class S>
Result<T> settled(const S& scope, quorvel::core::Result<T, ApiError> outcome) {
  return detail::answer<T>(*scope.cloud, detail::token_of(scope), std::move(outcome));
}

// A removal: true when a 2xx removed it, false when the server answered not found (which changes
// nothing of the session); any other failure settled as every call's. It keeps its own scope, so that
// a caller need not outlive it.
template <class S>
Task<bool> removed(S scope, std::string path) {
  runtime::Awaiting<Result<bool>, detail::Received<void>> wait(del<Unsettled<void>>(scope, path));
  co_await wait.start();
  detail::Received<void> outcome = wait.value();
  if (!outcome.ok() && outcome.error().kind == ApiErrorKind::not_found) co_return false;
  QV_CO_CHECK(settled<void>(scope, std::move(outcome)));
  co_return true;
}

}  // namespace quorvel::remote
