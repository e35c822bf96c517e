#include "commands/args.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

namespace quorvel::commands {

namespace {

using json = nlohmann::ordered_json;

// The shortest form that reads back, with ".0" on whole values.
std::string float_text(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, ec == std::errc() ? end : buf);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  if (auto e = s.find("e+"); e != std::string::npos) s.erase(e + 1, 1);
  return s;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[12];
          std::snprintf(esc, sizeof esc, "\\u{%x}", c);
          out += esc;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string:
      return "string " + quoted(value.get_ref<const std::string&>());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "unknown value";
  }
}

Refusal invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

Refusal invalid_value(const json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

ArgResult<std::string> read_text(const json& value) {
  if (!value.is_string()) return quorvel_core::fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

ArgResult<std::uint32_t> read_u32(const json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<std::uint32_t>::max()) return quorvel_core::fail(invalid_value(value, "u32"));
    return static_cast<std::uint32_t>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0 || n > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
      return quorvel_core::fail(invalid_value(value, "u32"));
    return static_cast<std::uint32_t>(n);
  }
  return quorvel_core::fail(invalid_type(value, "u32"));
}

ArgResult<std::uint64_t> read_u64(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0) return quorvel_core::fail(invalid_value(value, "u64"));
    return static_cast<std::uint64_t>(n);
  }
  return quorvel_core::fail(invalid_type(value, "u64"));
}

ArgResult<bool> read_bool(const json& value) {
  if (!value.is_boolean()) return quorvel_core::fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

ArgResult<std::vector<std::string>> read_texts(const json& value) {
  if (!value.is_array()) return quorvel_core::fail(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto text = read_text(item);
    if (!text) return quorvel_core::fail(std::move(text).error());
    out.push_back(std::move(text).value());
  }
  return out;
}

}  // namespace quorvel::commands
