// An answer's text read once: the pages behind the reader go back to the system, and nothing else.

#include "transport/strict_json.hpp"

#include "transport/send.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::cloud {
namespace {

// Whether each whole page inside the text is resident, in order.
std::vector<bool> resident(std::string_view text) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t from = (base + page - 1) / page * page;
  const std::uintptr_t to = (base + text.size()) / page * page;
  std::vector<unsigned char> pages((to - from) / page);
  if (::mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0) return {};
  std::vector<bool> out;
  for (unsigned char p : pages) out.push_back((p & 1) != 0);
  return out;
}

TEST(ReadOnce, gives_back_the_whole_pages_the_reader_has_passed_and_keeps_the_rest) {
  const std::size_t size = std::size_t(8) << 20;
  std::string text(size, 'x');
  text.back() = 'y';
  ReadOnce once(std::move(text));
  const std::string_view view = once.text();
  ASSERT_EQ(view.size(), size);
  const auto all = resident(view);
  ASSERT_FALSE(all.empty());
  ASSERT_EQ(std::count(all.begin(), all.end(), true), std::ptrdiff_t(all.size())) << "filled pages are resident";

  const std::size_t half = size / 2 + 100;
  once.passed(half);
  once.passed(size / 4);  // a place behind one already told changes nothing
  const auto after = resident(view);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(view.data());
  const std::size_t first = ((base + page - 1) / page * page - base);  // offset of the first whole page
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::size_t ends = first + (i + 1) * page;
    EXPECT_EQ(after[i], ends > half) << "page " << i;
  }
  // What lies ahead of the reader reads as it was.
  EXPECT_EQ(view.substr(half), std::string(size - half - 1, 'x') + "y");

  once.passed(size);
  const auto none = resident(view);
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

// A text long enough to be faulted in by large pages gives back whole large pages only: one given back
// a small page at a time would be split into small ones first.
TEST(ReadOnce, a_long_text_gives_back_whole_large_pages) {
  const std::size_t size = ReadOnce::large_text + (std::size_t(3) << 20);
  std::string text(size, 'x');
  ReadOnce once(std::move(text));
  const std::string_view view = once.text();
  const std::size_t passed = std::size_t(9) << 20 | 12345;
  once.passed(passed);
  const auto after = resident(view);
  ASSERT_FALSE(after.empty());
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(view.data());
  const std::uintptr_t first = (base + page - 1) / page * page;
  const std::uintptr_t large = ReadOnce::large_page;
  const std::uintptr_t given_from = (base + large - 1) / large * large;
  const std::uintptr_t given_to = (base + passed) / large * large;
  ASSERT_LT(given_from, given_to);
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::uintptr_t at = first + i * page;
    EXPECT_EQ(after[i], at < given_from || at >= given_to) << "page " << i;
  }
  EXPECT_EQ(view.substr(passed), std::string(size - passed, 'x'));
}

// Only white space may stand before an answer's value; a byte order mark makes it unreadable.
TEST(AnswerReading, takes_white_space_before_the_value_and_refuses_a_byte_order_mark) {
  EXPECT_TRUE(read_answer_strictly(" \t\r\n{\"a\": 1}"));
  for (const std::string text : {"\xEF\xBB\xBF{\"a\": 1}", "\xEF\xBB\xBF []", "\xEF\xBB\xBF"})
    EXPECT_FALSE(read_answer_strictly(text)) << ::testing::PrintToString(text);
  // Elsewhere the reader keeps passing over one, as it always has.
  EXPECT_TRUE(read_json_strictly("\xEF\xBB\xBF{\"a\": 1}"));
  // Whatever an answer is read as.
  auto read = decode<nlohmann::ordered_json>(200, std::string("\xEF\xBB\xBF{}"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), (ApiError{ApiErrorKind::unavailable, "the server answered 200 OK in an unexpected shape"}));
  EXPECT_TRUE(decode<nlohmann::ordered_json>(200, std::string("\n{}")).ok());
}

// An answer's arrays and objects nest up to 127 deep (docs/limits.md).
TEST(AnswerReading, reads_values_nested_127_deep_and_no_deeper) {
  const auto nested = [](std::size_t levels, char open, char close) {
    return std::string(levels, open) + std::string(levels, close);
  };
  EXPECT_TRUE(read_answer_strictly(nested(answer_nesting_budget - 1, '[', ']')));
  EXPECT_FALSE(read_answer_strictly(nested(answer_nesting_budget, '[', ']')));
  std::string objects;
  for (std::size_t i = 0; i < answer_nesting_budget - 1; ++i) objects += "{\"a\":";
  EXPECT_TRUE(read_answer_strictly(objects + "1" + std::string(answer_nesting_budget - 1, '}')));
  EXPECT_FALSE(read_answer_strictly("[" + objects + "1" + std::string(answer_nesting_budget - 1, '}') + "]"));
}

}  // namespace
}  // namespace quorvel::cloud
