/*
 * Defines the JSON support of the settings types and turns stored column values into a Model or an
 * Effort. Both public functions go through one template, which takes text alone, checks its
 * encoding and then looks the word up with json::from_word. A failure comes back in the Result and
 * names the column.
 */
#include "core/settings.hpp"

#include "core/json/codec.hpp"
#include "text/utf8.hpp"

namespace quorvel::core::settings {

QV_JSON_DEFINE(ImportanceLevels)
QV_JSON_DEFINE(Model)
QV_JSON_DEFINE(Effort)
QV_JSON_DEFINE(Hints)
QV_JSON_DEFINE(Hint)
QV_JSON_DEFINE(Token)
QV_JSON_DEFINE(OrgSettings)
QV_JSON_DEFINE(PaceNow)
QV_JSON_DEFINE(MemberSettings)

namespace {

// Goes by the position in the variant, so the cases must follow the order in which Stored lists
// its types.
std::string_view type_of(const Stored& value) {
  switch (value.index()) {
    case 0: return "Null";
    case 1: return "Integer";
    case 2: return "Real";
    case 3: return "Text";
    default: return "Blob";
  }
}

template <class E>
Result<E> stored_word(const Stored& value, std::string_view column) {
  // An Integer in a column named "model" gives "Invalid column type Integer, name: model"; valid
  // text that is no known word gives the same message with Text.
  auto refused = [&] {
    return fail("Invalid column type " + std::string(type_of(value)) + ", name: " + std::string(column));
  };
  const auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) return refused();
  if (!utf8::is_valid(*text))
    return fail("Conversion error from type Text, name: " + std::string(column) + ": invalid UTF-8");
  if (auto word = json::from_word<E>(*text)) return *word;
  return refused();
}

}  // namespace

Result<Model> stored_model(const Stored& value, std::string_view column) { return stored_word<Model>(value, column); }

Result<Effort> stored_effort(const Stored& value, std::string_view column) {
  return stored_word<Effort>(value, column);
}

}  // namespace quorvel::core::settings
