// Every input of every fuzz corpus reads, or is refused, as the golden file pins it
// (json_outcomes.hpp says how): a change of the reader beneath must leave each outcome as it was.
//
// QUORVEL_JSON_OUTCOMES_OF=<folder> QUORVEL_JSON_OUTCOMES_TO=<file> writes the outcomes of another
// folder's files (a corpus kept outside the tree) for comparing by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "json_outcomes.hpp"
#include "support/golden.hpp"

namespace quorvel::fuzz {
namespace {

// The outcomes as pinned: JSONTestSuite's cases line by line, every other input by a digest of its
// lines, to keep the file small.
std::string pinned(const std::string& all) {
  std::string out;
  std::string group;
  std::string name;
  auto flush = [&] {
    if (!group.empty()) out += name + " # " + digest(group) + '\n';
    group.clear();
  };
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\n', at) + 1;
    const std::string_view line(all.data() + at, end - at);
    at = end;
    const std::string_view of = line.substr(0, line.find(' '));
    if (of.starts_with("json/")) {
      flush();
      out += line;
      continue;
    }
    if (of != name) flush();
    name = of;
    group += line;
  }
  flush();
  return out;
}

TEST(JsonOutcomes, every_corpus_input_reads_or_is_refused_as_pinned) {
  if (const char* other = std::getenv("QUORVEL_JSON_OUTCOMES_OF")) {
    const char* to = std::getenv("QUORVEL_JSON_OUTCOMES_TO");
    ASSERT_TRUE(to) << "QUORVEL_JSON_OUTCOMES_TO names the file to write";
    std::ofstream(to, std::ios::binary) << outcomes_under(other);
    return;
  }
  const std::string all = outcomes_under(QUORVEL_FUZZ_CORPUS);
  ASSERT_GT(all.size(), 100000u);
  quorvel::testing::expect_golden("tests/fuzz/json_outcomes.golden", pinned(all));
}

}  // namespace
}  // namespace quorvel::fuzz
