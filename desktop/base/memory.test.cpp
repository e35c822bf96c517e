#include "base/memory.hpp"

#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/leads.hpp"

namespace quorvel::memory {
namespace {

using core::leads::Lead;

// The resident set, in bytes.
std::size_t resident_bytes() {
  std::size_t pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

// Records as a long server answer reads them: several strings each too long to sit inside the string,
// in a vector grown one record at a time.
std::vector<Lead> records(int count) {
  std::vector<Lead> all;
  for (int i = 0; i < count; ++i) {
    Lead l;
    l.id = "lead-0000000000000000-" + std::to_string(i);
    l.linkedin_url = "https://www.linkedin.com/in/person-" + std::to_string(i);
    l.name = "Person Number " + std::to_string(i) + " of the list";
    l.headline = "Founder · building tools for São Paulo's shops";
    l.tag_ids = {"tag-0000000000000000-" + std::to_string(i % 5)};
    all.push_back(std::move(l));
  }
  return all;
}

// Under AddressSanitizer its own allocator stands in for glibc's, whose bins these tests read.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_GLIBC_MALLOC() GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's"
#else
#define SKIP_WITHOUT_GLIBC_MALLOC() static_cast<void>(0)
#endif

enum class DroppedOn { the_building_thread, another_thread };

struct DropCase {
  int records;
  DroppedOn dropped_on;
};

class GivingBackTest : public ::testing::TestWithParam<DropCase> {
 protected:
  void SetUp() override { fix_thresholds(); }
};

// 100,000 records: their vector is mapped on its own, so only the strings' frees can trim the arena;
// 10,000: the vector comes from the arena too.
TEST_P(GivingBackTest, a_dropped_structure_of_small_blocks_leaves_the_resident_set_as_it_was) {
  SKIP_WITHOUT_GLIBC_MALLOC();
  const auto [count, dropped_on] = GetParam();
  ::malloc_trim(0);
  const std::size_t before = resident_bytes();
  std::size_t built = 0;
  std::vector<Lead> all;
  std::thread([&] {
    all = records(count);
    built = resident_bytes();
    if (dropped_on == DroppedOn::the_building_thread) {
      GivingBack giving_back;
      std::vector<Lead>().swap(all);
    }
  }).join();
  if (dropped_on == DroppedOn::another_thread) {
    GivingBack giving_back;
    std::vector<Lead>().swap(all);
  }
  const std::size_t after = resident_bytes();

  ASSERT_GT(built, before + std::size_t(count) * 100) << "the records took no memory";
  EXPECT_LT(after, before + (built - before) / 10) << "before " << before << ", built " << built;
}

INSTANTIATE_TEST_SUITE_P(Drops, GivingBackTest,
                         ::testing::Values(DropCase{100'000, DroppedOn::another_thread},
                                           DropCase{100'000, DroppedOn::the_building_thread},
                                           DropCase{10'000, DroppedOn::another_thread}),
                         [](const auto& info) {
                           return std::to_string(info.param.records) +
                                  (info.param.dropped_on == DroppedOn::another_thread ? "_on_another_thread"
                                                                                       : "_on_the_building_thread");
                         });

TEST(GivingBack, one_ending_while_another_lives_leaves_the_other_giving_back) {
  SKIP_WITHOUT_GLIBC_MALLOC();
  fix_thresholds();
  ::malloc_trim(0);
  const std::size_t before = resident_bytes();
  std::vector<Lead> all;
  std::size_t built = 0;
  std::thread([&] {
    all = records(100'000);
    built = resident_bytes();
  }).join();
  {
    GivingBack outer;
    { GivingBack inner; }
    std::vector<Lead>().swap(all);  // still inside the outer one
  }
  EXPECT_LT(resident_bytes(), before + (built - before) / 10);
}

// Small blocks are merged as they are freed for the life of the process: none waits in the fast bins
// for the next large request to merge it, before, inside or after a giving back.
TEST(GivingBack, small_blocks_freed_are_never_kept_apart_unmerged) {
  SKIP_WITHOUT_GLIBC_MALLOC();
  fix_thresholds();
  auto fast_bin_bytes_after_freeing_small_blocks = [] {
    std::vector<std::string*> small;
    for (int i = 0; i < 10'000; ++i) small.push_back(new std::string(40, 'x'));
    for (auto* s : small) delete s;
    return ::mallinfo2().fsmblks;
  };
  EXPECT_EQ(fast_bin_bytes_after_freeing_small_blocks(), 0u);
  {
    GivingBack giving_back;
    EXPECT_EQ(fast_bin_bytes_after_freeing_small_blocks(), 0u);
  }
  EXPECT_EQ(fast_bin_bytes_after_freeing_small_blocks(), 0u);
}

// The end of the mapping that holds `at`.
std::uintptr_t mapping_end(const void* at) {
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    char* dash = nullptr;
    const std::uintptr_t begin = std::strtoull(line.c_str(), &dash, 16);
    if (!dash || *dash != '-') continue;
    const std::uintptr_t end = std::strtoull(dash + 1, nullptr, 16);
    if (begin <= address && address < end) return end;
  }
  return 0;
}

// A thread's arena holds the room asked for at once, as address space: the blocks asked for after
// it fit there with no further growth, and none of it is resident until written.
TEST(RoomFor, grows_the_threads_arena_once_as_address_space_the_blocks_after_it_fill) {
  SKIP_WITHOUT_GLIBC_MALLOC();
  fix_thresholds();
  constexpr std::size_t room = std::size_t(8) << 20;
  std::thread([&] {
    std::vector<std::string*> blocks;
    blocks.push_back(new std::string(40, 'a'));  // the thread's arena, taken now
    const auto first = reinterpret_cast<std::uintptr_t>(blocks.front()->data());
    const std::size_t resident_before = resident_bytes();
    room_for(room);
    const std::uintptr_t grown_to = mapping_end(blocks.front()->data());
    EXPECT_GE(grown_to, first + room);
    EXPECT_LT(resident_bytes(), resident_before + (std::size_t(1) << 20));
    // Records' texts filling half of it.
    for (std::size_t i = 0; i < room / 4 / 64; ++i) blocks.push_back(new std::string(40, 'b'));
    EXPECT_EQ(mapping_end(blocks.back()->data()), grown_to);
    EXPECT_EQ(mapping_end(blocks.front()->data()), grown_to);
    for (auto* b : blocks) delete b;
  }).join();
}

}  // namespace
}  // namespace quorvel::memory
