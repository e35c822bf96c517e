#pragma once
// Requests whose answers are read as records: the strict reading of an answer, and the senders that
// log a reading failure after the attempt's own entry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "transport/client.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::cloud {

// An optional of a declared record, which reads the JSON null as none.
template <class T>
constexpr bool is_declared_or_null = false;
template <quorvel::core::json::Declared T>
constexpr bool is_declared_or_null<std::optional<T>> = true;

// How an answer's text becomes T. Declared records go through the records kernel, which reads
// strictly: members in any order, a member given twice or missing refused, unknown ones passed over
// unless the record is closed, a record also as the array of its members' values; an optional record
// takes the JSON null as none. A raw JSON value is read strictly too. Specialise for anything that
// reads itself another way.
template <class T>
struct Reader {
  static std::optional<T> read(std::string_view text) {
    if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
      return read_answer_strictly(text);
    } else if constexpr (quorvel::core::json::Declared<T>) {
      auto json = read_answer_strictly(text);
      if (!json) return std::nullopt;
      auto value = quorvel::core::json::read<T>(*json);
      if (!value.ok()) return std::nullopt;
      return std::move(value).value();
    } else if constexpr (is_declared_or_null<T>) {
      // The JSON null is none; anything else reads strictly as the record.
      auto json = read_answer_strictly(text);
      if (!json) return std::nullopt;
      if (json->is_null()) return std::optional<T>(std::in_place);
      auto value = quorvel::core::json::read<typename T::value_type>(*json);
      if (!value.ok()) return std::nullopt;
      return std::optional<T>(std::in_place, std::move(value).value());
    } else {
      auto json = read_answer_strictly(text);
      if (!json) return std::nullopt;
      try {
        return json->template get<T>();
      } catch (const nlohmann::json::exception&) {
        return std::nullopt;
      }
    }
  }
};

// A reader that takes the answer's text for its own (read_owned), to drop it as it reads.
template <class T>
concept OwnsText = requires(const Reader<T>& reader, std::string text) { reader.read_owned(std::move(text)); };

// The text is taken: the answer is read once, by the reader given when the call made one of its own.
template <class T>
quorvel::core::Result<T, ApiError> decode(unsigned status, std::string&& text, const Reader<T>& reader = {}) {
  std::optional<T> value;
  if (!opens_with_byte_order_mark(text)) {
    if constexpr (OwnsText<T>)
      value = reader.read_owned(std::move(text));
    else
      value = reader.read(text);
  }
  if (value) return std::move(*value);
  return quorvel::core::fail(ApiError{ApiErrorKind::unavailable, sentences::unexpected_shape(status)});
}

// Whether an answer of an unexpected shape gets an api-failed entry of its own, after the attempt's.
enum class ShapeLog : std::uint8_t { logged, quiet };

// An answer as it came, with what the entry of a failed reading says.
struct Sent {
  Answer answer;
  Method method;
  std::string path;
  Clock::time_point start;
};

// Sends a call whose answer is to be read; the reading is read_sent's. One body for every type an
// answer is read as.
awaitable<quorvel::core::Result<Sent, ApiError>> send_for_reading(Client& client, Call call);

template <class T>
quorvel::core::Result<T, ApiError> read_sent(Client& client, Sent&& sent, ShapeLog shape_log,
                                             const Reader<T>& reader = {}) {
  auto value = decode<T>(sent.answer.status, std::move(sent.answer.text), reader);
  if (!value.ok() && shape_log == ShapeLog::logged) log_failed(client, sent.method, sent.path, sent.start, value.error());
  return value;
}

template <class T>
awaitable<quorvel::core::Result<T, ApiError>> send(Client& client, Call call, ShapeLog shape_log = ShapeLog::logged) {
  QV_CO_TRY(Sent sent, co_await send_for_reading(client, std::move(call)));
  co_return read_sent<T>(client, std::move(sent), shape_log);
}

// Which answers carry nothing to read: a 204 only, or any 2xx with an empty body.
enum class Nothing : std::uint8_t { no_content, empty };

// As read_sent<T>, but an answer that carries nothing (a 204, unless told otherwise) answers nothing
// and is not read.
template <class T>
quorvel::core::Result<std::optional<T>, ApiError> read_sent_or_none(Client& client, Sent&& sent, ShapeLog shape_log,
                                                                    Nothing nothing) {
  const auto& answer = sent.answer;
  const bool empty_2xx = answer.status >= 200 && answer.status <= 299 && answer.text.empty();
  if (answer.status == 204 || (nothing == Nothing::empty && empty_2xx)) return std::optional<T>();
  auto value = decode<T>(answer.status, std::move(sent.answer.text));
  if (!value.ok()) {
    if (shape_log == ShapeLog::logged) log_failed(client, sent.method, sent.path, sent.start, value.error());
    return quorvel::core::fail(std::move(value).error());
  }
  return std::optional<T>(std::move(value).value());
}

template <class T>
awaitable<quorvel::core::Result<std::optional<T>, ApiError>> send_or_none(Client& client, Call call,
                                                                          ShapeLog shape_log = ShapeLog::logged,
                                                                          Nothing nothing = Nothing::no_content) {
  QV_CO_TRY(Sent sent, co_await send_for_reading(client, std::move(call)));
  co_return read_sent_or_none<T>(client, std::move(sent), shape_log, nothing);
}

// A call whose answer carries nothing: any 2xx is done, its body dropped.
awaitable<quorvel::core::Result<void, ApiError>> send_no_content(Client& client, Call call);

// An upload's outcome logged and read, whatever carried its body.
template <class T>
quorvel::core::Result<T, ApiError> uploaded(Client& client, Method method, const std::string& path,
                                            Clock::time_point start, Outcome outcome) {
  log_answered(client, method, path, start, outcome);
  QV_TRY(Answer answer, std::move(outcome));
  auto value = decode<T>(answer.status, std::move(answer.text));
  if (!value.ok()) log_failed(client, method, path, start, value.error());
  return value;
}

template <class T>
awaitable<quorvel::core::Result<T, ApiError>> upload(Client& client, Method method, std::string path,
                                                     std::optional<std::string> token, std::string content_type,
                                                     std::string bytes, Progress progress = {}) {
  auto start = Clock::now();
  Outcome outcome = co_await client.send_bytes(method, path, std::move(token), std::move(content_type),
                                               std::move(bytes), std::move(progress));
  co_return uploaded<T>(client, method, path, start, std::move(outcome));
}

}  // namespace quorvel::cloud
