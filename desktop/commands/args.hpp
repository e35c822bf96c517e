#pragma once
// Reading one argument from the page's JSON. A refusal is the reader's description of the mismatch
// ("invalid type: integer `5`, expected a string"); the dispatch puts the key and command before it.
//
// The kinds of the command table read into these types: text std::string, text or null
// std::optional<std::string>, whole number std::uint32_t (or std::optional of it), large whole number
// std::uint64_t, signed whole number std::int64_t, true or false bool, list of texts std::vector<std::string>. A record or enumeration
// reads into the handler's own type, declared with QV_JSON (or a list of them), by the strict reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::commands {

using Refusal = std::string;

// A refusal travels as the error's message.
template <class T>
using ArgResult = quorvel::core::Result<T>;

// "invalid type: {value}, expected {expected}", the value named as the strict reader names it
// ("integer `5`", "string \"a\"", "null", "map", …).
Refusal invalid_type(const nlohmann::ordered_json& value, std::string_view expected);
// "invalid value: {value}, expected {expected}"
Refusal invalid_value(const nlohmann::ordered_json& value, std::string_view expected);

ArgResult<std::string> read_text(const nlohmann::ordered_json& value);
ArgResult<std::uint32_t> read_u32(const nlohmann::ordered_json& value);
ArgResult<std::uint64_t> read_u64(const nlohmann::ordered_json& value);
ArgResult<std::int64_t> read_i64(const nlohmann::ordered_json& value);
ArgResult<bool> read_bool(const nlohmann::ordered_json& value);
ArgResult<std::vector<std::string>> read_texts(const nlohmann::ordered_json& value);

template <class T>
struct ArgReader;  // specialise for a record or enumeration: static ArgResult<T> read(const ordered_json&)

template <>
struct ArgReader<std::string> {
  static ArgResult<std::string> read(const nlohmann::ordered_json& v) { return read_text(v); }
};
template <>
struct ArgReader<std::uint32_t> {
  static ArgResult<std::uint32_t> read(const nlohmann::ordered_json& v) { return read_u32(v); }
};
template <>
struct ArgReader<std::uint64_t> {
  static ArgResult<std::uint64_t> read(const nlohmann::ordered_json& v) { return read_u64(v); }
};
template <>
struct ArgReader<std::int64_t> {
  static ArgResult<std::int64_t> read(const nlohmann::ordered_json& v) { return read_i64(v); }
};
template <>
struct ArgReader<bool> {
  static ArgResult<bool> read(const nlohmann::ordered_json& v) { return read_bool(v); }
};
template <>
struct ArgReader<std::vector<std::string>> {
  static ArgResult<std::vector<std::string>> read(const nlohmann::ordered_json& v) { return read_texts(v); }
};
// A record, enumeration or tagged union declared with QV_JSON reads strictly, with the kernel's reasons.
template <quorvel::core::json::Declared T>
struct ArgReader<T> {
  static ArgResult<T> read(const nlohmann::ordered_json& v) { return quorvel::core::json::read<T>(v); }
};
template <quorvel::core::json::Declared T>
struct ArgReader<std::vector<T>> {
  static ArgResult<std::vector<T>> read(const nlohmann::ordered_json& v) {
    if (!v.is_array()) return quorvel::core::fail(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto one = quorvel::core::json::read<T>(item);
      if (!one) return quorvel::core::fail(std::move(one).error());
      out.push_back(std::move(one).value());
    }
    return out;
  }
};
// Null reads as not given; anything else as the inner type.
template <class T>
struct ArgReader<std::optional<T>> {
  static ArgResult<std::optional<T>> read(const nlohmann::ordered_json& v) {
    if (v.is_null()) return std::optional<T>();
    auto inner = ArgReader<T>::read(v);
    if (!inner) return quorvel::core::fail(std::move(inner).error());
    return std::optional<T>(std::move(inner).value());
  }
};

}  // namespace quorvel::commands
