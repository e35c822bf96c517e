/*
 * Ranks activity tags, checks new ones and matches names given by a user to the tags of a set.
 * match_names does the matching for activity tags here and for lead and company tags in
 * tagging.cpp, so a change to it affects both.
 */
#include "core/tags.hpp"

#include <algorithm>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::tags {

QV_JSON_DEFINE(Tag)
QV_JSON_DEFINE(Tags)

std::vector<std::string> ranked_ids(const std::vector<Tag>& tags) {
  // Holds pointers into `tags` to sort without copying the records.
  std::vector<const Tag*> ranked;
  for (const auto& tag : tags)
    if (tag.priority) ranked.push_back(&tag);
  // The sort must be stable to keep ties in order: ranks 7, none, 0, 7, 3 for a to e give c, e, a,
  // d.
  std::ranges::stable_sort(ranked, {}, [](const Tag* t) { return *t->priority; });
  std::vector<std::string> ids;
  ids.reserve(ranked.size());
  for (const Tag* t : ranked) ids.push_back(t->id);
  return ids;
}

Result<void> check_name(std::string_view name) {
  auto trimmed = trim(name);
  if (trimmed.empty()) return fail("a tag needs a name");
  // Counts characters, not bytes, after trimming: forty "é" take 80 bytes in UTF-8 and still pass.
  if (count_chars(trimmed) > max_name_chars)
    return fail("a tag's name is at most 40 characters; say more in its description");
  return {};
}

Result<void> check_new(std::string_view name, std::string_view description) {
  QV_CHECK(check_name(name));
  if (trim(description).empty()) return fail("a tag needs a description: what an activity must be about to get it");
  return {};
}

Matched match_names(std::span<const std::string_view> tag_names, std::span<const std::string> names) {
  std::vector<std::string> lowered_tags;
  lowered_tags.reserve(tag_names.size());
  // Lower-cased once up front rather than again for each name.
  for (auto name : tag_names) lowered_tags.push_back(lowered(name));

  Matched matched;
  for (const auto& name : names) {
    // A view into `names`, kept in `unmatched`, so the names must outlive the result.
    std::string_view trimmed = trim(name);
    auto found = std::ranges::find(lowered_tags, lowered(trimmed));
    if (found == lowered_tags.end())
      matched.unmatched.push_back(trimmed);
    else
      matched.found.push_back(static_cast<std::size_t>(found - lowered_tags.begin()));
  }
  return matched;
}

std::string quoted_names(std::span<const std::string_view> names) {
  std::string out;
  for (auto name : names) {
    if (!out.empty()) out += ", ";
    out += "\"" + std::string(name) + "\"";
  }
  return out;
}

Result<std::vector<std::string>> ids_named(std::span<const Tag> tags, std::span<const std::string> names) {
  const auto tag_names = names_of(tags);
  auto matched = match_names(tag_names, names);
  if (matched.unmatched.empty()) return matched.ids_in(tags);
  std::string known = tags.empty() ? "the user has defined no tags" : "the tags are " + quoted_names(tag_names);
  return fail("no tag named " + quoted_names(matched.unmatched) + "; " + known);
}

}  // namespace quorvel::core::tags
