#include "core/settings.hpp"

#include <unicode/utf8.h>

#include "core/json/codec.hpp"

namespace quorvel_core::settings {

QV_JSON_DEFINE(ImportanceLevels)
QV_JSON_DEFINE(Model)
QV_JSON_DEFINE(Effort)

namespace {

std::string_view type_of(const Stored& value) {
  switch (value.index()) {
    case 0: return "Null";
    case 1: return "Integer";
    case 2: return "Real";
    case 3: return "Text";
    default: return "Blob";
  }
}

bool valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

template <class E>
Result<E> stored_word(const Stored& value, std::string_view column) {
  auto refused = [&] {
    return fail("Invalid column type " + std::string(type_of(value)) + ", name: " + std::string(column));
  };
  const auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) return refused();
  if (!valid_utf8(*text))
    return fail("Conversion error from type Text, name: " + std::string(column) + ": invalid UTF-8");
  if (auto word = json::from_word<E>(*text)) return *word;
  return refused();
}

}  // namespace

Result<Model> stored_model(const Stored& value, std::string_view column) { return stored_word<Model>(value, column); }

Result<Effort> stored_effort(const Stored& value, std::string_view column) {
  return stored_word<Effort>(value, column);
}

}  // namespace quorvel_core::settings
