/*
 * Tests the file rules in two halves. The DecodeFiles and OfficeKindOfName tests work on values in
 * memory, while the KeepForAgent tests write under a temporary home and read the result back from
 * disk. Most sentences are compared word for word, so a changed wording in files.cpp must be
 * changed here too. Workbooks are built as real zip archives, so that the text twins come from the
 * same reader the program uses.
 */
#include "uploads/files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/base64.hpp"
#include "skills/archive.hpp"
#include "support/temp_home.hpp"

namespace quorvel::uploads {
namespace {

namespace fs = std::filesystem;
using quorvel::core::Result;

FileToSend file(std::string name, std::string data) { return {std::move(name), "text/plain", std::move(data)}; }
FileToSend file_of_bytes(std::string name, std::size_t size) {
  return file(std::move(name), core::base64::encode(std::string(size, 'x')));
}

// Opened in binary so that the bytes come back unchanged. A missing file reads as an empty string,
// so comparing with non-empty text also shows that the file exists.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string zip_of(const std::vector<skills::UnpackedFile>& parts) {
  auto zipped = skills::zip(parts);
  // EXPECT and not ASSERT, because ASSERT returns without a value and can't stand in a function
  // that returns a string.
  EXPECT_TRUE(zipped.ok());
  return zipped.ok() ? *zipped : std::string();
}

// A workbook of one sheet, "Q3", whose one row holds its one cell.
std::string xlsx(std::string_view cell) {
  // The workbook names its sheet by rId1, the relationships lead from rId1 to the sheet's own
  // part, and the cell holds its text inline, so no table of shared strings is needed. The cell
  // text goes in unescaped and must hold no markup.
  return zip_of({{"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="Q3" r:id="rId1"/></sheets></workbook>)"},
                 {"xl/_rels/workbook.xml.rels",
                  R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
                 {"xl/worksheets/sheet1.xml",
                  R"(<worksheet><sheetData><row><c r="A1" t="inlineStr"><is><t>)" + std::string(cell) +
                      "</t></is></c></row></sheetData></worksheet>"}});
}

TEST(DecodeFiles, checks_each_file_in_order_and_stops_at_the_first_refused) {
  struct Row {
    const char* what;
    std::vector<FileToSend> files;
    const char* sentence;  // nullptr when accepted
  };
  const std::vector<FileToSend> ten(10, file("a.txt", "YQ=="));
  std::vector<FileToSend> eleven = ten;
  // This last file would fail for its name and its data too; the count is answered first because
  // it is checked before any file is looked at.
  eleven.push_back(file("", ""));
  // "YR==" fails although it is padded: R is 17, or 010001, and only its first two bits belong to
  // the byte, so the last four, 0001, are left over and not zero. In "YQ==" Q is 16, or 010000,
  // and they are zero. The two size rows stand on each side of max_file_bytes, 10,485,760 being
  // the last size accepted.
  const Row rows[] = {
      {"ten files", ten, nullptr},
      {"eleven files, whatever they hold", eleven, "a message carries at most 10 files"},
      {"spaces around a name", {file(" \u00a0report.pdf \t", "YQ==")}, nullptr},
      {"a folder in the name", {file("a/b.txt", "YQ==")}, "file 1, a/b.txt, names a folder or nothing"},
      {"a backslash", {file("a\\b.txt", "YQ==")}, "file 1, a\\b.txt, names a folder or nothing"},
      {"dot dot, trimmed", {file("ok.txt", "YQ=="), file(" .. ", "YQ==")}, "file 2, .., names a folder or nothing"},
      {"a dot", {file(".", "YQ==")}, "file 1, ., names a folder or nothing"},
      {"only spaces", {file("   ", "YQ==")}, "file 1, , names a folder or nothing"},
      {"the second of two bad files is never reported",
       {file("one.txt", "abc"), file("a/b", "YQ==")},
       "file 1, one.txt, is not valid base64"},
      {"no padding", {file(" r.pdf ", "abc")}, "file 1, r.pdf, is not valid base64"},
      {"padding missing on a whole group", {file("r.pdf", "YQ")}, "file 1, r.pdf, is not valid base64"},
      {"bits left over", {file("r.pdf", "YR==")}, "file 1, r.pdf, is not valid base64"},
      {"a line break", {file("r.pdf", "YWJj\nZGVm")}, "file 1, r.pdf, is not valid base64"},
      {"empty data", {file("e.txt", "")}, "file 1, e.txt, is empty or over 10 MB"},
      {"exactly 10 MiB", {file_of_bytes("big.bin", 10'485'760)}, nullptr},
      {"one byte more", {file_of_bytes("big.bin", 10'485'761)}, "file 1, big.bin, is empty or over 10 MB"},
  };
  for (const auto& row : rows) {
    auto decoded = decode_files(row.files);
    if (row.sentence) {
      ASSERT_FALSE(decoded.ok()) << row.what;
      EXPECT_EQ(decoded.error().message, row.sentence) << row.what;
    } else {
      ASSERT_TRUE(decoded.ok()) << row.what << ": " << decoded.error().message;
      EXPECT_EQ(decoded->size(), row.files.size()) << row.what;
    }
  }
}

TEST(DecodeFiles, gives_the_bytes_in_order_and_leaves_the_names_alone) {
  // The length 2 is needed for the leading NUL, which would otherwise end the string at once; 0xff
  // shows that the bytes need not be valid UTF-8.
  std::vector<FileToSend> files{file(" a.txt ", "YQ=="), file("b.bin", core::base64::encode(std::string("\0\xff", 2)))};
  auto decoded = decode_files(files);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(*decoded, (std::vector<std::string>{"a", std::string("\0\xff", 2)}));
  EXPECT_EQ(files[0].name, " a.txt ");
}

TEST(OfficeKindOfName, is_the_lower_cased_four_letter_extension) {
  struct Row {
    const char* name;
    std::optional<OfficeKind> kind;
  };
  using enum OfficeKind;
  // A leading dot is enough, so ".docx" is Word, but a bare "docx" has no dot at all. "a.docx."
  // ends in its last dot and has an empty extension, and "docxx" is a letter too long.
  for (const auto& [name, kind] : {Row{"Q3 report.docx", Word}, Row{"macro.DOCM", Word}, Row{"Budget.XLSX", Excel},
                                   Row{"b.xlsm", Excel}, Row{"deck.pptx", PowerPoint}, Row{"d.PptM", PowerPoint},
                                   Row{".docx", Word}, Row{"notes.doc", std::nullopt}, Row{"deck.ppt", std::nullopt},
                                   Row{"book.xls", std::nullopt}, Row{"photo.png", std::nullopt},
                                   Row{"docx", std::nullopt}, Row{"a.docx.", std::nullopt},
                                   Row{"a.docxx", std::nullopt}}) {
    EXPECT_EQ(office_kind(name), kind) << name;
  }
}

class KeepForAgent : public ::testing::Test {
 protected:
  // Declared before knowledge, whose initializer calls home.path(); members are initialized in
  // this order.
  testing::TempHome home;
  // Not created here: keep_for_agent makes it, and the refusal test relies on its being absent.
  fs::path knowledge = home.path() / "knowledge";

  Result<KeptCopy> keep(const std::string& name, std::string_view bytes, const std::string& chat = "c1",
                        const std::string& message = "m1") {
    // The stated size, 42, differs from the five bytes of "hello", so a test can tell it from a
    // counted one.
    return keep_for_agent(knowledge, chat, message, SentFile{"f1", name, "application/octet-stream", 42}, bytes);
  }
};

TEST_F(KeepForAgent, keeps_the_copy_under_the_chat_and_message_with_the_sent_files_fields) {
  auto kept = keep("Q3 notes.txt", "hello");
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  const auto path = knowledge / "chats" / "c1" / "m1" / "Q3 notes.txt";
  EXPECT_EQ(kept->path, path);
  EXPECT_EQ(kept->text, CopyText(NoText{}));
  EXPECT_EQ(kept->id, "f1");
  EXPECT_EQ(kept->name, "Q3 notes.txt");
  EXPECT_EQ(kept->media_type, "application/octet-stream");
  EXPECT_EQ(kept->bytes, 42);
  EXPECT_EQ(read(path), "hello");
  EXPECT_EQ(kept_path(knowledge, "c1", "m1", "Q3 notes.txt"), path);
}

TEST_F(KeepForAgent, writes_no_twin_for_files_that_are_not_office_kinds) {
  for (const char* name : {"notes.doc", "deck.ppt", "book.xls", "photo.png"}) {
    auto kept = keep(name, "bytes");
    ASSERT_TRUE(kept.ok()) << name << ": " << kept.error().message;
    EXPECT_EQ(kept->text, CopyText(NoText{})) << name;
    EXPECT_FALSE(fs::exists(kept->path.string() + ".txt")) << name;
  }
}

TEST_F(KeepForAgent, writes_the_text_twin_of_an_office_file_and_replaces_both_when_kept_again) {
  const auto first = xlsx("Revenue");
  auto kept = keep("Budget.XLSX", first);
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  const auto twin = knowledge / "chats" / "c1" / "m1" / "Budget.XLSX.txt";
  EXPECT_EQ(kept->text, CopyText(TextKept{twin}));
  EXPECT_EQ(read(kept->path), first);
  EXPECT_EQ(read(twin), "Sheet: Q3\nRevenue\n");

  // "Costs" is shorter than "Revenue", so a twin that was overwritten without being emptied first
  // would end in leftovers.
  const auto second = xlsx("Costs");
  ASSERT_TRUE(keep("Budget.XLSX", second).ok());
  EXPECT_EQ(read(kept->path), second);
  EXPECT_EQ(read(twin), "Sheet: Q3\nCosts\n");
}

TEST_F(KeepForAgent, keeps_an_office_file_that_is_no_archive_with_the_reason_its_text_failed) {
  auto kept = keep("Q3 report.docx", "not a zip at all");
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  // The missing text is no failure of the call: the copy is there byte for byte and the reason
  // travels in its text field.
  EXPECT_EQ(kept->text, CopyText(TextFailed{"it isn't a valid Office file"}));
  EXPECT_EQ(read(kept->path), "not a zip at all");
  EXPECT_FALSE(fs::exists(kept->path.string() + ".txt"));
}

TEST_F(KeepForAgent, refuses_a_part_that_is_no_plain_component_and_writes_nothing) {
  struct Row {
    std::string chat, message, name, sentence;
  };
  // Strings holding a NUL are given with their length, as a bare literal would stop at it. The
  // sentence opens with the file's name even where an id is at fault.
  const Row rows[] = {
      {"c1", "m1", "../x", "../x could not be kept for the agent: its name is not a plain file name"},
      {"c1", "m1", "a\\b", "a\\b could not be kept for the agent: its name is not a plain file name"},
      {"c1", "m1", "..", ".. could not be kept for the agent: its name is not a plain file name"},
      {"c1", "m1", "", " could not be kept for the agent: its name is not a plain file name"},
      {"c1", "m1", std::string("a\0b", 3), std::string("a\0b", 3) + " could not be kept for the agent: its name is not a plain file name"},
      {"..", "m1", "x.txt", "x.txt could not be kept for the agent: the chat's id is not a plain file name"},
      {"c/1", "m1", "x.txt", "x.txt could not be kept for the agent: the chat's id is not a plain file name"},
      {std::string("c\0", 2), "m1", "x.txt", "x.txt could not be kept for the agent: the chat's id is not a plain file name"},
      {"c1", ".", "x.txt", "x.txt could not be kept for the agent: the message's id is not a plain file name"},
      {"c1", "", "x.txt", "x.txt could not be kept for the agent: the message's id is not a plain file name"},
  };
  for (const auto& row : rows) {
    auto kept = keep(row.name, "bytes", row.chat, row.message);
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().message, row.sentence);
  }
  // The parts are checked before any folder is made, so not even the knowledge folder exists.
  EXPECT_FALSE(fs::exists(knowledge));
}

TEST_F(KeepForAgent, replaces_an_earlier_copy_and_drops_its_execute_bits) {
  ASSERT_TRUE(keep("run.sh", "first, and longer").ok());
  const auto path = knowledge / "chats" / "c1" / "m1" / "run.sh";
  // Set from outside, because a copy is never created with execute bits. Opening it again empties
  // it and leaves 0755 in place, so only the fchmod in write_file can bring it to 0644.
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  ASSERT_TRUE(keep("run.sh", "second").ok());
  EXPECT_EQ(read(path), "second");
  EXPECT_EQ(fs::status(path).permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
            fs::perms::none);
}

TEST_F(KeepForAgent, keeps_a_stored_messages_files_in_order_and_names_each_that_cannot_be_kept) {
  core::chats::Message stored;
  stored.id = "m7";
  stored.files = {SentFile{"f1", "a.txt", "text/plain", 1}, SentFile{"f2", "b.png", "image/png", 2}};
  auto kept = keep_files(knowledge, "c1", stored, {"a", "bb"});
  EXPECT_TRUE(kept.refused.empty());
  ASSERT_EQ(kept.copies.size(), 2u);
  EXPECT_EQ(kept.copies[0].path, knowledge / "chats" / "c1" / "m7" / "a.txt");
  EXPECT_EQ(kept.copies[1].id, "f2");
  EXPECT_EQ(read(kept.copies[1].path), "bb");

  stored.id = "m8";
  stored.files = {SentFile{"f1", "first.txt", "text/plain", 1}, SentFile{"f2", "../x", "text/plain", 1},
                  SentFile{"f3", "third.txt", "text/plain", 1}, SentFile{"f4", "a/b", "text/plain", 1}};
  // A refused file still uses up its buffer, so the third file gets "3" and not "2".
  auto some = keep_files(knowledge, "c1", stored, {"1", "2", "3", "4"});
  EXPECT_EQ(some.refused, (std::vector<std::string>{"../x could not be kept for the agent: its name is not a plain file name",
                                                    "a/b could not be kept for the agent: its name is not a plain file name"}));
  ASSERT_EQ(some.copies.size(), 2u);
  EXPECT_EQ(some.copies[0].id, "f1");
  EXPECT_EQ(some.copies[1].id, "f3");
  EXPECT_EQ(read(knowledge / "chats" / "c1" / "m8" / "third.txt"), "3");
  // Where "../x" would have landed, and below it the folder that "a/b" would have needed.
  EXPECT_FALSE(fs::exists(knowledge / "chats" / "c1" / "x"));
  EXPECT_FALSE(fs::exists(knowledge / "chats" / "c1" / "m8" / "a"));
}

TEST_F(KeepForAgent, a_folder_that_cannot_be_made_fails_with_the_file_systems_reason) {
  fs::create_directories(knowledge);
  // The unnamed stream is closed at the end of this statement, so the file is on disk before keep
  // runs.
  std::ofstream(knowledge / "chats") << "a file where the folder goes";
  auto kept = keep("a.txt", "bytes");
  ASSERT_FALSE(kept.ok());
  // Only the start is compared, as the rest is the system's own wording.
  EXPECT_TRUE(kept.error().message.starts_with("a.txt could not be kept for the agent: ")) << kept.error().message;
}

}  // namespace
}  // namespace quorvel::uploads
