/*
 * Feeds whole SKILL.md texts to `read` and `render` and compares fields, bodies and fault
 * sentences exactly. Most tests walk a table of files, so a new case is usually one more row.
 * Faults go through `failure`, which turns a result into plain text; accepted files are asserted
 * as read before their parts are looked at. The last two tests join both directions: what `render`
 * writes must read back with the same values, and saving it again must change nothing.
 */
#include "skills/frontmatter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/texts.hpp"

namespace quorvel::skills {
namespace {

// A file of a name and a description line, with the lines given standing between them and the
// closing line.
std::string file(std::string_view lines) {
  return "---\nname: pdf\ndescription: Reads PDFs.\n" + std::string(lines) + "---\nBody\n";
}

// A file that reads without fault gives "(read)", so a row that expected a fault shows a plain
// mismatch and `error()` is not asked of a result that holds a value.
std::string failure(std::string_view text) {
  auto read = frontmatter::read(text);
  return read ? std::string("(read)") : read.error().message;
}

// Many rows hold more than one fault on purpose, to pin which is told. The row with `pdf_tools`
// has no description either, yet hears about its name; the empty frontmatter lacks both and hears
// about the name.
TEST(SkillFrontmatter, tells_the_first_fault_of_a_file) {
  // One character past the limit of 64. With "A" before it the name is both too long and
  // upper-case, and the length is told first.
  const std::string long_name(65, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"name: pdf\n---\n",
       "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
      {" ---\nname: pdf\n---\n",
       "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
      {"----\nname: pdf\n---\n",
       "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
      {"", "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
      {"---", "SKILL.md's frontmatter never ends: close it with a line of `---`"},
      {"---\n", "SKILL.md's frontmatter never ends: close it with a line of `---`"},
      {"---\nname: pdf\n----\n", "SKILL.md's frontmatter never ends: close it with a line of `---`"},
      {"---\nname: pdf\n ---\n", "SKILL.md's frontmatter never ends: close it with a line of `---`"},
      {"---\n  name: pdf\n---\n", "line 2 of SKILL.md's frontmatter is indented, under no key"},
      {"---\n\n\tname: pdf\n---\n", "line 3 of SKILL.md's frontmatter is indented, under no key"},
      {"---\nname:pdf\n---\n", "line 2 of SKILL.md's frontmatter is no `key: value`: name:pdf"},
      {"---\n# a note\nname: pdf\nmy key: x\n---\n", "line 4 of SKILL.md's frontmatter is no `key: value`: my key: x"},
      {"---\n: x\n---\n", "line 2 of SKILL.md's frontmatter is no `key: value`: : x"},
      {"---\n\"'\": x\n---\n", "line 2 of SKILL.md's frontmatter is no `key: value`: \"'\": x"},
      {"---\nname: pdf\ntags:\n- a\n---\n", "line 4 of SKILL.md's frontmatter is no `key: value`: - a"},
      {"---\nname: pdf\nname: pdf\n---\n", "SKILL.md's frontmatter gives `name` twice"},
      {"---\nx: 1\nname: pdf\n'x': 2\n---\n", "SKILL.md's frontmatter gives `x` twice"},
      // A value is read when its entry is reached: a bad value before a repeated key wins, and after it loses.
      {"---\nx: \"open\nx: 2\n---\n", "SKILL.md's `x`: its quotes never close"},
      {"---\nx: 1\nx: 2\ny: \"open\n---\n", "SKILL.md's frontmatter gives `x` twice"},
      {"---\nname: pdf\ndescription: \"Reads\" PDFs # not a comment of the text\n---\n",
       "SKILL.md's `description`: it goes on after its closing quote:  PDFs # not a comment of the text"},
      {"---\nname: 'pd''f\n---\n", "SKILL.md's `name`: its quotes never close"},
      {"---\ntools: [Read, Bash\n---\n", "SKILL.md's `tools`: a `[…]` list never closes"},
      {"---\ntools: [ # a list\n  Read]\n---\n", "SKILL.md's `tools`: a `[…]` list never closes"},
      {"---\ntools: [\"Read, Bash]\n---\n", "SKILL.md's `tools`: its quotes never close"},
      {"---\ndescription: | Reads\n  PDFs\n---\n", "SKILL.md's `description`: a `|` or `>` block starts on the line after it"},
      {"---\nname: [pdf]\n---\n", "SKILL.md's `name` must be text"},
      {"---\nname:\n  - pdf\n---\n", "SKILL.md's `name` must be text"},
      {"---\nname: {a: b}\n---\n", "SKILL.md's `name` must be text"},
      {"---\nname: pdf\ndescription:\n  Reads PDFs.\n---\n", "SKILL.md's `description` must be text"},
      {"---\nlicense: [MIT]\n---\n", "SKILL.md's `license` must be text"},
      {"---\n---\n", "SKILL.md: give the skill a name"},
      {"---\nname:\ndescription: Reads PDFs.\n---\n", "SKILL.md: give the skill a name"},
      {"---\nname: \"  \"\ndescription: Reads PDFs.\n---\n", "SKILL.md: give the skill a name"},
      {"---\nname: " + long_name + "\n---\n", "SKILL.md: a skill's name is at most 64 characters"},
      {"---\nname: A" + long_name + "\n---\n", "SKILL.md: a skill's name is at most 64 characters"},
      {"---\nname: PDF\n---\n",
       "SKILL.md: a skill's name is lower-case letters, digits and hyphens, like pdf-processing: \"PDF\" is not"},
      {"---\nname: pdf_tools\n---\n",
       "SKILL.md: a skill's name is lower-case letters, digits and hyphens, like pdf-processing: \"pdf_tools\" is not"},
      {"---\nname: -pdf\n---\n", "SKILL.md: a skill's name doesn't start or end with a hyphen"},
      {"---\nname: pdf-\n---\n", "SKILL.md: a skill's name doesn't start or end with a hyphen"},
      {"---\nname: pdf--tools\n---\n", "SKILL.md: a skill's name has no two hyphens in a row"},
      {"---\nname: pdf\n---\n", "SKILL.md: describe what the skill does and when to use it"},
      {"---\nname: pdf\ndescription: # only a comment\n---\n", "SKILL.md: describe what the skill does and when to use it"},
      {"---\nname: pdf\ndescription: " + std::string(1025, 'd') + "\n---\n",
       "SKILL.md: a skill's description is at most 1024 characters"},
      {file("license: " + std::string(201, 'l') + "\n"), "SKILL.md: a skill's license is at most 200 characters"},
      {file("compatibility: " + std::string(501, 'c') + "\n"),
       "SKILL.md: a skill's compatibility note is at most 500 characters"},
  };
  // The file's text is added to a mismatch because the rows share this one line; EXPECT lets the
  // remaining rows run after a failure.
  for (const auto& [text, message] : cases) EXPECT_EQ(failure(text), message) << text;
}

TEST(SkillFrontmatter, counts_lines_and_characters_as_the_file_shows_them) {
  // A byte-order mark and CRLF line ends change nothing, line numbers included.
  EXPECT_EQ(failure("\xEF\xBB\xBF---\r\nname: pdf\r\n\r\n  \r\nbad\r\n---\r\n"),
            "line 5 of SKILL.md's frontmatter is no `key: value`: bad");
  // Only the body's last line ends in CRLF here, so line ends are seen to be evened out in the
  // body even when the frontmatter has plain newlines.
  auto plain = frontmatter::read("---\nname: pdf\ndescription: Reads PDFs.\n---\nBody\r\n");
  auto marked = frontmatter::read("\xEF\xBB\xBF---\r\nname: pdf\r\ndescription: Reads PDFs.\r\n---\r\nBody\r\n");
  ASSERT_TRUE(plain && marked);
  EXPECT_EQ(marked->frontmatter.name, plain->frontmatter.name);
  EXPECT_EQ(marked->body, "Body\n");
  EXPECT_EQ(plain->body, "Body\n");

  // Limits count characters, not bytes: "é" is two bytes and one character.
  std::string e1024, e1025, n64(64, 'a'), l200, c500;
  // This makes 2048 bytes but 1024 characters, so a limit counted in bytes would refuse it.
  for (int i = 0; i < 1024; ++i) e1024 += "é";
  e1025 = e1024 + "é";
  for (int i = 0; i < 200; ++i) l200 += "ü";
  for (int i = 0; i < 500; ++i) c500 += "ß";
  // All four fields stand exactly at their limits in one file: 64, 1024, 200 and 500 characters.
  // Accepting it shows that each limit includes its own number.
  EXPECT_TRUE(frontmatter::read("---\nname: " + n64 + "\ndescription: " + e1024 + "\nlicense: " + l200 +
                                "\ncompatibility: " + c500 + "\n---\n"));
  EXPECT_EQ(failure("---\nname: pdf\ndescription: " + e1025 + "\n---\n"),
            "SKILL.md: a skill's description is at most 1024 characters");
}

// One accepted file and what it must give. `body` has a default because most rows end in the same
// "Body" line; rows about the body itself set it.
struct Read {
  std::string text;
  std::string description;
  std::string body = "Body\n";
};

TEST(SkillFrontmatter, reads_descriptions_written_every_way) {
  const Read cases[] = {
      {file(""), "Reads PDFs."},
      {"---\nname: pdf\ndescription: Use when: the user asks\n---\nBody\n", "Use when: the user asks"},
      {"---  \t\nname: pdf\ndescription: Tabs and spaces close it too.\n--- \t\nBody\n", "Tabs and spaces close it too."},
      {"---\nname: pdf\ndescription: Reads PDFs and\n  forms\n---\nBody\n", "Reads PDFs and forms"},
      {"---\nname: pdf\ndescription: Reads PDFs and\n\n  forms\n---\nBody\n", "Reads PDFs and\nforms"},
      {"---\nname: pdf\ndescription: Reads # a comment\n  PDFs\n  # and a comment line\n---\nBody\n",
       "Reads PDFs"},
      {"---\nname: pdf\ndescription: Reads#PDFs\n---\nBody\n", "Reads#PDFs"},
      {"---\nname: pdf\ndescription: |\n  First line\n    indented\n---\nBody\n", "First line\n  indented"},
      {"---\nname: pdf\ndescription: >\n  First line\n    indented\n---\nBody\n", "First line   indented"},
      {"---\nname: pdf\ndescription: >-2 # folded\n  One\n  two\n\n  three\n---\nBody\n", "One two\nthree"},
      {"---\nname: pdf\ndescription: |+\n\n   Kept\n     close\n---\nBody\n", "Kept\n  close"},
      {"---\nname: pdf\ndescription: \"Reads \\\"PDFs\\\" \\\\ forms\\tand\\nmore\\q\"\n---\nBody\n",
       "Reads \"PDFs\" \\ forms\tand\nmoreq"},
      {"---\nname: pdf\ndescription: \"caf\\u00e9, caf\\u+0e9 and \\uzzzzy\"\n---\nBody\n", "café, café and \xEF\xBF\xBDy"},
      {"---\nname: pdf\ndescription: \"\\ud800x\"\n---\nBody\n", "\xEF\xBF\xBDx"},
      {"---\nname: pdf\ndescription: 'it''s \\n plain'\n---\nBody\n", "it's \\n plain"},
      {"---\nname: pdf\ndescription: \"Reads\n  PDFs\n\n  and forms\" # said once\n---\nBody\n", "Reads PDFs and forms"},
      {"---\nname: \"pdf\"\ndescription: x\n---\nBody\n", "x"},
      {"---\n'name': pdf # the short name\ndescription: x\n---\nBody\n", "x"},
      {"---\nname: pdf\ndescription: x\n---\n\n\n# Heading\n", "x", "# Heading\n"},
      {"---\nname: pdf\ndescription: x\n---\n\n  # Heading\n", "x", "  # Heading\n"},
      {"---\nname: pdf\ndescription: x\n---", "x", ""},
  };
  for (const auto& c : cases) {
    auto read = frontmatter::read(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error().message;
    // Every row names the skill pdf, some with a quoted value, a quoted key or a comment behind
    // it, so this one check covers those spellings too.
    EXPECT_EQ(read->frontmatter.name, "pdf") << c.text;
    EXPECT_EQ(read->frontmatter.description, c.description) << c.text;
    // Empty lines after the closing line are dropped, but the indentation of the first line with
    // text stays, as the "  # Heading" row shows.
    EXPECT_EQ(read->body, c.body) << c.text;
  }
}

// The same form can be a fault or not depending on where it stands: an unclosed quote directly
// after a key fails the file, while the list item `"never closed` under `tags` passes.
TEST(SkillFrontmatter, reads_and_ignores_what_it_does_not_use) {
  auto read = frontmatter::read(file(
      "license:\n"
      "compatibility: '  Python 3 '\n"
      "allowed-tools: [Read, \"Bash(git:*)\", 'Grep', a,,b]  # tools\n"
      "empty: []\n"
      "metadata:\n  author: someone\n  version: 2\n"
      "tags:\n  - area\n  - 'it''s'\n  - \"a\" # a comment\n  - \"never closed\n  # a note\n"
      "other: {a: b}\n"
      "# a comment line\n"
      "Mixed-Case: kept apart\n"));
  ASSERT_TRUE(read) << read.error().message;
  // A key with nothing after it leaves the optional empty instead of holding an empty string.
  EXPECT_FALSE(read->frontmatter.license);
  // Trimming comes after the quotes are taken off, so spaces inside them go as well.
  EXPECT_EQ(read->frontmatter.compatibility, "Python 3");
  EXPECT_EQ(read->frontmatter.description, "Reads PDFs.");
}

TEST(SkillFrontmatter, renders_what_it_reads_back) {
  // Each part is untidy in its own way, so that the trimming in `render` is seen: spaces around
  // the name, a trailing space in the description, a leading newline and trailing spaces in the
  // body.
  SkillMd md{{"  pdf ", "Reads \"PDFs\": forms\nand\ttables \\ more ", "MIT", "Python 3"}, "\n  # Use\n\nRun it.  \n"};
  auto text = frontmatter::render(md);
  // The name stands bare while the other values are double-quoted. The description's newline and
  // tab are written as escapes, which keeps the value on one line. One empty line parts the
  // closing line from the body.
  EXPECT_EQ(text,
            "---\nname: pdf\ndescription: \"Reads \\\"PDFs\\\": forms\\nand\\ttables \\\\ more\"\n"
            "license: \"MIT\"\ncompatibility: \"Python 3\"\n---\n\n# Use\n\nRun it.\n");
  auto back = frontmatter::read(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->frontmatter.name, "pdf");
  EXPECT_EQ(back->frontmatter.description, "Reads \"PDFs\": forms\nand\ttables \\ more");
  EXPECT_EQ(back->frontmatter.license, "MIT");
  EXPECT_EQ(back->frontmatter.compatibility, "Python 3");
  // The empty line that `render` put in is gone again, because `read` drops newlines directly
  // after the closing line; otherwise each save would add one.
  EXPECT_EQ(back->body, "# Use\n\nRun it.\n");

  // A body of nothing but whitespace writes nothing after the closing line, and absent optional
  // parts write no key.
  SkillMd bare{{"pdf", "Reads: \"PDFs\"\n", std::nullopt, std::nullopt}, " \n "};
  EXPECT_EQ(frontmatter::render(bare), "---\nname: pdf\ndescription: \"Reads: \\\"PDFs\\\"\"\n---\n");
  auto bare_back = frontmatter::read(frontmatter::render(bare));
  ASSERT_TRUE(bare_back);
  EXPECT_EQ(bare_back->frontmatter.description, "Reads: \"PDFs\"");
  EXPECT_FALSE(bare_back->frontmatter.license || bare_back->frontmatter.compatibility);
  EXPECT_EQ(bare_back->body, "");
}

// A run of carriage returns goes only when a newline ends it: "One\r\r\n" becomes "One\n". One in
// the middle of a line, or at the end of a file without a newline, stays.
TEST(SkillFrontmatter, a_saved_file_reads_back_the_same_whatever_its_line_ends) {
  // Each file's body, read and saved, reads back as it was and saves again to the same bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"---\r\nname: pdf\r\ndescription: Reads PDFs.\r\n---\r\nOne\r\r\nTwo\r\r\n", "One\nTwo\n"},
      {"---\r\r\nname: pdf\r\r\ndescription: Reads PDFs.\r\r\r\n---\r\r\nOne\r\n\r\r\nTwo", "One\n\nTwo"},
      {"---\nname: pdf\ndescription: Reads PDFs.\n---\nOne\rTwo\r\r\n", "One\rTwo\n"},
      {"---\nname: pdf\ndescription: Reads PDFs.\n---\nOne\r", "One\r"},
  };
  for (const auto& [text, body] : cases) {
    auto read = frontmatter::read(text);
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    EXPECT_EQ(read->body, body) << text;
    auto saved = frontmatter::render(*read);
    auto again = frontmatter::read(saved);
    ASSERT_TRUE(again) << saved << ": " << again.error().message;
    // Saving trims the body and ends it with one newline, so the second reading may differ from
    // the first: "One\n\nTwo" comes back as "One\n\nTwo\n".
    EXPECT_EQ(again->body, std::string(core::trim(body)) + "\n") << text;
    // From the first save on the text is settled, and a second save must give the same bytes.
    EXPECT_EQ(frontmatter::render(*again), saved) << text;
  }
}

}  // namespace
}  // namespace quorvel::skills
