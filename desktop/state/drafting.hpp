#pragma once
// Placing one item in a list of a strategy being drafted, or taking one out: a place counts from 0,
// and a place past the list's end is refused with a sentence naming the item's kind and the places
// there are.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace quorvel::state::drafting {

// "There is no goal at 3: the draft has 2 (0 to 1)." or "…: the draft has none."
std::string no_place(std::string_view label, std::size_t at, std::size_t length);

// With `at` below the length the item replaces the one there; without `at` it goes at the end.
template <class T>
core::Result<void> set_at(std::vector<T>& list, T item, std::optional<std::size_t> at, std::string_view label) {
  if (!at) {
    list.push_back(std::move(item));
    return {};
  }
  if (*at >= list.size()) return core::fail(no_place(label, *at, list.size()));
  list[*at] = std::move(item);
  return {};
}

template <class T>
core::Result<void> remove_at(std::vector<T>& list, std::size_t at, std::string_view label) {
  if (at >= list.size()) return core::fail(no_place(label, at, list.size()));
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return {};
}

}  // namespace quorvel::state::drafting
