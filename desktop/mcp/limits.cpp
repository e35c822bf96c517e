#include "mcp/limits.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(UsageArgs)

std::uint32_t page_limit(std::optional<std::uint32_t> limit) {
  return std::clamp<std::uint32_t>(limit.value_or(page_default), 1, page_most);
}

std::uint32_t days_within(std::uint32_t days) { return std::clamp<std::uint32_t>(days, 1, days_most); }

}  // namespace quorvel::mcp
