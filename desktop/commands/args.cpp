/*
 * Turns one JSON argument into a C++ value without converting between kinds, so "5" is no number
 * and 1 is no boolean. Each reader checks the kind first and, where the target is narrower than
 * JSON's numbers, the range second. A wrong kind fails as "invalid type" and a number out of range
 * as "invalid value", both worded by the core JSON reasons.
 */
#include "commands/args.hpp"

#include <limits>

#include "core/json/codec.hpp"

namespace quorvel::commands {

using json = nlohmann::ordered_json;
namespace reason = quorvel::core::json::reason;

Refusal invalid_type(const json& value, std::string_view expected) { return reason::invalid_type(value, expected); }

Refusal invalid_value(const json& value, std::string_view expected) { return reason::invalid_value(value, expected); }

ArgResult<std::string> read_text(const json& value) {
  if (!value.is_string()) return quorvel::core::fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// is_number_integer() is also true for unsigned numbers, so the unsigned case has to come first,
// or a huge value would be read through int64_t and turn negative. 4294967296 and -1 are invalid
// values; 5.0 is held as a float and is an invalid type.
ArgResult<std::uint32_t> read_u32(const json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<std::uint32_t>::max()) return quorvel::core::fail(invalid_value(value, "u32"));
    return static_cast<std::uint32_t>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0 || n > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
      return quorvel::core::fail(invalid_value(value, "u32"));
    return static_cast<std::uint32_t>(n);
  }
  return quorvel::core::fail(invalid_type(value, "u32"));
}

ArgResult<std::uint64_t> read_u64(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // Reached by negative numbers and by values built from a signed C++ integer: 7 passes, -1 is
  // refused. The unsigned case needs no range check because it already fits.
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0) return quorvel::core::fail(invalid_value(value, "u64"));
    return static_cast<std::uint64_t>(n);
  }
  return quorvel::core::fail(invalid_type(value, "u64"));
}

// A number with a fraction, or past the signed range (read as unsigned), is refused.
ArgResult<std::int64_t> read_i64(const json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    // Compared as unsigned, before the cast: 9223372036854775808 is one too many and would
    // otherwise wrap to a negative number.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return quorvel::core::fail(invalid_value(value, "i64"));
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return quorvel::core::fail(invalid_type(value, "i64"));
}

ArgResult<bool> read_bool(const json& value) {
  if (!value.is_boolean()) return quorvel::core::fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

// One bad item refuses the whole list with that item's own reason and no index: ["a",5] fails with
// "invalid type: integer `5`, expected a string". An empty list gives an empty vector.
ArgResult<std::vector<std::string>> read_texts(const json& value) {
  if (!value.is_array()) return quorvel::core::fail(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    auto text = read_text(item);
    if (!text) return quorvel::core::fail(std::move(text).error());
    out.push_back(std::move(text).value());
  }
  return out;
}

}  // namespace quorvel::commands
