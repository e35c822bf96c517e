/*
 * Builds ZIP archives in memory with libzip, passes them to unzip and compares the resulting
 * paths, contents and flags, or the exact refusal sentence. The archives are made entry by entry,
 * so a test can give an entry a system or mode that zip itself doesn't write. The tests of check
 * leave the archive out and pass sets of files directly. The tests of zip go the other way: the
 * written bytes are read back through libzip, then header by header, and last through unzip. Apart
 * from the constant skill_md the tests share no state, so they can run in any order.
 */
#include "skills/archive.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <string>
#include <vector>

namespace quorvel::skills {
namespace {

// The smallest useful SKILL.md, 71 bytes long. The tests of the size limits subtract its size from
// their totals, so it may change in length but must stay within the 100 bytes that the file count
// test asks for.
constexpr std::string_view skill_md = "---\nname: brand-carousel\ndescription: Lays out a carousel.\n---\nUse it.\n";

// One entry of an archive built for a test; a name ending in "/" is a folder.
struct Item {
  std::string name;
  std::string bytes = "x";
  zip_uint8_t made_on = ZIP_OPSYS_UNIX;
  // The Unix mode sits in the upper 16 bits of the attributes: 0100644 << 16 is 0x81A40000, a
  // regular file without execute bits.
  zip_uint32_t attributes = 0100644u << 16;
};

std::string zip_of(const std::vector<Item>& items, zip_int32_t method = ZIP_CM_DEFLATE) {
  // libzip writes no file at all for an archive without entries: this is its end record alone.
  if (items.empty()) return std::string("PK\x05\x06") + std::string(18, '\0');
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Opening the archive hands the buffer over to it, and zip_close then releases that reference.
  // The extra reference taken here keeps the buffer alive, so the finished bytes can be read from
  // it afterwards; zip_source_free below gives it back.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  EXPECT_TRUE(archive);
  for (const auto& item : items) {
    zip_int64_t index;
    // A folder entry has no data, so bytes is ignored for it. It still gets the item's attributes
    // below, by default those of a regular file, which leaves the "/" at the end of its name as
    // the mark of a folder.
    if (item.name.ends_with('/')) {
      index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The 0 at the end tells libzip not to free the data. It isn't copied either: libzip reads
      // it in zip_close, so items must stay unchanged until then.
      zip_source_t* data = zip_source_buffer(archive, item.bytes.data(), item.bytes.size(), 0);
      index = zip_file_add(archive, item.name.c_str(), data, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(archive, index, method, 0);
    }
    EXPECT_GE(index, 0) << item.name << ": " << zip_strerror(archive);
    zip_file_set_external_attributes(archive, index, 0, item.made_on, item.attributes);
  }
  EXPECT_EQ(zip_close(archive), 0);
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  // The position at the end of the source is the archive's size; the source must be wound back to
  // the start before reading.
  std::string out(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
  zip_source_seek(buffer, 0, SEEK_SET);
  zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  return out;
}

std::vector<std::string> paths_of(const UnpackedSkill& skill) {
  std::vector<std::string> out;
  for (const auto& f : skill.files) out.push_back(f.path);
  return out;
}

// A success answers a fixed text instead of touching the error it doesn't have, so a refusal that
// fails to come shows up as an ordinary mismatch.
std::string refusal(const core::Result<UnpackedSkill>& r) { return r ? "(a skill)" : r.error().message; }

// Covers the choice of the folder and the dropping of junk together: "scripts\layout.py" comes out
// with "/", .github stays while .git goes, and the SKILL.md under examples/ is an ordinary file
// because a shallower one exists.
TEST(SkillArchives, unpack_the_one_folder_with_a_skill_md_at_its_top) {
  auto skill = unzip(zip_of({
      {"README.md"},
      {"brand-carousel/"},
      {"brand-carousel/scripts\\layout.py", "print()", ZIP_OPSYS_UNIX, 0100755u << 16},
      {"brand-carousel/SKILL.md", std::string(skill_md)},
      {"brand-carousel/examples/SKILL.md", "not read as a skill"},
      {"brand-carousel/.github/ci.yml"},
      {"brand-carousel/.git/config"},
      {"brand-carousel/.DS_Store"},
      {"brand-carousel/._SKILL.md"},
      {"__MACOSX/brand-carousel/SKILL.md", "junk"},
      {"brand-carousel/link", "SKILL.md", ZIP_OPSYS_UNIX, 0120777u << 16},
  }));
  ASSERT_TRUE(skill) << skill.error().message;
  // Byte order puts '.' (0x2E) before 'S' (0x53) before the lower-case letters, and the index
  // checks below rely on it: files[1] is SKILL.md and files[3] the script.
  EXPECT_EQ(paths_of(*skill),
            (std::vector<std::string>{".github/ci.yml", "SKILL.md", "examples/SKILL.md", "scripts/layout.py"}));
  EXPECT_EQ(skill->md.frontmatter.name, "brand-carousel");
  EXPECT_EQ(skill->md.body, "Use it.\n");
  EXPECT_EQ(skill->files[1].bytes, skill_md);
  EXPECT_TRUE(skill->files[3].executable);
  EXPECT_FALSE(skill->files[1].executable);
}

TEST(SkillArchives, take_the_executable_flag_from_unix_modes_only) {
  struct Row {
    zip_uint8_t made_on;
    zip_uint32_t attributes;
    bool executable;
  };
  const Row rows[] = {
      {ZIP_OPSYS_UNIX, 0100755u << 16, true},   {ZIP_OPSYS_UNIX, 0100744u << 16, true},
      {ZIP_OPSYS_UNIX, 0100644u << 16, false},  {ZIP_OPSYS_UNIX, 0, false},
      {ZIP_OPSYS_DOS, 0x20, false},             {ZIP_OPSYS_DOS, 0, false},
      {ZIP_OPSYS_DOS, 0x10, true},  // a folder's attribute on a file counts as mode 040775
      {ZIP_OPSYS_WINDOWS_NTFS, 0100755u << 16, false},
  };
  for (auto [made_on, attributes, executable] : rows) {
    // "SKILL.md" sorts before "run" ('S' is 0x53, 'r' 0x72), so files[1] below is the entry with
    // the row's attributes.
    auto skill = unzip(zip_of({{"SKILL.md", std::string(skill_md)}, {"run", "x", made_on, attributes}}));
    ASSERT_TRUE(skill) << skill.error().message;
    EXPECT_EQ(skill->files[1].executable, executable) << int(made_on) << " " << std::oct << attributes;
  }
}

TEST(SkillArchives, refuse_what_makes_no_single_skill) {
  const std::string md(skill_md);
  // Sentences are compared whole, so a change of wording must be made here too. In the case with
  // three folders a/ and b/ tie at the shallowest depth and are named in sorted order, while c/d/
  // lies deeper and isn't counted. "a\x.md" and "a/x.md" collide because the backslash is turned
  // into "/" first.
  const std::pair<std::string, std::string> cases[] = {
      {zip_of({}), "it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
      {zip_of({{"a/README.md"}, {"__MACOSX/SKILL.md", md}}),
       "it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
      {zip_of({{"b/SKILL.md", md}, {"a/SKILL.md", md}, {"c/d/SKILL.md", md}}),
       "it holds 2 skills (a/, b/): add one at a time"},
      {zip_of({{"SKILL.md", md}, {"a\\x.md"}, {"a/x.md"}}), "it holds a/x.md twice"},
      {zip_of({{"SKILL.md", md}, {"docs/CON.md"}}), "docs/CON.md is a name Windows refuses"},
      {zip_of({{"SKILL.md", "---\nname: x\ndescription: \xff\n---\n"}}), "its SKILL.md is not text (UTF-8)"},
      {zip_of({{"SKILL.md", "no frontmatter"}}),
       "SKILL.md must start with its frontmatter: a line of `---`, its name and description, and another `---`"},
      {"not a zip at all", "it is no zip: Not a zip archive"},
  };
  for (const auto& [archive, sentence] : cases) EXPECT_EQ(refusal(unzip(archive)), sentence);
}

TEST(SkillArchives, report_a_damaged_entry_as_unpackable) {
  // The stored bytes of SKILL.md changed after the checksum was written.
  auto archive = zip_of({{"SKILL.md", std::string(skill_md)}}, ZIP_CM_STORE);
  // Storing the entry uncompressed is what makes its text findable in the archive. The changed
  // letter keeps the length, so the headers still agree and the checksum is what no longer
  // matches.
  auto at = archive.find("Use it.");
  ASSERT_NE(at, std::string::npos);
  archive[at] = 'u';
  auto r = unzip(archive);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message.starts_with("SKILL.md can't be unpacked: ")) << r.error().message;
}

TEST(SkillArchives, count_every_entry_up_to_four_thousand) {
  for (std::size_t entries : {limits::archive_entries, limits::archive_entries + 1}) {
    std::vector<Item> items{{"SKILL.md", std::string(skill_md)}};
    // Starts at 1 because SKILL.md is the first entry: 3999 folders make 4000 entries in all, 4000
    // folders make 4001. Folders keep the count of files at one, so the limit on files can't be
    // what refuses.
    for (std::size_t i = 1; i < entries; ++i) items.push_back({"d" + std::to_string(i) + "/"});
    auto r = unzip(zip_of(items));
    if (entries == limits::archive_entries)
      EXPECT_TRUE(r) << r.error().message;
    else
      EXPECT_EQ(refusal(r), "it lists over 4000 entries: no skill holds as many");
  }
}

TEST(SkillArchives, unpack_at_most_fifty_megabytes) {
  const std::string md(skill_md);
  for (std::uint64_t extra : {0, 1}) {
    // A file outside the skill's folder counts towards what was unpacked, though it is dropped.
    auto filler = std::string(limits::unpacked_bytes - md.size() - 10 + extra, '\0');
    // The three files add up to 52,428,800 bytes when extra is 0 and to one more when it is 1.
    // Were outside.bin left out of the sum, the second archive would still fit and the refusal
    // would not come.
    auto r = unzip(zip_of({{"s/SKILL.md", md}, {"outside.bin", std::string(10, 'o')}, {"s/filler.bin", filler}}));
    if (extra == 0) {
      ASSERT_TRUE(r) << r.error().message;
      EXPECT_EQ(paths_of(*r), (std::vector<std::string>{"SKILL.md", "filler.bin"}));
    } else {
      EXPECT_EQ(refusal(r), "its files unpack to over 50 MB: a skill holds at most that");
    }
  }
}

TEST(SkillChecks, hold_at_most_a_thousand_files_of_fifty_megabytes) {
  // Makes SKILL.md and count - 1 further files, empty but for the last, which is filled until all
  // together hold the given bytes. With 100 bytes the last one gets 100 - 71 = 29. It needs a
  // count of 2 or more, or the filling would replace SKILL.md's own text, and bytes no smaller
  // than skill_md, or the unsigned subtraction would wrap.
  auto files_of = [](std::size_t count, std::uint64_t bytes) {
    std::vector<UnpackedFile> files{{"SKILL.md", std::string(skill_md), false}};
    for (std::size_t i = 1; i < count; ++i) files.push_back({"f" + std::to_string(i), "", false});
    files.back().bytes = std::string(bytes - skill_md.size(), 'b');
    return files;
  };
  EXPECT_TRUE(check(files_of(limits::files, 100)));
  EXPECT_EQ(refusal(check(files_of(limits::files + 1, 100))), "it holds 1001 files: a skill holds at most 1000");
  EXPECT_TRUE(check(files_of(2, limits::unpacked_bytes)));
  EXPECT_EQ(refusal(check(files_of(2, limits::unpacked_bytes + 1))),
            "its files hold over 50 MB: a skill holds at most that");
}

TEST(SkillChecks, sort_by_bytes_and_keep_flags) {
  auto r = check({{"b.txt", "b", true}, {"SKILL.md", std::string(skill_md), false}, {"B.txt", "B", false},
                  {"\xC3\xA9.md", "e", false}, {"a/z", "z", false}});
  ASSERT_TRUE(r) << r.error().message;
  // Bytes compare as unsigned, so the name starting with 0xC3 comes last; as signed characters it
  // would come first. The flag of b.txt has to move with it from the first place to the fourth.
  EXPECT_EQ(paths_of(*r), (std::vector<std::string>{"B.txt", "SKILL.md", "a/z", "b.txt", "\xC3\xA9.md"}));
  EXPECT_TRUE(r->files[3].executable);
}

TEST(SkillZips, write_the_same_bytes_for_the_same_files_and_read_back) {
  // The paths are already in byte order. zip keeps the order given and unzip sorts, so the
  // comparisons by index further down hold for both.
  std::vector<UnpackedFile> files{{"SKILL.md", std::string(skill_md), false},
                                  {"docs/caf\xC3\xA9.md", std::string(100000, 'c'), false},
                                  {"empty", "", false},
                                  {"scripts/run.py", "print('hi')\n", true}};
  auto first = zip(files), second = zip(files);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);

  // libzip reads back names, modes, times and contents.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(first->data(), first->size(), 0, &error);
  // ZIP_CHECKCONS makes libzip compare the local headers with the central directory as well, and
  // refuse the archive where they differ. Once open, the archive owns the source, and zip_discard
  // releases both.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_TRUE(archive) << zip_error_strerror(&error);
  ASSERT_EQ(zip_get_num_entries(archive, 0), 4);
  for (zip_uint64_t i = 0; i < files.size(); ++i) {
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
    EXPECT_EQ(std::string(stat.name), files[i].path);
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    zip_uint8_t made_on;
    zip_uint32_t attributes;
    zip_file_get_external_attributes(archive, i, 0, &made_on, &attributes);
    EXPECT_EQ(made_on, ZIP_OPSYS_UNIX);
    // 0x81ED0000 is 0100755 << 16 and 0x81A40000 is 0100644 << 16.
    EXPECT_EQ(attributes, files[i].executable ? 0x81ED0000u : 0x81A40000u);
    std::string bytes(stat.size, '\0');
    zip_file_t* entry = zip_fopen_index(archive, i, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(zip_fread(entry, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    zip_fclose(entry);
    EXPECT_EQ(bytes, files[i].bytes);
  }
  zip_discard(archive);

  // Each local header: flags (UTF-8 name for the non-ASCII one only), DOS time 0 and date 1980-01-01.
  std::vector<std::uint16_t> flags;
  for (auto at = first->find("PK\x03\x04"); at != std::string::npos; at = first->find("PK\x03\x04", at + 4)) {
    // ZIP numbers are little-endian. The casts to unsigned char keep a byte of 0x80 or more from
    // spreading its sign over the other byte.
    auto u16 = [&](std::size_t o) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>((*first)[at + o]) |
                                        static_cast<unsigned char>((*first)[at + o + 1]) << 8);
    };
    flags.push_back(u16(6));
    EXPECT_EQ(u16(10), 0);
    // A DOS date is the years since 1980 << 9, the month << 5 and the day: 0 + 32 + 1 = 33, or
    // 0x0021.
    EXPECT_EQ(u16(12), 0x0021);
  }
  // 0x0800 is bit 11, which marks the name as UTF-8. Comparing the whole list also checks that
  // exactly four local headers were found.
  EXPECT_EQ(flags, (std::vector<std::uint16_t>{0, 0x0800, 0, 0}));

  // The central directory's entries: made on Unix, deflate's version 2.0 to extract, no extra
  // fields or comments, and no data descriptors after the entries.
  int entries = 0;
  for (auto at = first->find("PK\x01\x02"); at != std::string::npos; at = first->find("PK\x01\x02", at + 4), ++entries) {
    auto u16 = [&](std::size_t o) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>((*first)[at + o]) |
                                        static_cast<unsigned char>((*first)[at + o + 1]) << 8);
    };
    EXPECT_EQ(u16(4) >> 8, 3);
    EXPECT_EQ(u16(6), 20);
    EXPECT_EQ(u16(8) & 0x0008, 0);
    EXPECT_EQ(u16(30), 0);
    EXPECT_EQ(u16(32), 0);
  }
  EXPECT_EQ(entries, 4);
  EXPECT_EQ(first->find("PK\x07\x08"), std::string::npos);

  // And so does the skill reader.
  auto back = unzip(*first);
  ASSERT_TRUE(back) << back.error().message;
  ASSERT_EQ(back->files.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(back->files[i].path, files[i].path);
    EXPECT_EQ(back->files[i].bytes, files[i].bytes);
    EXPECT_EQ(back->files[i].executable, files[i].executable);
  }
}

TEST(SkillZips, write_an_empty_archive_as_its_end_record) {
  auto empty = zip({});
  ASSERT_TRUE(empty);
  // The end record is 22 bytes: its signature and 18 zero bytes, for no entries, no directory and
  // no comment. The length 4 is given because the signature is followed by zeros that belong to
  // the record, not to a C string.
  EXPECT_EQ(*empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_EQ(refusal(unzip(*empty)), "it holds no SKILL.md: a skill is a folder with a SKILL.md at its top");
}

TEST(SkillZips, refuse_a_name_twice) {
  auto r = zip({{"SKILL.md", "a", false}, {"a.md", "", false}, {"SKILL.md", "b", false}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Duplicate filename: SKILL.md");
}

TEST(SkillScripts, are_executables_the_scripts_folder_and_script_extensions) {
  // The extension is matched whatever its case (Build.PS1), the folder name isn't (Scripts/run).
  // "scripts" alone is a file, not the folder. The extension is what follows the last dot of the
  // last path part, so "run.py." has an empty one and "sh.d/readme" none, while ".sh" counts
  // although nothing stands before its dot.
  const std::pair<UnpackedFile, bool> cases[] = {
      {{"scripts/run", "", false}, true},       {{"tools/Build.PS1", "", false}, true},
      {{"bin/tool", "", true}, true},           {{"tools/.sh", "", false}, true},
      {{"a/b/c.mjs", "", false}, true},         {{"setup.EXE", "", false}, true},
      {{"notes.txt", "", false}, false},        {{"scripts", "", false}, false},
      {{"docs/scripts/readme.md", "", false}, false},
      {{"Scripts/run", "", false}, false},      {{"archive.tar.gz", "", false}, false},
      {{"Makefile", "", false}, false},         {{"run.py.", "", false}, false},
      {{"py", "", false}, false},               {{"sh.d/readme", "", false}, false},
  };
  for (const auto& [file, script] : cases) EXPECT_EQ(is_script(file), script) << file.path;
  EXPECT_FALSE(holds_scripts({{"SKILL.md", "", false}, {"notes.txt", "", false}}));
  EXPECT_TRUE(holds_scripts({{"SKILL.md", "", false}, {"x.sh", "", false}}));
}

}  // namespace
}  // namespace quorvel::skills
