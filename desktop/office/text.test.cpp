/*
 * Builds small Office packages in memory, takes their text out and compares the whole answer, or
 * the whole failure sentence, with the one expected. The builders nest: markup for a body or for
 * rows is wrapped into parts, and the parts are zipped into the bytes that text() opens. Most
 * tests go through text(), so they cover unzipping, XML reading and the rules of each kind
 * together; the last one calls part_list directly to see the resolved paths. The size tests sit
 * exactly on a limit and one step past it.
 */
#include "office/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skills/archive.hpp"

namespace quorvel::office {
namespace {

struct Part {
  std::string name;
  std::string content;
};

// The check on the zip does not stop the test: a failed zip goes on as an empty string, which
// Archive::open refuses as no Office file.
std::string zip_of(const std::vector<Part>& parts) {
  std::vector<skills::UnpackedFile> files;
  for (const auto& p : parts) files.push_back({p.name, p.content});
  auto zipped = skills::zip(files);
  EXPECT_TRUE(zipped.ok());
  return zipped.ok() ? *zipped : std::string();
}

// The answer's text, or its sentence after "! ", so that one comparison shows either.
std::string outcome(const core::Result<std::string>& result) {
  return result.ok() ? result.value() : "! " + result.error().message;
}

// The body goes in as it is, so each case writes its own tags and escapes.
std::string docx(std::string_view body) {
  return zip_of({{"word/document.xml",
                  R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                  R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
                      std::string(body) + "</w:body></w:document>"}});
}

// Names and ids are pasted in unescaped, so a caller writes "R&amp;D" for R&D. Every sheet can
// share one sheetId because sheets are matched by r:id alone.
std::string workbook_xml(const std::vector<std::pair<std::string, std::string>>& sheets) {
  std::string xml = R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  for (const auto& [name, id] : sheets) xml += R"(<sheet name=")" + name + R"(" sheetId="1" r:id=")" + id + R"("/>)";
  return xml + "</sheets></workbook>";
}

// Only Id and Target are read from a relationship, so any Type will do.
std::string relationships_xml(const std::vector<std::pair<std::string, std::string>>& targets) {
  std::string xml = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const auto& [id, target] : targets)
    xml += R"(<Relationship Id=")" + id + R"(" Type="x" Target=")" + target + R"("/>)";
  return xml + "</Relationships>";
}

std::string sheet_xml(std::string_view rows) {
  return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         std::string(rows) + "</sheetData></worksheet>";
}

// A workbook of one sheet named S with these rows, and shared strings when given.
std::string xlsx(std::string_view rows, std::optional<std::string> shared = std::nullopt) {
  // The target is relative to the workbook's folder: "worksheets/sheet1.xml" resolves to
  // xl/worksheets/sheet1.xml. The shared strings part may be missing; cells that point into it are
  // then empty.
  std::vector<Part> parts{{"xl/workbook.xml", workbook_xml({{"S", "rId1"}})},
                          {"xl/_rels/workbook.xml.rels", relationships_xml({{"rId1", "worksheets/sheet1.xml"}})},
                          {"xl/worksheets/sheet1.xml", sheet_xml(rows)}};
  if (shared) parts.push_back({"xl/sharedStrings.xml", "<sst>" + *shared + "</sst>"});
  return zip_of(parts);
}

// An empty paragraph still ends, so the first case has two line feeds: one for the paragraph with
// "a\tb" and one for <w:p/>. A w:tab inside w:tabs defines a stop and writes nothing, while the
// same element in a run writes a tab. Character data in a CDATA section is expected to be left
// out.
TEST(OfficeText, takes_a_word_documents_body) {
  struct Case {
    std::string body, text;
  } cases[] = {
      {"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p><w:p/>", "a\tb\n\n"},
      {R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)", "x\n"},
      {"<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/></w:r></w:p>", "a\nb\n\n"},
      {"<w:p><w:r><w:t>R&amp;D &#233;t&#xE9; x &lt;&gt;&quot;&apos;</w:t></w:r></w:p>", "R&D été x <>\"'\n"},
      // Text outside a text element (a field's code, white space between tags) is no text.
      {"<w:p>\n  <w:r><w:instrText>PAGE</w:instrText><w:t xml:space=\"preserve\"> two  spaces </w:t></w:r></w:p>",
       " two  spaces \n"},
      {"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>", "cell\n"},
      {"<w:p><w:r><w:t><![CDATA[hidden]]>a<!-- note --><?pi x?>b</w:t></w:r></w:p>", "ab\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(text(OfficeKind::Word, docx(c.body))), c.text) << c.body;
}

// The mark is valid UTF-8, so it passes the check in read_part and must not keep the XML from
// being read.
TEST(OfficeText, reads_a_part_after_a_byte_order_mark) {
  auto file = zip_of({{"word/document.xml", "\xEF\xBB\xBF<w:document><w:p><w:t>a</w:t></w:p></w:document>"}});
  EXPECT_EQ(outcome(text(OfficeKind::Word, file)), "a\n");
}

TEST(OfficeText, takes_a_sheets_rows) {
  // Index 1 is split over two runs, which have to be joined into "one". With three strings, index
  // 3 is the first out of range and gives an empty cell.
  const std::string three = "<si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si><si><t>two</t></si>";
  struct Case {
    std::string rows, text;
  } cases[] = {
      {R"(<row r="1"><c r="B1" t="inlineStr"><is><t>x</t></is></c><c r="D1"><v>y</v></c></row>)", "\tx\t\ty\n"},
      {R"(<row><c r="A1"/></row><row><c r="A2"><v>  </v></c></row><row><c r="A3"><v>3</v></c></row>)", "3\n"},
      {R"(<row><c t="b"><v>1</v></c><c t="b"><v> 1 </v></c><c t="b"><v>0</v></c><c t="b"><v>yes</v></c></row>)",
       "TRUE\tTRUE\tFALSE\tFALSE\n"},
      {R"(<row><c t="s"><v>0</v></c><c t="s"><v> +1 </v></c><c t="s"><v>3</v></c><c t="s"><v>2</v></c></row>)",
       "zero\tone\t\ttwo\n"},
      {R"(<row><c t="s"><v>+</v></c><c t="s"><v>-1</v></c><c t="s"><v>1e0</v></c><c t="s"><v>99999999999999999999999</v></c><c><v>end</v></c></row>)",
       "\t\t\t\tend\n"},
      // Cells without a reference take the row's next place; a later cell for a column replaces it.
      {R"(<row><c><v>a</v></c><c><v>b</v></c><c r="A1"><v>c</v></c><c r="E1"/></row>)", "c\tb\n"},
      {R"(<row><c r="b1"><v>lower</v></c><c r="1A"><v>digit</v></c></row>)", "\tlower\tdigit\n"},
      {R"(<row><c><f>1+1</f><v>2</v></c><c t="e"><v>#DIV/0!</v></c><c t="str"><v>s</v></c></row>)", "2\t#DIV/0!\ts\n"},
  };
  // Places come from references: B1 and D1 fill places 1 and 3, so 0 and 2 stay empty and the line
  // is "\tx\t\ty". "1A" has no leading letters and takes the place after b1. A malformed or
  // overflowing index empties its cell but keeps its place, hence four tabs before "end". The
  // empty E1 stretches the row to five places, yet the line stops at the last one with more than
  // tabs.
  for (const auto& c : cases)
    EXPECT_EQ(outcome(text(OfficeKind::Excel, xlsx(c.rows, three))), "Sheet: S\n" + c.text) << c.rows;
}

TEST(OfficeText, removes_a_rows_trailing_tabs_from_the_cells_texts_too) {
  // Tabs are white space: a row of tabs alone is no line; spaces are kept, trailing tabs are not.
  const std::string shared = "<si><t>s\t</t></si><si><t>\t\t</t></si>";
  struct Case {
    std::string rows, text;
  } cases[] = {
      {"<row><c><v>a\t\t</v></c><c><v>\t</v></c><c/></row>", "a\n"},
      {"<row><c><v>a\t</v></c><c><v>b</v></c></row>", "a\t\tb\n"},
      {"<row><c><v>a</v></c><c><v> </v></c><c><v>\t</v></c></row>", "a\t \n"},
      {R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c></row><row><c t="s"><v>1</v></c></row>)", "s\n"},
      {R"(<row><c t="s"><v>0</v></c><c t="s"><v>0</v></c></row>)", "s\t\ts\n"},
  };
  // Only the last cell that holds something other than tabs loses its own trailing tabs. In "a\t"
  // followed by "b" the first tab belongs to the cell and the second separates, so both stay. The
  // same shared string "s\t" is written whole in the first place and as "s" in the last, so the
  // trimming must happen per use and not in the shared list. A space is no tab, so a cell of one
  // space still counts as the line's last.
  for (const auto& c : cases)
    EXPECT_EQ(outcome(text(OfficeKind::Excel, xlsx(c.rows, shared))), "Sheet: S\n" + c.text) << c.rows;
}

TEST(OfficeText, writes_a_row_longer_than_the_cap_as_the_whole_row_would_be) {
  // Past two million places no cell is kept, only whether one of them has text, or more than tabs.
  std::string empties;
  // The heading takes 9 characters, which leaves room for 1,999,992 more, and the row keeps one
  // place beyond that: 1,999,993. With 2,000,002 empty cells first, the cell at the end of each
  // row surely falls past the kept places.
  for (std::size_t i = 0; i < limits::text_chars + 2; ++i) empties += "<c/>";
  const std::string heading = "Sheet: S\n";
  // Tabs pad the text to exactly 2,000,000 characters before the note: after the heading and "a"
  // that is 1,999,990 of them.
  auto cut_after = [&](std::string start) {
    return heading + start + std::string(limits::text_chars - heading.size() - start.size(), '\t') +
           std::string(cut_note);
  };
  struct Case {
    std::string rows, text;
  } cases[] = {
      {"<row>" + empties + "<c><v>x</v></c></row>", cut_after("")},
      {"<row>" + empties + "<c><v> </v></c></row>", heading},
      {"<row><c><v>a</v></c>" + empties + "<c><v>\t</v></c></row>", heading + "a\n"},
      {"<row><c><v>a</v></c>" + empties + "<c><v> </v></c></row>", cut_after("a")},
  };
  // The cases differ in what lies past the kept places. "x" is text and more than tabs, so the row
  // is written and runs into the cap. A space alone is white, so no line appears; after "a" it
  // still carries the line past the cap. A tab adds nothing, so the line ends at "a". Only the
  // last 40 bytes are shown on failure, since each row is about 8 MB of markup.
  for (const auto& c : cases)
    EXPECT_EQ(outcome(text(OfficeKind::Excel, xlsx(c.rows))), c.text) << c.rows.substr(c.rows.size() - 40);
}

TEST(OfficeText, reads_phonetic_runs_out_of_shared_strings) {
  auto file = xlsx(R"(<row><c t="s"><v>0</v></c></row>)",
                   "<si><r><t>東</t></r><rPh sb=\"0\" eb=\"1\"><t>ヒガシ</t></rPh><r><t>京</t></r></si>");
  // The reading sits in a <t> of its own, so only the enclosing rPh tells it from the cell's text;
  // the runs on both sides of it must still join.
  EXPECT_EQ(outcome(text(OfficeKind::Excel, file)), "Sheet: S\n東京\n");
}

TEST(OfficeText, gives_a_reference_past_column_xfd_no_column) {
  // XFD is the last column a sheet has (16384); a reference past it takes the row's next place.
  auto last = text(OfficeKind::Excel, xlsx(R"(<row><c r="XFD1"><v>e</v></c></row>)"));
  // X, F and D are 24, 6 and 4: 24 * 676 + 6 * 26 + 4 = 16,384, so the place is 16,383 and as many
  // tabs come before it.
  EXPECT_EQ(outcome(last), "Sheet: S\n" + std::string(16'383, '\t') + "e\n");
  // XFE comes to 16,385, one too many. The long run of Z is given up at its third letter, at
  // 18,278, long before the sum could overflow.
  auto past = text(OfficeKind::Excel, xlsx(R"(<row><c r="B1"><v>x</v></c><c r="XFE1"><v>y</v></c>)"
                                           R"(<c r="ZZZZZZZZZZZZZZZZZZZZ1"><v>z</v></c></row>)"));
  EXPECT_EQ(outcome(past), "Sheet: S\n\tx\ty\tz\n");
}

TEST(OfficeText, takes_every_sheet_in_the_workbooks_order_without_shared_strings) {
  // The order is the workbook's, not that of the ids or the archive. The targets cover the three
  // ways to write a path: "/" starts at the archive's root, "." and ".." are worked out from xl,
  // and "../other/c.xml" leaves that folder for other/c.xml. A sheet without rows still gets its
  // heading.
  auto file = zip_of({
      {"xl/workbook.xml", workbook_xml({{"A", "rId2"}, {"Gone", "rId9"}, {"B", "rId1"}, {"R&amp;D", "rId3"}})},
      {"xl/_rels/workbook.xml.rels",
       relationships_xml({{"rId1", "/xl/worksheets/b.xml"}, {"rId2", "./worksheets/../worksheets/a.xml"},
                          {"rId3", "../other/c.xml"}})},
      {"xl/worksheets/a.xml", sheet_xml("<row><c><v>1</v></c></row>")},
      {"xl/worksheets/b.xml", sheet_xml("<row><c><v>2</v></c></row>")},
      {"other/c.xml", sheet_xml("")},
  });
  // The sheet without a relationship is left out; a sheet's name stays as the file stores it.
  EXPECT_EQ(outcome(text(OfficeKind::Excel, file)), "Sheet: A\n1\n\nSheet: B\n2\n\nSheet: R&D\n");
}

TEST(OfficeText, takes_slides_in_the_order_of_the_presentation) {
  auto slide = [](std::string_view words) {
    return "<p:sld><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>" + std::string(words) +
           "</a:t></a:r><a:br/><a:r><a:t>more</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
  };
  // Slides are numbered by their place in the list: rId3 comes first, so slide3.xml becomes Slide
  // 1. The notes are in the archive but not in the list, so their words must not appear.
  auto file = zip_of({
      {"ppt/presentation.xml",
       R"(<p:presentation xmlns:r="r"><p:sldIdLst><p:sldId id="256" r:id="rId3"/><p:sldId id="257" r:id="rId1"/>)"
       R"(<p:sldId id="258" r:id="rId2"/></p:sldIdLst></p:presentation>)"},
      {"ppt/_rels/presentation.xml.rels",
       relationships_xml({{"rId1", "slides/slide1.xml"}, {"rId2", "slides/slide2.xml"}, {"rId3", "slides/slide3.xml"}})},
      {"ppt/slides/slide1.xml", slide("second")},
      {"ppt/slides/slide2.xml", slide("third")},
      {"ppt/slides/slide3.xml", slide("first")},
      {"ppt/notesSlides/notesSlide1.xml", slide("notes")},
  });
  // The blank line between slides is the paragraph's own line feed followed by the separator
  // before the next heading.
  EXPECT_EQ(outcome(text(OfficeKind::PowerPoint, file)),
            "Slide 1\nfirst\nmore\n\nSlide 2\nsecond\nmore\n\nSlide 3\nthird\nmore\n");
}

TEST(OfficeText, answers_the_first_failure_and_no_text) {
  // Which failure comes first follows the reading order: shared strings, then relationships, then
  // the main part, then each sheet or slide. That is why a Word file read as PowerPoint is
  // reported without its relationships part, and why broken shared strings win over a good sheet.
  const auto workbook = workbook_xml({{"S", "rId1"}});
  struct Case {
    OfficeKind kind;
    std::string file, sentence;
  } cases[] = {
      {OfficeKind::Word, "plain words, no archive", "it isn't a valid Office file"},
      {OfficeKind::Word, "", "it isn't a valid Office file"},
      {OfficeKind::Word, zip_of({{"Word/Document.xml", "<d/>"}}), "it has no word/document.xml"},
      {OfficeKind::PowerPoint, docx("<w:p/>"), "it has no ppt/_rels/presentation.xml.rels"},
      {OfficeKind::Excel,
       zip_of({{"xl/workbook.xml", workbook},
               {"xl/_rels/workbook.xml.rels", relationships_xml({{"rId1", "worksheets/sheet9.xml"}})}}),
       "it has no xl/worksheets/sheet9.xml"},
      {OfficeKind::Excel,
       zip_of({{"xl/workbook.xml", workbook},
               {"xl/_rels/workbook.xml.rels", relationships_xml({{"rId1", "s.xml"}})},
               {"xl/s.xml", sheet_xml("<row><c><v>1</v></c></row>")},
               {"xl/sharedStrings.xml", "<sst><si><t>x</t></sst>"}}),
       "its XML could not be read: xl/sharedStrings.xml, at byte 17: </sst> does not close <si>"},
      {OfficeKind::Word, zip_of({{"word/document.xml", "<d><p>\xC3(</p></d>"}}),
       "its word/document.xml could not be read: it is not UTF-8 text"},
      {OfficeKind::Word, zip_of({{"word/document.xml", "<d><p>a</p>"}}),
       "its XML could not be read: word/document.xml, at byte 11: <d> is not closed"},
      // A reference that names no character, or an entity no document here declares, is no XML.
      {OfficeKind::Word, zip_of({{"word/document.xml", "<d><t>a&#xD800;b</t></d>"}}),
       "its XML could not be read: word/document.xml, at byte 7: reference to invalid character number"},
      {OfficeKind::Word, zip_of({{"word/document.xml", "<d><t>a&nbsp;b</t></d>"}}),
       "its XML could not be read: word/document.xml, at byte 7: undefined entity"},
  };
  // Byte positions count from zero at the start of the part. In the shared strings, <sst>, <si>,
  // <t>, x and </t> take 5 + 4 + 3 + 1 + 4 = 17 bytes, so the wrong closing tag starts at 17. Part
  // names are matched by case, so Word/Document.xml does not count as word/document.xml. \xC3
  // opens a two-byte character that "(" cannot complete.
  for (const auto& c : cases) EXPECT_EQ(outcome(text(c.kind, c.file)), "! " + c.sentence) << c.sentence;
}

TEST(OfficeText, reads_a_part_of_64_mib_and_refuses_one_byte_more) {
  // Spaces between the tags are no text, so only the size tells the two apart.
  auto document = [](std::size_t bytes) {
    // The tags take 7 bytes, so the part is filled to the exact size with 67,108,857 spaces.
    const std::string open = "<d>", close = "</d>";
    return open + std::string(bytes - open.size() - close.size(), ' ') + close;
  };
  // No paragraph ends in this document, so success is an empty text, which outcome keeps apart
  // from a failure by its "! ".
  EXPECT_EQ(outcome(text(OfficeKind::Word, zip_of({{"word/document.xml", document(limits::part_bytes)}}))), "");
  EXPECT_EQ(outcome(text(OfficeKind::Word, zip_of({{"word/document.xml", document(limits::part_bytes + 1)}}))),
            "! its word/document.xml unpacks to over 64 MB");
}

TEST(OfficeText, cuts_a_text_past_two_million_characters) {
  static_assert(cut_note.size() == 74);
  // Each "é" is two bytes and one character; the paragraph's line feed is the last character.
  auto of_characters = [](std::size_t n) {
    // A count of n means n - 1 letters and the line feed that ends the paragraph.
    std::string words;
    for (std::size_t i = 0; i + 1 < n; ++i) words += "é";
    return docx("<w:p><w:r><w:t>" + words + "</w:t></w:r></w:p>");
  };
  std::string kept;
  for (std::size_t i = 0; i + 1 < limits::text_chars; ++i) kept += "é";
  kept += "\n";
  // A text that fills the cap exactly is whole and gets no note; counting bytes instead of
  // characters would cut it at about half.
  EXPECT_EQ(outcome(text(OfficeKind::Word, of_characters(limits::text_chars))), kept);

  // One character past the cap is held and then dropped. In the text one too long that is the line
  // feed, a single byte; in the one three times as long it is an "é", and both its bytes must go
  // or the result would not be valid UTF-8.
  std::string cut;
  for (std::size_t i = 0; i < limits::text_chars; ++i) cut += "é";
  cut += cut_note;
  EXPECT_EQ(outcome(text(OfficeKind::Word, of_characters(limits::text_chars + 1))), cut);
  // Far past the cap the text is the same: appending stopped one character after it.
  EXPECT_EQ(outcome(text(OfficeKind::Word, of_characters(3 * limits::text_chars))), cut);
}

TEST(OfficePartList, resolves_targets_and_skips_entries_without_a_relationship) {
  auto file = zip_of({
      {"ppt/presentation.xml",
       R"(<p:presentation><p:sldIdLst><p:sldId r:id="a"/><p:sldId id="b"/><p:sldId r:id="b"/><p:sldId r:id="c"/>)"
       R"(<p:sldId r:id="d" name="named"/></p:sldIdLst></p:presentation>)"},
      {"ppt/_rels/presentation.xml.rels",
       R"(<Relationships><Relationship Id="a" Target="slides/s1.xml"/><Relationship Id="b"/>)"
       R"(<Relationship Id="c" Target="../../../../x.xml"></Relationship><Relationship Id="d" Target="/top.xml"/>)"
       R"(<Relationship Id="a" Target="second.xml"/></Relationships>)"},
  });
  // The archive borrows the bytes, so file has to outlive it.
  auto archive = Archive::open(file);
  ASSERT_TRUE(archive.ok());
  auto entries = part_list(*archive, "ppt/presentation.xml", "ppt/_rels/presentation.xml.rels", "sldId");
  ASSERT_TRUE(entries.ok()) << entries.error().message;
  // Two entries are left out: one has only a plain id, the other names a relationship without a
  // target. Id "a" occurs twice and the first target counts. The four ".." of "c" climb past the
  // root and simply stop there, which leaves x.xml.
  EXPECT_EQ(*entries, (std::vector<PartEntry>{{"", "ppt/slides/s1.xml"}, {"", "x.xml"}, {"named", "top.xml"}}));
}

}  // namespace
}  // namespace quorvel::office
