#pragma once
// The member names an object being read has given so far, to find a name given twice: a scan of the
// members for each new one would make an object of n members cost n². A few are scanned, as that is
// as quick; past them the names are found by a table of their places, hashed with a key of this
// process's own, so that a sender cannot choose names that all land in one place.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::core::json::detail {

// A keyed hash of a text (SipHash-1-3), its key drawn once a process.
std::uint64_t keyed_hash(std::string_view text);

class NamesSeen {
 public:
  static constexpr std::size_t none = std::size_t(-1);

  // Where `name` stands among the `count` names given so far, name_of(i) giving the i-th; none when
  // it is not among them, and it is then taken as the count-th.
  template <class NameOf>
  std::size_t find_or_add(std::string_view name, std::size_t count, NameOf&& name_of) {
    if (count < scanned) {
      for (std::size_t i = 0; i < count; ++i)
        if (name_of(i) == name) return i;
      return none;
    }
    // The table holds the names up to the one before: a name taken but never added (its reading
    // stopped there) or an object that is not the one indexed makes it anew.
    if (indexed_ != count) rebuild(count, name_of);
    if (2 * (indexed_ + 1) > slots_.size()) rebuild(count, name_of, slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = keyed_hash(name) & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) {
        slots_[at] = static_cast<std::uint32_t>(count + 1);
        ++indexed_;
        return none;
      }
      if (name_of(slot - 1) == name) return slot - 1;
    }
  }

  // For the next object: a large table is let go, as another large object is rare.
  void clear() {
    if (!slots_.empty()) slots_ = {};
    indexed_ = 0;
  }

 private:
  static constexpr std::size_t scanned = 16;

  template <class NameOf>
  void rebuild(std::size_t count, NameOf& name_of, std::size_t size = 0) {
    if (size < 4 * count) {
      size = 64;
      while (size < 4 * count) size *= 2;
    }
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t at = keyed_hash(name_of(i)) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = static_cast<std::uint32_t>(i + 1);
    }
    indexed_ = count;
  }

  std::vector<std::uint32_t> slots_;  // a name's place and 1; 0 for none
  std::size_t indexed_ = 0;
};

}  // namespace quorvel::core::json::detail
