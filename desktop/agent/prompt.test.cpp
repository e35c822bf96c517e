/*
 * Checks how prompt sections become one text: how they are joined, how a title is set above a
 * body, and where long text is cut. Whole strings are compared, so one blank line too many or a
 * split character fails a test.
 */
#include "agent/prompt.hpp"

#include <gtest/gtest.h>

namespace quorvel::prompt {
namespace {

// A section whose text is rendered just as given; the joining test uses it for a section that is
// empty.
class Text final : public Section {
 public:
  explicit Text(std::string text) : text_(std::move(text)) {}
  std::string render() const override { return text_; }

 private:
  std::string text_;
};

TEST(PromptSections, join_with_one_blank_line_and_nothing_around) {
  Fixed opening("You are the agent.");
  Fixed titled_one("Rules", "- one\n- two");
  Text empty("");
  EXPECT_EQ(join_sections({}), "");
  EXPECT_EQ(join_sections({&opening}), "You are the agent.");
  EXPECT_EQ(join_sections({&opening, &titled_one}), "You are the agent.\n\n# Rules\n\n- one\n- two");
  // An empty section still takes its place between blank lines.
  EXPECT_EQ(join_sections({&opening, &empty, &titled_one}), "You are the agent.\n\n\n\n# Rules\n\n- one\n- two");
}

TEST(PromptSections, drop_one_trailing_line_break_of_a_body_made_from_data) {
  struct Row {
    const char* body;
    const char* rendered;
  };
  // One line break goes at most: a body ending in two keeps the first, and a body that is a single
  // line break renders like an empty one.
  for (auto [body, rendered] : {
           Row{"Be brief.", "# Mine\n\nBe brief."},
           Row{"Be brief.\n", "# Mine\n\nBe brief."},
           Row{"Be brief.\n\n", "# Mine\n\nBe brief.\n"},
           Row{"\n", "# Mine\n\n"},
           Row{"", "# Mine\n\n"},
       }) {
    EXPECT_EQ(titled_data("Mine", body), rendered) << body;
  }
  // A fixed body keeps its line breaks.
  EXPECT_EQ(Fixed("Mine", "Be brief.\n").render(), "# Mine\n\nBe brief.\n");
}

TEST(PromptSections, shorten_counts_characters_not_bytes) {
  auto times = [](std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.append(piece);
    return out;
  };
  struct Row {
    std::string text;
    std::string shortened;
  };
  // The cut comes after 300 characters: 300 "é" are 600 bytes and stay whole, while 200 copies of
  // the two-character piece make 400 characters and keep 150 copies, which is 300.
  for (const auto& [text, shortened] : {
           Row{"", ""},
           Row{times("a", 300), times("a", 300)},
           Row{times("a", 301), times("a", 300) + "…"},
           Row{times("é", 300), times("é", 300)},
           Row{times("é", 301), times("é", 300) + "…"},
           Row{times("a", 299) + "😀", times("a", 299) + "😀"},
           Row{times("a", 299) + "😀😀", times("a", 299) + "😀…"},
           Row{times("日本", 200), times("日本", 150) + "…"},
       }) {
    EXPECT_EQ(shorten(text), shortened) << text.size() << " bytes";
  }
}

}  // namespace
}  // namespace quorvel::prompt
