#pragma once
// A record read and written again, for tables of reader cases: the JSON text it writes back, or
// the reader's message when it refuses the input.

#include <string>
#include <string_view>

#include "core/json/codec.hpp"

namespace quorvel::testing {

// From JSON text, as the server's answers come.
template <class T>
std::string reread(std::string_view text) {
  auto read = core::json::read<T>(text);
  return read ? core::json::write_text(*read) : read.error().message;
}

// From an already parsed value, as the page's arguments come.
template <class T>
std::string reread_value(std::string_view text) {
  auto read = core::json::read<T>(core::json::Value::parse(text));
  return read ? core::json::write_text(*read) : read.error().message;
}

}  // namespace quorvel::testing
