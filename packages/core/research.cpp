/*
 * Turns a window into milliseconds, shortens long texts and prunes a profile's details.
 * trim_details hands the JSON to trimmed, which calls itself on list elements and object members,
 * skips keys left_out names, and passes strings through trim and cut. Emptiness travels upward: a
 * list or object that loses all its content is dropped by its parent, and at the top becomes null.
 */
#include "core/research.hpp"

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::research {

QV_JSON_DEFINE(Within)
QV_JSON_DEFINE(ResearchArgs)
QV_JSON_DEFINE(OnPost)
QV_JSON_DEFINE(Written)
QV_JSON_DEFINE(Researched)
QV_JSON_DEFINE(NewResearch)

std::optional<std::int64_t> window_ms(Within within) {
  constexpr std::int64_t day = 86'400'000;
  switch (within) {
    case Within::day: return day;
    case Within::week: return 7 * day;
    case Within::month: return 30 * day;
    case Within::any: return std::nullopt;
  }
  return std::nullopt;
}

std::string cut(std::string_view text) {
  if (count_chars(text) <= MOST_CHARS) return std::string(text);
  // A text of 3,001 characters becomes 3,000 and the ellipsis, 3,001 again; cutting that once more
  // changes nothing.
  return std::string(take_chars(text, MOST_CHARS)) + "…";
}

std::optional<std::string> cut_present(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return cut(std::string_view(*text));
}

namespace {

// Members that name a picture, an id, the query asked or the actor's own status, which tell the
// agent nothing about the person.
bool left_out(std::string_view key) {
  const std::string lower = ascii_lowered(key);
  if (lower == "query" || lower == "status" || lower == "moreprofiles") return true;
  if (lower.ends_with("id")) return true;
  for (std::string_view part : {"picture", "photo", "logo", "image", "urn"})
    if (lower.find(part) != std::string::npos) return true;
  return false;
}

// Returns nothing for a value to be dropped. In {"a": [" ", {"photo": "x"}]} both elements go,
// then the list, then the object.
std::optional<json::Value> trimmed(const json::Value& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) {
    // Trimmed before it is cut, so blanks around the text don't use up the limit.
    const auto text = trim(value.get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    return json::Value(cut(text));
  }
  if (value.is_array()) {
    json::Value out = json::Value::array();
    for (const auto& element : value)
      if (auto kept = trimmed(element)) out.push_back(std::move(*kept));
    if (out.empty()) return std::nullopt;
    return out;
  }
  if (value.is_object()) {
    json::Value out = json::Value::object();
    for (const auto& [key, member] : value.items()) {
      if (left_out(key)) continue;
      if (auto kept = trimmed(member)) out[key] = std::move(*kept);
    }
    if (out.empty()) return std::nullopt;
    return out;
  }
  // Numbers and booleans are kept as they are, 0 and false included.
  return value;
}

}  // namespace

json::Value trim_details(const json::Value& details) {
  auto kept = trimmed(details);
  return kept ? std::move(*kept) : json::Value();
}

}  // namespace quorvel::core::research
