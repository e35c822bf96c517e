#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/json/direct_into.hpp"

namespace quorvel::core::json::detail {
namespace {

// The mappings of this process that overlap [begin, end), with their flags as smaps names them.
struct Mapping {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  std::string flags;
  bool has(const std::string& flag) const { return (" " + flags + " ").find(" " + flag + " ") != std::string::npos; }
};

std::vector<Mapping> mappings_over(const void* block, std::size_t size) {
  const auto from = reinterpret_cast<std::uintptr_t>(block);
  const auto to = from + size;
  std::vector<Mapping> found;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::optional<Mapping> current;
  while (std::getline(smaps, line)) {
    if (line.starts_with("VmFlags:")) {
      if (current) {
        current->flags = line.substr(9);
        found.push_back(*current);
      }
      current.reset();
      continue;
    }
    const auto dash = line.find('-');
    const auto space = line.find(' ');
    if (dash == std::string::npos || space == std::string::npos || dash > space) continue;
    char* end = nullptr;
    const std::uintptr_t begin = std::strtoull(line.c_str(), &end, 16);
    if (end != line.c_str() + dash) continue;
    const std::uintptr_t finish = std::strtoull(line.c_str() + dash + 1, nullptr, 16);
    if (begin < to && finish > from) current = Mapping{begin, finish, {}};
  }
  return found;
}

// The whole large pages inside a block.
std::size_t large_pages_inside(const void* block, std::size_t size) {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (at + large_page - 1) & ~(large_page - 1);
  const std::uintptr_t end = (at + size) & ~(large_page - 1);
  return end > begin ? (end - begin) / large_page : 0;
}

std::size_t asked_for_large_pages(const void* block, std::size_t size) {
  std::size_t bytes = 0;
  for (const auto& m : mappings_over(block, size))
    if (m.has("hg")) bytes += m.end - m.begin;
  return bytes;
}

bool large_pages_can_be_asked_for() {
  void* probe = ::mmap(nullptr, 2 * large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  const bool can = probe != MAP_FAILED && ::madvise(probe, 2 * large_page, MADV_HUGEPAGE) == 0;
  if (probe != MAP_FAILED) ::munmap(probe, 2 * large_page);
  return can;
}

// A block of the allocator's arena is asked to be faulted in by large pages only while it is filled:
// its whole large pages, never a byte past it, and once filled the ask is taken back, so that what the
// arena hands out there later is faulted in small pages as the rest of it.
TEST(LargePagesWhileFilled, asks_for_a_blocks_whole_large_pages_until_it_is_filled) {
  if (!large_pages_can_be_asked_for()) GTEST_SKIP() << "this system lends no large pages on request";
  std::string block;
  block.reserve(std::size_t(7) << 20);
  const std::size_t size = block.capacity();
  ASSERT_GE(large_pages_inside(block.data(), size), 2u);
  {
    LargePagesWhileFilled pages;
    pages.filling(block.data(), size, 0);
    EXPECT_EQ(asked_for_large_pages(block.data(), size), large_pages_inside(block.data(), size) * large_page);
    for (const auto& m : mappings_over(block.data(), size)) {
      if (!m.has("hg")) continue;
      EXPECT_GE(m.begin, reinterpret_cast<std::uintptr_t>(block.data()));
      EXPECT_LE(m.end, reinterpret_cast<std::uintptr_t>(block.data()) + size);
    }
    block.append(size, 'x');
    pages.filled();
    EXPECT_EQ(asked_for_large_pages(block.data(), size), 0u);
    pages.filled();  // twice is once
  }
  EXPECT_EQ(block, std::string(size, 'x'));

  // The ask ends with its holder too, and an earlier block's ends when another is filled.
  std::string other;
  other.reserve(std::size_t(5) << 20);
  {
    LargePagesWhileFilled pages;
    pages.filling(block.data(), size, 0);
    pages.filling(other.data(), other.capacity(), 0);
    EXPECT_EQ(asked_for_large_pages(block.data(), size), 0u);
    EXPECT_EQ(asked_for_large_pages(other.data(), other.capacity()),
              large_pages_inside(other.data(), other.capacity()) * large_page);
  }
  EXPECT_EQ(asked_for_large_pages(other.data(), other.capacity()), 0u);
}

// Blocks of the arena of any size and any part already written, from a seeded draw: the ask covers
// the whole large pages of the part still to be written, no more, and is gone once the block is filled.
TEST(LargePagesWhileFilled, asks_for_the_unwritten_parts_whole_large_pages_of_any_block) {
  if (!large_pages_can_be_asked_for()) GTEST_SKIP() << "this system lends no large pages on request";
  std::mt19937_64 draw(132);
  std::uniform_int_distribution<std::size_t> sizes(large_pages_while_filled_from, large_pages_from - 1);
  for (int i = 0; i < 40; ++i) {
    const std::size_t size = sizes(draw);
    const std::size_t used = std::uniform_int_distribution<std::size_t>(0, size)(draw);
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (at + used + large_page - 1) & ~(large_page - 1);
    const std::uintptr_t to = (at + size) & ~(large_page - 1);
    const std::size_t expected = to > from ? to - from : 0;
    LargePagesWhileFilled pages;
    pages.filling(block, size, used);
    EXPECT_EQ(asked_for_large_pages(block, size), expected) << "size " << size << ", used " << used;
    for (const auto& m : mappings_over(block, size))
      if (m.has("hg")) {
        EXPECT_TRUE(m.begin >= from && m.end <= to) << "size " << size << ", used " << used;
      }
    pages.filled();
    EXPECT_EQ(asked_for_large_pages(block, size), 0u) << "size " << size << ", used " << used;
    std::free(block);
  }
}

TEST(LargePagesWhileFilled, leaves_a_short_block_as_it_is_and_a_mapped_one_asked_for_good) {
  if (!large_pages_can_be_asked_for()) GTEST_SKIP() << "this system lends no large pages on request";
  std::string short_block;
  short_block.reserve(large_pages_while_filled_from - 1);
  LargePagesWhileFilled pages;
  pages.filling(short_block.data(), short_block.capacity(), 0);
  EXPECT_EQ(asked_for_large_pages(short_block.data(), short_block.capacity()), 0u);

  const std::size_t size = large_pages_from + 3 * large_page;
  void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  pages.filling(mapped, size, large_page);
  pages.filled();
  // Past the part already written, until the block is unmapped.
  EXPECT_EQ(asked_for_large_pages(mapped, size), (large_pages_inside(mapped, size) - 1) * large_page);
  ::munmap(mapped, size);
}

}  // namespace
}  // namespace quorvel::core::json::detail
