#pragma once
// The counts a tool call names, brought into range rather than refused, and the byte budget of a
// page of answers: the rules every paged or day-counting tool of the catalogues shares.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// The compact JSON texts of the leading items that fit the budget, added up; the first always fits.
template <class Item>
std::vector<std::string> leading_texts(const std::vector<Item>& items, std::size_t budget = answer_bytes) {
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (const Item& item : items) {
    std::string text = json::write_text(item);
    bytes += text.size();
    if (!texts.empty() && bytes > budget) break;
    texts.push_back(std::move(text));
  }
  return texts;
}

// How many leading items fit the budget.
template <class Item>
std::size_t leading(const std::vector<Item>& items, std::size_t budget = answer_bytes) {
  return leading_texts(items, budget).size();
}

// Cuts the page to its leading items that fit; when any is left out, next names the first of them
// (id_of(item)), so that the following call starts at it. Otherwise next stays as the server gave it.
// Answers the kept items' texts, measured once, for an answer to reuse.
template <class Item, class IdOf>
std::vector<std::string> measured_page(std::vector<Item>& items, std::optional<std::string>& next, IdOf id_of,
                                       std::size_t budget = answer_bytes) {
  auto texts = leading_texts(items, budget);
  if (texts.size() < items.size()) {
    next = id_of(items[texts.size()]);
    items.resize(texts.size());
  }
  return texts;
}

// A cut page's compact text made of its items' texts as they were measured: `empty_page` is the page
// written without its items, whose first empty list is where they go.
std::string page_text(std::string empty_page, const std::vector<std::string>& texts);

// The same, for an answer that writes its items afresh.
template <class Item, class IdOf>
void page(std::vector<Item>& items, std::optional<std::string>& next, IdOf id_of, std::size_t budget = answer_bytes) {
  measured_page(items, next, id_of, budget);
}

}  // namespace fit

}  // namespace quorvel::mcp
