/*
 * Pins the prompt texts and the division into passes. The full wording is compared with a golden
 * file, so any change of text shows up there, while smaller tests check line width, the index line
 * and patch names. The pass tests compare sizes on generated paths and then the flattened paths,
 * as sizes alone would not show a changed order.
 */
#include "differ/prompt.hpp"

#include <gtest/gtest.h>

#include "support/golden.hpp"

namespace quorvel::differ::prompt {
namespace {

using core::github::Repository;
using core::layers::Layer;

// Only the context varies between tests: absent, empty, or text ending in a line break.
Repository repository(std::optional<std::string> context) {
  return {"r1", "veskand", "api", "The organisation's API server.", std::move(context), 0, 0};
}

const std::vector<Layer> two_layers{{"l-schema", "Schema", "The SQL migrations, under `api/migrations/`."},
                                    {"l-ui", "UI", "The page's views.\n\nAnything under `web/`."}};

// Covers the three shapes of an index line: a plain file, a renamed one with its previous path,
// and one without a patch.
const std::vector<Listed> entries{
    {"api/migrations/0042_diffs.sql", "added", std::nullopt, "patches/0000.diff", 40, 0},
    {"web/src/diff.tsx", "renamed", "web/src/old_diff.tsx", "patches/0007.diff", 3, 2},
    {"web/logo.png", "modified", std::nullopt, std::nullopt, 0, 0},
};

TEST(DifferPrompt, the_system_prompt_and_each_question_read_as_pinned) {
  // Each question is rendered with a different edge case, so one golden file covers a context with
  // its own line break, an empty one, none at all, missing layers and an empty index.
  std::string text = "=== system prompt\n" + system_prompt() +
                     "\n=== whole question, a context ending with a line break\n" +
                     whole_question(repository("Rust, on Postgres.\n"), two_layers, entries) +
                     "\n=== placing question, no layers, an empty context\n" +
                     placing_question(repository(""), {}, entries) +
                     "\n=== ordering question of a layer\n" + ordering_question(repository(std::nullopt), entries, "UI") +
                     "\n=== ordering question of Other, an empty index\n" +
                     ordering_question(repository(std::nullopt), {}, std::nullopt) + "\n=== follow-up\n" +
                     follow_up("`web/logo.png` is placed in no layer") + "\n";
  testing::expect_golden("desktop/golden/differ.prompts.md", text);
}

// Characters, not bytes: a code point is every byte that does not continue one.
std::size_t characters(std::string_view line) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have 10 as their top two bits, which the mask isolates. The middle
  // dot, bytes C2 B7, therefore counts once.
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(DifferPrompt, the_system_prompt_wraps_under_90_characters_a_line) {
  const std::string text = system_prompt();
  std::size_t start = 0;
  // The comparison includes the end of the text, so the empty line after a final line break is
  // checked too; the break below ends the loop at the last line.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    auto line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LT(characters(line), 90u) << line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

TEST(DifferPrompt, the_index_line_uses_the_middle_dot_and_the_minus_sign) {
  auto question = whole_question(repository(std::nullopt), {}, {entries[1]});
  // The literal is split after \x92 because a hex escape takes in every hex digit that follows,
  // and the 2 of the deletions would become part of it.
  EXPECT_NE(question.find("- web/src/diff.tsx \xC2\xB7 renamed from web/src/old_diff.tsx \xC2\xB7 +3 \xE2\x88\x92"
                          "2 \xC2\xB7 patches/0007.diff"),
            std::string::npos);
  EXPECT_NE(question.find("# Its layers, from its base to its top\n\n(It has none: place every file in Other.)"),
            std::string::npos);
  EXPECT_NE(question.find("# The repository\n\nveskand/api: The organisation's API server.\n\n"
                          "(Nothing more is said of it.)\n\n#"),
            std::string::npos);
}

TEST(DifferPrompt, names_each_patch_file_by_its_place_with_at_least_four_digits) {
  const std::vector<std::pair<std::size_t, std::string>> cases{
      {0, "patches/0000.diff"}, {7, "patches/0007.diff"}, {1000, "patches/1000.diff"}, {10000, "patches/10000.diff"}};
  for (const auto& [position, name] : cases) EXPECT_EQ(patch_name(position), name);
}

// `folder` brings its own slash, so "" makes top-level files: files_in("a/", 2) gives "a/f0" and
// "a/f1".
std::vector<std::string> files_in(const std::string& folder, std::size_t n, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < from + n; ++i) out.push_back(folder + "f" + std::to_string(i));
  return out;
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<std::size_t> sizes(const std::vector<std::vector<std::string>>& passes) {
  std::vector<std::size_t> out;
  for (const auto& pass : passes) out.push_back(pass.size());
  return out;
}

TEST(DifferPasses, keep_folders_together_and_cut_only_a_run_longer_than_the_limit) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::size_t limit;
    std::vector<std::size_t> sizes;
  };
  // The sizes follow from the limit. 200 and 150 stay apart because 350 exceeds 300, three runs of
  // 100 fill one pass exactly, and the two src folders stay apart because they are different runs
  // and 4 files exceed the limit of 3.
  const std::vector<Case> cases{
      {"nothing", {}, 300, {}},
      {"151 in one folder", files_in("a/", 151), 300, {151}},
      {"301 in one folder, the next folder joining the last piece",
       concat({files_in("a/", 301), files_in("b/", 5)}), 300, {300, 6}},
      {"a run is not split to fill a pass", concat({files_in("a/", 200), files_in("b/", 150)}), 300, {200, 150}},
      {"runs packed up to the limit", concat({files_in("a/", 100), files_in("b/", 100), files_in("c/", 100)}), 300,
       {300}},
      {"a long run after a short pass starts afresh", concat({files_in("a/", 10), files_in("b/", 400)}), 300,
       {10, 300, 100}},
      {"top-level files form one run", concat({files_in("", 3), files_in("x/", 2)}), 3, {3, 2}},
      {"same last folder name, other parents", concat({files_in("a/src/", 2), files_in("b/src/", 2)}), 3, {2, 2}},
  };
  for (const auto& c : cases) {
    auto made = passes(c.paths, c.limit);
    EXPECT_EQ(sizes(made), c.sizes) << c.name;
    std::vector<std::string> flat;
    for (const auto& pass : made) flat.insert(flat.end(), pass.begin(), pass.end());
    EXPECT_EQ(flat, c.paths) << c.name << ": the order is kept";
  }
}

TEST(DifferPasses, ordering_passes_walk_the_layers_then_other_and_skip_empty_layers) {
  std::vector<Layer> layers{{"base", "Base", "b"}, {"empty", "Empty", "e"}, {"top", "Top", "t"}};
  std::vector<Placement> placed;
  // The placements are listed against the layer order, with top first and base last, so the
  // expected result can only come from walking `layers`.
  for (const auto& path : files_in("big/", 200)) placed.emplace_back(path, "top");
  placed.emplace_back("x/other", std::nullopt);
  placed.emplace_back("x/base", "base");
  auto made = ordering_passes(layers, placed);
  // Base gives one pass, the empty layer none, top's 200 files two passes of 150 and 50, and Other
  // the last. The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0], (Pass{{"x/base"}, "base"}));
  EXPECT_EQ(made[1].layer, "top");
  EXPECT_EQ(made[1].paths.size(), 150u);
  EXPECT_EQ(made[2].layer, "top");
  EXPECT_EQ(made[2].paths.size(), 50u);
  EXPECT_EQ(made[3], (Pass{{"x/other"}, std::nullopt}));
}

}  // namespace
}  // namespace quorvel::differ::prompt
