#include "core/tags.hpp"

#include <algorithm>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::tags {

QV_JSON_DEFINE(Tag)
QV_JSON_DEFINE(Tags)

std::vector<std::string> ranked_ids(const std::vector<Tag>& tags) {
  std::vector<const Tag*> ranked;
  for (const auto& tag : tags)
    if (tag.priority) ranked.push_back(&tag);
  std::ranges::stable_sort(ranked, {}, [](const Tag* t) { return *t->priority; });
  std::vector<std::string> ids;
  ids.reserve(ranked.size());
  for (const Tag* t : ranked) ids.push_back(t->id);
  return ids;
}

Result<void> check_name(std::string_view name) {
  auto trimmed = trim(name);
  if (trimmed.empty()) return fail("a tag needs a name");
  if (count_chars(trimmed) > max_name_chars)
    return fail("a tag's name is at most 40 characters; say more in its description");
  return {};
}

Result<void> check_new(std::string_view name, std::string_view description) {
  QV_CHECK(check_name(name));
  if (trim(description).empty()) return fail("a tag needs a description: what an activity must be about to get it");
  return {};
}

}  // namespace quorvel::core::tags
