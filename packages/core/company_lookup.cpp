/*
 * Turns one loosely shaped JSON item into typed company details and works out what the run cost.
 * read_details fetches each key through member, passes the value to the converter for its kind and
 * finishes with tidy_text or not_negative, while lookup_of joins the result to the untouched item
 * and the cost. The converters share one convention: a value they can't use gives an empty
 * optional or list, so a bad key costs only its own detail.
 */
#include "core/company_lookup.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::company_lookup {

QV_JSON_DEFINE(CompanyLookup)

namespace {

using Text = std::optional<std::string>;
using Integer = std::optional<std::int64_t>;

// Falls back to one shared null, so calls can be chained without checks between them. The result
// is otherwise a reference into the given value, which must outlive it.
const json::Value& member(const json::Value& value, std::string_view key) {
  static const json::Value none;
  if (!value.is_object()) return none;
  auto it = value.find(key);
  return it == value.end() ? none : *it;
}

// A string as it is, a number as its JSON text.
Text text(const json::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

// The text of a value, or of an object's name, title or text, the first that has one.
Text element_text(const json::Value& value) {
  if (!value.is_object()) return text(value);
  // A blank string counts as found: {"name":" ","title":"AI"} gives " " and the title isn't tried.
  for (std::string_view key : {"name", "title", "text"})
    if (auto found = text(member(value, key))) return found;
  return std::nullopt;
}

// A text, or the text of the object's key.
Text text_or_member(const json::Value& value, std::string_view key) {
  return value.is_object() ? text(member(value, key)) : text(value);
}

std::vector<std::string> list(const json::Value& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& element : value)
    if (auto found = element_text(element)) {
      // The view points into found, so it has to be copied into the list before found goes out of
      // scope.
      std::string_view kept = trim(*found);
      if (!kept.empty()) out.emplace_back(kept);
    }
  return out;
}

// A whole number within 64 bits, or a text of one with an optional sign; fractions never.
Integer integer(const json::Value& value) {
  // The library calls unsigned values integers too, so they are kept out here and get their own
  // bound check below. A fraction matches neither branch and ends as none.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(n);
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view digits = trim(value.get_ref<const std::string&>());
  // std::from_chars takes a minus sign but no plus, so the plus is removed first. Without the
  // second check "+-1" would then read as -1.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The error code catches empty text and overflow; the end pointer catches leftovers, as in
  // "1,200", where parsing stops at the comma after reading 1.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

Integer integer_or_member(const json::Value& value, std::string_view key) {
  return value.is_object() ? integer(member(value, key)) : integer(value);
}

// "51-200" from a start and an end, "10001+" from a start alone.
Text range(const json::Value& value) {
  if (!value.is_object()) return text(value);
  auto start = integer(member(value, "start"));
  if (!start) return std::nullopt;
  auto end = integer(member(value, "end"));
  return end ? std::to_string(*start) + "-" + std::to_string(*end) : std::to_string(*start) + "+";
}

// The location marked as the headquarters, else the first; its parsed text, else its place's parts.
Text headquarters(const json::Value& locations) {
  if (!locations.is_array() || locations.empty()) return std::nullopt;
  auto marked = std::ranges::find_if(locations, [](const json::Value& l) {
    // Only a boolean true marks a location; the string "true" does not.
    const auto& flag = member(l, "headquarter");
    return flag.is_boolean() && flag.get<bool>();
  });
  const json::Value& location = marked != locations.end() ? *marked : locations.front();
  if (!location.is_object()) return std::nullopt;
  const auto& parsed = member(location, "parsed");
  if (parsed.is_object()) {
    const auto& parsed_text = member(parsed, "text");
    // A parsed text settles the matter even when blank: read_details then turns it into null, and
    // the city is not tried.
    if (parsed_text.is_string() || parsed_text.is_number()) return text(parsed_text);
  }
  std::string joined;
  for (std::string_view key : {"city", "geographicArea", "country"}) {
    auto part = text(member(location, key));
    if (!part) continue;
    std::string_view kept = trim(*part);
    if (kept.empty()) continue;
    // The separator goes in only between kept parts, so " Lyon ", a blank area and "FR" give
    // "Lyon, FR".
    if (!joined.empty()) joined += ", ";
    joined += kept;
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

Integer not_negative(Integer n) { return n && *n < 0 ? std::nullopt : n; }

}  // namespace

companies::CompanyDetails read_details(const json::Value& item) {
  companies::CompanyDetails d;
  d.linkedin_id = tidy_text(text(member(item, "id")));
  d.name = tidy_text(text(member(item, "name")));
  d.tagline = tidy_text(text(member(item, "tagline")));
  d.description = tidy_text(text(member(item, "description")));
  d.website = tidy_text(text(member(item, "website")));
  d.logo_url = tidy_text(text_or_member(member(item, "logo"), "url"));
  d.industries = list(member(item, "industries"));
  d.specialities = list(member(item, "specialities"));
  d.employee_count = not_negative(integer(member(item, "employeeCount")));
  d.employee_range = tidy_text(range(member(item, "employeeCountRange")));
  d.follower_count = not_negative(integer(member(item, "followerCount")));
  d.founded_year = not_negative(integer_or_member(member(item, "foundedOn"), "year"));
  d.headquarters = tidy_text(headquarters(member(item, "locations")));
  d.company_type = tidy_text(element_text(member(item, "companyType")));
  d.phone = tidy_text(text_or_member(member(item, "phone"), "number"));
  return d;
}

std::optional<double> cost_of(std::size_t items, std::optional<double> usage_usd) {
  double cost = std::max(0.0, usd_per_item * static_cast<double>(items));
  // A NaN usage loses this comparison and leaves the item price in place, while an infinite one
  // wins it and is turned into none below.
  if (usage_usd) cost = std::max(cost, *usage_usd);
  if (!std::isfinite(cost)) return std::nullopt;
  return cost;
}

// Only the first item is read, but the cost counts all of them: 2 items without a reported usage
// cost 0.008.
CompanyLookup lookup_of(const json::Value& first_item, std::size_t items, std::optional<double> usage_usd) {
  return CompanyLookup{read_details(first_item), first_item, cost_of(items, usage_usd)};
}

}  // namespace quorvel::core::company_lookup
