/*
 * Tests that geometry survives a write and a read, that one window's entry leaves another's alone,
 * and that unusable content reads as no state.
 */
#include "shell/window_state.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel::shell {
namespace {

// The name holds the process id, so test programs running side by side don't share a file. Tests
// within one process do share the path, so each removes the file when it ends.
struct TempFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quorvel-window-state-" + std::to_string(::getpid()) + ".json");
  ~TempFile() { std::filesystem::remove(path); }
  void write(const std::string& text) const { std::ofstream(path) << text; }
};

TEST(WindowState, keeps_size_position_maximised_and_full_screen) {
  TempFile f;
  WindowState s{1000, 700, 40, 50, true, false};
  ASSERT_TRUE(write_window_state(f.path, "main", s));
  EXPECT_EQ(read_window_state(f.path, "main"), s);
  EXPECT_FALSE(read_window_state(f.path, "other"));
}

TEST(WindowState, rewriting_one_window_keeps_the_others) {
  TempFile f;
  f.write(R"({"other": {"width": 10, "height": 20}})");
  ASSERT_TRUE(write_window_state(f.path, "main", {800, 600}));
  auto other = read_window_state(f.path, "other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->width, 10);
}

TEST(WindowState, ignores_what_it_cannot_use) {
  TempFile f;
  // These fail at different depths: the text doesn't parse, the document or entry is no object, a
  // size is zero, or a number is given as a string.
  for (std::string text : {"", "not json", "[]", R"({"main": 3})", R"({"main": {"width": 0, "height": 10}})",
                           R"({"main": {"width": "800", "height": 600}})"}) {
    f.write(text);
    EXPECT_FALSE(read_window_state(f.path, "main")) << text;
  }
  f.write(R"({"main": {"width": 800, "height": 600, "x": 5}})");
  auto half = read_window_state(f.path, "main");
  ASSERT_TRUE(half);
  EXPECT_FALSE(half->x);  // a position needs both coordinates
}

}  // namespace
}  // namespace quorvel::shell
