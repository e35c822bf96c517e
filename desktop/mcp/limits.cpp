/*
 * Brings the counts of a tool call into range and joins item texts, already written as JSON, into
 * their page.
 */
#include "mcp/limits.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(UsageArgs)

std::uint32_t page_limit(std::optional<std::uint32_t> limit) {
  return std::clamp<std::uint32_t>(limit.value_or(page_default), 1, page_most);
}

std::uint32_t days_within(std::uint32_t days) { return std::clamp<std::uint32_t>(days, 1, days_most); }

std::string fit::page_text(std::string empty_page, const std::vector<std::string>& texts) {
  std::size_t bytes = 0;
  for (const auto& text : texts) bytes += text.size() + 1;
  std::string items;
  items.reserve(bytes);
  for (const auto& text : texts) {
    if (!items.empty()) items += ',';
    items += text;
  }
  // One past the `[` lies between the brackets: `{"leads":[]}` with items `1` and `2` becomes
  // `{"leads":[1,2]}`.
  empty_page.insert(empty_page.find("[]") + 1, items);
  return empty_page;
}

}  // namespace quorvel::mcp
