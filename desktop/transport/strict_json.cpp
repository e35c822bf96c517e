#include "transport/strict_json.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "core/json/codec.hpp"
#include "core/json/direct_into.hpp"

namespace quorvel::cloud {

std::optional<nlohmann::ordered_json> read_json_strictly(std::string_view text) {
  auto value = quorvel::core::json::parse_strict(text);
  if (!value.ok()) return std::nullopt;
  return std::move(value).value();
}

std::optional<nlohmann::ordered_json> read_answer_strictly(std::string_view text) {
  if (opens_with_byte_order_mark(text)) return std::nullopt;
  auto value = quorvel::core::json::parse_strict(text, answer_nesting_budget - 1);
  if (!value.ok()) return std::nullopt;
  return std::move(value).value();
}

// The sizes prefer_large_pages goes by: a text that long is mapped on its own and keeps its large pages
// for good; a shorter one from 4 MiB has them only while it is received (transport/http.cpp).
const std::size_t ReadOnce::large_text = core::json::detail::large_pages_from;
const std::size_t ReadOnce::large_page = core::json::detail::large_page;

void ReadOnce::passed(std::size_t offset) {
  static const std::uintptr_t small_page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // A text mapped on its own keeps its large pages (transport/http.cpp) and gives them back whole: one
  // given back in small pages would be split first. A shorter one goes back in small pages, splitting
  // those it was received into, so that it is never held much longer than the reader's place.
  const std::uintptr_t page = text_.capacity() >= large_text ? large_page : small_page;
  const auto base = reinterpret_cast<std::uintptr_t>(text_.data());
  // Only whole pages inside the text: the allocator's own words lie around it.
  const std::uintptr_t from = (base + given_back_ + page - 1) / page * page;
  const std::uintptr_t to = (base + std::min(offset, text_.size())) / page * page;
  if (to <= from) return;
  // The pages read as zeros if touched again; the allocator frees the buffer as any other.
  if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) given_back_ = to - base;
}

}  // namespace quorvel::cloud
