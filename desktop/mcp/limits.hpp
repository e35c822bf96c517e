#pragma once
// The counts a tool call names, brought into range rather than refused, and the byte budget of a
// page of answers: the rules every paged or day-counting tool of the catalogues shares.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

// A page holds 50 items when the call names no limit; 0 reads as 1, more than 100 as 100.
inline constexpr std::uint32_t page_default = 50;
inline constexpr std::uint32_t page_most = 100;
std::uint32_t page_limit(std::optional<std::uint32_t> limit);

// A report covers at least today and at most a year of local days: 0 reads as 1, more than 365 as 365.
inline constexpr std::uint32_t days_most = 365;
std::uint32_t days_within(std::uint32_t days);

// The argument of the tools that report over the last days.
struct UsageArgs {
  std::uint32_t days = 0;
  static constexpr auto describe() {
    return json::record<UsageArgs>(
               "", json::field<&UsageArgs::days>("days",
                                                 "How many days back, today included: 30 for the last month. At most 365."))
        .closed();
  }
};
QV_JSON(UsageArgs);

namespace fit {

// The bytes of compact JSON one answer's page of items may carry, so that a page of long items
// stays readable for the assistant.
inline constexpr std::size_t answer_bytes = 40000;

// How many leading items fit the budget, their compact JSON texts added up; the first always does.
template <class Item>
std::size_t leading(const std::vector<Item>& items, std::size_t budget = answer_bytes) {
  std::size_t kept = 0;
  std::size_t bytes = 0;
  for (const Item& item : items) {
    bytes += json::write_text(item).size();
    if (kept > 0 && bytes > budget) break;
    ++kept;
  }
  return kept;
}

// Cuts the page to its leading items that fit; when any is left out, next names the first of them
// (id_of(item)), so that the following call starts at it. Otherwise next stays as the server gave it.
template <class Item, class IdOf>
void page(std::vector<Item>& items, std::optional<std::string>& next, IdOf id_of, std::size_t budget = answer_bytes) {
  std::size_t kept = leading(items, budget);
  if (kept == items.size()) return;
  next = id_of(items[kept]);
  items.resize(kept);
}

}  // namespace fit

}  // namespace quorvel::mcp
