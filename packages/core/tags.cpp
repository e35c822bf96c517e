#include "core/tags.hpp"

#include "core/texts.hpp"

namespace quorvel::core::tags {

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
