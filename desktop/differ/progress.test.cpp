/*
 * Checks which tool calls count as patch reads, when a Reporter sends a snapshot, and how progress
 * is written as JSON. The Reporter test collects what the sink receives in a vector, so both the
 * number of snapshots and their order can be checked.
 */
#include "differ/progress.hpp"

#include <gtest/gtest.h>

namespace quorvel::differ::progress {
namespace {

using Json = nlohmann::ordered_json;

Json read_block(const std::string& path) {
  return {{"type", "tool_use"}, {"id", "t"}, {"name", "Read"}, {"input", {{"file_path", path}}}};
}

TEST(DifferProgress, names_the_patch_files_each_read_call_opens) {
  Json content = Json::array({
      read_block("/home/a/diffs/d1/patches/0003.diff"),
      read_block("patches/0003.diff"),
      read_block("src/main.rs"),
      {{"type", "tool_use"}, {"name", "Grep"}, {"input", {{"file_path", "patches/0004.diff"}}}},
      {{"type", "tool_use"}, {"name", "read"}, {"input", {{"file_path", "patches/0005.diff"}}}},
      {{"type", "tool_use"}, {"name", "Read"}, {"input", {{"file_path", 7}}}},
      {{"type", "tool_use"}, {"name", "Read"}, {"input", Json::object()}},
      {{"type", "text"}, {"text", "patches/0006.diff"}},
      read_block("x/patches/sub/patches/0001.diff"),
  });
  // Three of the nine blocks count. Another tool, the lower-case "read", a numeric path, a missing
  // path, a text block and a path without "patches/" are passed over. The repeated 0003 stays,
  // since duplicates are dropped only by the Reporter's set, and the last name is cut at the first
  // "patches/", not the second.
  EXPECT_EQ(read_patches(content),
            (std::vector<std::string>{"patches/0003.diff", "patches/0003.diff", "patches/sub/patches/0001.diff"}));
  Json line = {{"type", "assistant"}, {"message", {{"content", content}}}};
  EXPECT_EQ(patches_read_by(line).size(), 3u);
  Json user = {{"type", "user"}, {"message", {{"content", content}}}};
  EXPECT_TRUE(patches_read_by(user).empty());
  EXPECT_TRUE(patches_read_by(Json("not json")).empty());
}

TEST(DifferProgress, counts_each_patch_once_and_sends_a_snapshot_per_change) {
  std::vector<std::optional<Progress>> sent;
  Reporter reporter("d1", 12, [&](std::optional<Progress> p) { sent.push_back(std::move(p)); });
  reporter.set_step("Ordering the files");
  reporter.add_reads({"patches/0000.diff"});
  reporter.add_reads({"patches/0000.diff"});
  reporter.add_reads({});
  reporter.add_reads({"patches/0001.diff", "patches/0002.diff"});
  reporter.add_reads({"patches/0003.diff"});
  reporter.set_step("Ordering the files");
  // Two set_step calls and the three add_reads calls that bring a new name make five; the repeated
  // name and the empty list send nothing.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], (Progress{"d1", "Ordering the files", 0, 12}));
  EXPECT_EQ(sent[1]->read, 1u);
  // One call with two new names sends a single snapshot, so the count goes from 1 to 3.
  EXPECT_EQ(sent[2]->read, 3u);
  EXPECT_EQ(sent[3]->read, 4u);
  EXPECT_EQ(sent[4], sent[3]) << "the same step again sends an equal snapshot";
}

TEST(DifferProgress, the_current_progress_is_written_with_its_keys_in_order_or_null) {
  EXPECT_EQ(written(std::nullopt), nullptr);
  EXPECT_EQ(written(Progress{"d1", "Placing files 2 of 3", 4, 9}).dump(),
            R"({"diff":"d1","step":"Placing files 2 of 3","read":4,"patches":9})");
  Slot slot;
  EXPECT_EQ(current(slot), std::nullopt);
  slot.now = Progress{"d1", "", 0, 1};
  EXPECT_EQ(current(slot)->diff, "d1");
}

}  // namespace
}  // namespace quorvel::differ::progress
