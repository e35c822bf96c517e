/*
 * Judges whether a grouping of changed files can be accepted, stopping at the first broken rule
 * with a sentence naming it. is_test decides by path alone which files are tests; check uses it
 * twice, to refuse a test that was placed and to excuse one that wasn't. check goes through the
 * groups' layers, then the placed files, then the changed files for any left out, so a layer error
 * is told before a file error.
 */
#include "core/diffs.hpp"

#include <unordered_set>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::diffs {

QV_JSON_DEFINE(File)
QV_JSON_DEFINE(Placed)
QV_JSON_DEFINE(Group)
QV_JSON_DEFINE(Status)
QV_JSON_DEFINE(Diff)
QV_JSON_DEFINE(Diffs)
QV_JSON_DEFINE(Snapshot)
QV_JSON_DEFINE(PullFiles)
QV_JSON_DEFINE(Content)
QV_JSON_DEFINE(Viewed)

bool is_test(std::string_view path) {
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto folders = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
  // `slash` doesn't change in the loop: it only skips paths with no folder, and the break ends the
  // walk. For `api/tests/a.rs` this compares `api`, then `tests`; whole names count, so `latest`
  // is no match.
  while (slash != std::string_view::npos) {
    auto next = folders.find('/');
    auto folder = folders.substr(0, next);
    // The test folders of the common tool chains: JUnit's and pytest's, RSpec's and Jasmine's, Jest's,
    // and the folders snapshot tests write.
    if (folder == "test" || folder == "spec" || folder == "tests" || folder == "__tests__" || folder == "__snapshots__")
      return true;
    if (next == std::string_view::npos) break;
    folders.remove_prefix(next + 1);
  }
  // Test file names: the two suffixes of Jest's and Jasmine's, Go's, pytest's, JUnit's, snapshots.
  return name.find(".test.") != std::string_view::npos || name.find(".spec.") != std::string_view::npos ||
         name.ends_with("_test.go") || (name.starts_with("test_") && name.ends_with(".py")) ||
         name.ends_with("Test.java") || name.ends_with("Tests.java") || name.ends_with(".snap");
}

Result<void> check(const std::vector<Group>& groups, const std::vector<layers::Layer>& layers,
                   const std::vector<std::string>& changed) {
  // The sets hold views into the arguments' strings, which outlive them, so no text is copied.
  std::unordered_set<std::string_view> layer_ids;
  for (const auto& layer : layers) layer_ids.insert(layer.id);
  std::unordered_set<std::string_view> seen_layers;
  bool seen_other = false;
  for (const auto& group : groups) {
    if (group.layer) {
      if (!layer_ids.contains(*group.layer))
        return fail("there is no layer " + *group.layer +
                    ": place files in the diff's layers, by id, or in Other (null)");
      if (!seen_layers.insert(*group.layer).second)
        return fail("the layer " + *group.layer + " has two groups: give each layer one, its files in order");
    } else {
      if (seen_other) return fail("the layer Other has two groups: give each layer one, its files in order");
      seen_other = true;
    }
  }

  std::unordered_set<std::string_view> changed_set(changed.begin(), changed.end());
  std::unordered_set<std::string_view> placed;
  for (const auto& group : groups) {
    for (const auto& file : group.files) {
      if (!changed_set.contains(file.path)) return fail("`" + file.path + "` isn't one of the changed files");
      if (is_test(file.path)) return fail("`" + file.path + "` is a test: tests are set apart, never placed");
      if (!placed.insert(file.path).second) return fail("`" + file.path + "` is placed twice");
      // Length and line breaks are judged on the trimmed text, so blanks alone don't make a why.
      auto why = trim(file.why);
      auto chars = count_chars(why);
      if (chars < 1 || chars > max_why_chars || why.find_first_of("\n\r") != std::string_view::npos)
        return fail("the why of `" + file.path + "` is one line of 1 to " + std::to_string(max_why_chars) +
                    " characters, on why it changed");
    }
  }

  // An answer with no groups at all still passes when every changed file is a test, or none
  // changed.
  for (const auto& path : changed)
    if (!is_test(path) && !placed.contains(path)) return fail("`" + path + "` is placed in no layer");
  return {};
}

}  // namespace quorvel::core::diffs
