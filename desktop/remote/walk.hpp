#pragma once
// A walk along a list the server hands out a page at a time, each page read from the previous
// page's `next`, and what a use-case keeps of the server's answers: the walk's items and those of
// the requests it fans out after it, counted at what they hold in memory.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/memory.hpp"
#include "core/json/held.hpp"
#include "core/result.hpp"
#include "transport/answer_limit.hpp"

namespace quorvel::remote {

// A walk ends as an answer in an unexpected shape past this many pages (a million items at a hundred
// a page, far past any list a walk reads), or this many empty pages in a row that still name a next
// (a real server names none after an empty page).
inline constexpr std::size_t most_pages = 10'000;
inline constexpr std::size_t most_empty_pages = 16;

// Where the walk reads its next page, and every cursor it was given: a server that hands back one
// it gave before would keep the walk reading for ever, and so would one that hands out fresh
// cursors without end, so both are an answer in an unexpected shape, told as any other answer that
// does not read. What the walk keeps is counted apart (Held, cloud::limits::Kept).
class Walk {
 public:
  // The cursor of the page to read: none for the first.
  const std::optional<std::string>& from() const { return from_; }

  // Takes a page's next and how many items the page held: true when a page follows, false when the
  // list ended, and the failure when the cursor was given before or the walk went past its bounds.
  core::Result<bool> went_on(std::optional<std::string> next, std::size_t items);

 private:
  std::optional<std::string> from_;
  std::unordered_set<std::string> given_;
  std::size_t empty_in_a_row_ = 0;
};

// Below this, what items held is freed as anything else is: giving pages back costs more.
inline constexpr std::size_t much_held = std::size_t(4) << 20;

// Items kept of the server's answers, each counted as it comes among what its use-case keeps at once
// (a cloud::limits::Kept made where the use-case runs), so that the items of pages without end, or
// of requests fanned out after a walk, fail as one answer too large does once they pass what one
// answer may take there. Items that held much are freed with their pages given back to the system,
// whether they were handed on or dropped by a failure: the allocator would keep what they took.
template <class T>
class Held {
 public:
  Held() = default;
  Held(Held&& other) noexcept : items(std::move(other.items)), bytes_(std::exchange(other.bytes_, 0)) {}
  Held& operator=(Held&& other) noexcept {
    if (this != &other) {
      let_go();
      items = std::move(other.items);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { let_go(); }

  // Counts `bytes` more held by the items, here and in `kept`: the sentence of an answer past the
  // limit once the use-case's items together pass it.
  core::Result<void> count(std::size_t bytes, cloud::limits::Kept& kept) {
    bytes_ += bytes;
    if (auto passed = kept.keep(bytes)) return core::fail(std::move(*passed));
    return {};
  }
  // Moves the items in after those held, counted.
  core::Result<void> take(std::vector<T>& more, cloud::limits::Kept& kept) {
    const std::size_t bytes = core::json::held_items(more.data(), more.data() + more.size());
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    more.clear();
    return count(bytes, kept);
  }
  core::Result<void> take(T&& one, cloud::limits::Kept& kept) {
    const std::size_t bytes = sizeof(T) + core::json::held(one);
    items.push_back(std::move(one));
    return count(bytes, kept);
  }
  // What another's items held, now these items' after they were moved here: counted once.
  template <class U>
  void holds_what(Held<U>& other) {
    bytes_ += std::exchange(other.bytes_, 0);
  }
  // The items handed on whole: giving their memory back is the taker's.
  std::vector<T> release() && {
    bytes_ = 0;
    return std::move(items);
  }
  std::size_t bytes() const { return bytes_; }

  std::vector<T> items;

 private:
  template <class U>
  friend class Held;

  void let_go() {
    if (bytes_ < much_held) return;
    bytes_ = 0;
    memory::GivingBack giving_back;
    std::vector<T>().swap(items);
  }

  std::size_t bytes_ = 0;
};

}  // namespace quorvel::remote
