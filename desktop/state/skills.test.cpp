/*
 * Runs the skills service inside a headless app against a scripted HTTP server and a mirror folder
 * of the test's own. A test scripts the list, the archives and the routes, runs one use-case to
 * its end, then compares three things: the result or its exact sentence, the requests the server
 * recorded, and the topics announced. Requests add up as a test goes on, so a test that counts
 * afresh calls forget_requests first. Archives sent are read back with the application's own
 * unzip, so uploads are compared file by file and not as ZIP bytes.
 */
#include "state/skills.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "headless_app.hpp"
#include "skills/archive.hpp"
#include "skills/store.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/skill_server.hpp"
#include "support/temp_home.hpp"

namespace quorvel::state {
namespace {

namespace fs = std::filesystem;
namespace records = quorvel::core::skills;
using testing::ArchiveFile;
using testing::Reply;
using testing::SkillServer;
using testing::skill_archive;
using testing::skill_md;
using testing::skill_record;

// Makes the missing parent folders first, since a stream creates none. Binary mode writes the
// bytes as given, which the exact sizes below rely on, and the temporary stream closes at the end
// of its statement, so the file is complete on return.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An app signed in to the org o1, with its server and folders set up anew for each test, so no
// route, mirrored file or announcement passes from one test to the next.
class SkillsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The store works on the mirror folder that root() names, with its scratch folder beside that
  // one and not inside it. Tests can therefore plant files under root() and have the service find
  // them as mirrored skills.
  void SetUp() override {
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.skills_store = skills::Store::open(app().executor(), root(), folder() / "scratch").value();
    });
    // The answer to creating a new skill, the same whatever was posted: version v9. A test that
    // sees v9 knows the skill was created, while a new version goes to a route of its own that the
    // test must script.
    fake().route("POST", "/v1/orgs/o1/skills", Reply::json(200, skill_record("saved", "v9").dump()));
  }
  fs::path root() const { return folder() / "skills"; }
  Skills& skills() { return state()->service<state::Skills>(); }
  // Drives the coroutine to its end on the app's executor, so a test reads like ordinary blocking
  // code and gets the Result with its value or its error.
  template <class T>
  quorvel::core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  // The uploads alone, in the order they were sent. The list and archive reads that precede an
  // upload are GETs and drop out, so a test can count saves without knowing how many reads they
  // took.
  std::vector<testing::Recorded> posts() {
    std::vector<testing::Recorded> found;
    for (auto& r : fake().requests())
      if (r.method == "POST") found.push_back(r);
    return found;
  }
  // The files of an uploaded archive, read back by the application's own reader.
  std::vector<ArchiveFile> uploaded_files(const testing::Recorded& post) {
    auto unpacked = skills::unzip(post.body);
    // EXPECT and not ASSERT, as ASSERT returns without a value and this function has one to
    // return. An unreadable archive yields an empty list, so the caller's comparison fails as
    // well.
    EXPECT_TRUE(unpacked.ok()) << (unpacked.ok() ? "" : unpacked.error().message);
    std::vector<ArchiveFile> files;
    if (unpacked)
      for (auto& file : unpacked->files) files.push_back({file.path, file.bytes, file.executable});
    return files;
  }
  // Everything after the first question mark. Without one, find gives npos, and npos + 1 wraps to
  // 0, so the whole target comes back.
  std::string query_of(const testing::Recorded& post) { return post.target.substr(post.target.find('?') + 1); }

  // A member of the derived class, so it is built after the AppHarness base whose fake() it is
  // given.
  SkillServer server{fake(), "o1"};
};

// Opens the same skill three times: on without a folder, on with a folder, and off with the folder
// still there. Only the second may name the folder.
TEST_F(SkillsTest, opens_a_skill_with_every_file_and_the_mirror_folder_only_while_it_is_on) {
  auto brand = skill_record("brand", "v1");
  server.list({brand});
  server.archive(brand, skill_archive("brand", {{"scripts/run.py", "print(1)", true}, {"docs/guide.md", "# Guide"}}));

  auto opened = run(skills().skill("brand"));
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(opened->text, skill_md("brand"));
  const std::string md_size = std::to_string(skill_md("brand").size());
  // The files come sorted by path in byte order, where the capital S of SKILL.md precedes the
  // small d of docs, though the test gave scripts before docs. "# Guide" counts 7 bytes and
  // "print(1)" 8, and the executable flag survives the archive.
  EXPECT_EQ(core::json::write_any_text(opened->files),
            R"([{"path":"SKILL.md","bytes":)" + md_size +
                R"(,"executable":false},{"path":"docs/guide.md","bytes":7,"executable":false},)"
                R"({"path":"scripts/run.py","bytes":8,"executable":true}])");
  // Checked in the written JSON because an absent folder must still appear there as a member
  // holding null, which the C++ value alone would not show.
  auto written = core::json::write(*opened);
  ASSERT_TRUE(written.contains("folder"));
  EXPECT_TRUE(written["folder"].is_null());  // on, but not unpacked here yet
  EXPECT_EQ(written["skill"]["id"], "id-brand");

  // The text differs from the server's SKILL.md on purpose: the folder is named because it is
  // there, without its content having to match the current version.
  write_text(root() / "brand" / "SKILL.md", "mirrored");
  opened = run(skills().skill("brand"));
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened->folder, (root() / "brand").string());

  brand["enabled"] = false;
  server.list({brand});
  opened = run(skills().skill("brand"));
  ASSERT_TRUE(opened.ok());
  EXPECT_FALSE(opened->folder);  // off, though its old folder is still there
  EXPECT_EQ(fake().count("GET", server.archive_path(brand)), 3u);  // downloaded anew each time
  EXPECT_TRUE(announced().empty());
}

TEST_F(SkillsTest, lists_enables_and_removes_on_the_server_announcing_each_change) {
  // An org without skills is a success with an empty list, not a failure.
  server.list({});
  auto none = run(skills().skills());
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(core::json::write_any_text(*none), "[]");

  auto brand = skill_record("brand", "v1");
  server.list({skill_record("alpha", "v1"), brand});
  auto listed = run(skills().skills());
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].frontmatter.name, "alpha");

  fake().route("PUT", "/v1/orgs/o1/skills/id-brand", Reply::json(200, brand.dump()));
  auto enabled = run(skills().enable_skill("brand", true));  // the value it already has
  ASSERT_TRUE(enabled.ok()) << enabled.error().message;
  EXPECT_EQ(core::json::write(*enabled), brand);

  write_text(root() / "brand" / "SKILL.md", "mirrored");
  fake().route("DELETE", "/v1/orgs/o1/skills/id-brand", Reply::no_content());
  ASSERT_TRUE(run(skills().remove_skill("brand")).ok());
  EXPECT_TRUE(fs::exists(root() / "brand"));  // until the next sync

  auto requests = fake().requests();
  // Six requests: a list for each of the two skills() calls (0 and 1), a list to find the id and
  // then the PUT (2 and 3), and a list and then the DELETE (4 and 5). A cached list would make the
  // count smaller.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[3].method, "PUT");
  EXPECT_EQ(requests[3].body, R"({"enabled":true})");
  EXPECT_EQ(requests[5].method, "DELETE");
  // One announcement for the PUT and one for the DELETE; the two listings add none. Setting a
  // skill to the value it already has still counts as a change.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["skills"])"));
}

// Walks through failures before, during and after the server's answer. The topic must stay silent
// in all of them, since it tells listeners that a change was confirmed.
TEST_F(SkillsTest, answers_each_failure_in_its_own_sentence_and_announces_none) {
  auto brand = skill_record("brand", "v1");
  // One failure: script prepares the server, act runs the use-case, and sentence is the whole
  // message expected. Both are functions, so nothing happens until the loop reaches the row.
  struct Row {
    const char* what;
    std::function<void()> script;
    std::function<quorvel::core::Result<void>()> act;
    std::string sentence;
  };
  // Drops the value and keeps the error, so that use-cases returning an opened skill, a skill or
  // nothing fit the one type of Row::act.
  auto check = [](auto result) -> quorvel::core::Result<void> {
    if (!result.ok()) return quorvel::core::fail(result.error());
    return {};
  };
  // The same 404 reads differently by where it comes from: on the archive the skill is still
  // listed, so its version was replaced; on a PUT or DELETE the skill itself is gone. A 403 passes
  // the server's own words on. A 200 whose body is no whole skill record is a failure too.
  const std::vector<Row> rows{
      {"a name in another case", [] {}, [&] { return check(run(skills().skill("Brand"))); },
       "The org has no skill called Brand"},
      {"a version replaced meanwhile", [&] { server.archive(brand, {Reply::refusal(404, "No such version.")}); },
       [&] { return check(run(skills().skill("brand"))); }, "brand changed meanwhile: try again"},
      {"a change of a skill gone meanwhile",
       [&] { fake().route("PUT", "/v1/orgs/o1/skills/id-brand", Reply::refusal(404, "No such skill.")); },
       [&] { return check(run(skills().enable_skill("brand", false))); }, "The org has no skill called brand"},
      {"a change answered in another shape",
       [&] { fake().route("PUT", "/v1/orgs/o1/skills/id-brand", Reply::json(200, R"({"enabled":false})")); },
       [&] { return check(run(skills().enable_skill("brand", false))); },
       "the server answered 200 OK in an unexpected shape"},
      {"a removal of a skill gone meanwhile",
       [&] { fake().route("DELETE", "/v1/orgs/o1/skills/id-brand", Reply::refusal(404, "No such skill.")); },
       [&] { return check(run(skills().remove_skill("brand"))); }, "The org has no skill called brand"},
      {"a removal the server refuses",
       [&] { fake().route("DELETE", "/v1/orgs/o1/skills/id-brand", Reply::refusal(403, "Only its author may.")); },
       [&] { return check(run(skills().remove_skill("brand"))); }, "Only its author may."},
  };
  for (const auto& row : rows) {
    // The list names brand in every row, so the lookup succeeds and the row's own script decides
    // the failure. The exception is the first row, which asks for Brand and fails at the lookup
    // because names match by exact case.
    server.list({brand});
    row.script();
    auto result = row.act();
    ASSERT_FALSE(result.ok()) << row.what;
    EXPECT_EQ(result.error().message, row.sentence) << row.what;
  }
  // The download succeeds here and its content is at fault. Only the start of the sentence is
  // compared, as the rest is the archive reader's own reason.
  server.archive(brand, "no zip");
  auto unreadable = run(skills().skill("brand"));
  ASSERT_FALSE(unreadable.ok());
  EXPECT_TRUE(unreadable.error().message.starts_with("brand makes no skill: ")) << unreadable.error().message;
  EXPECT_TRUE(announced().empty());
}

// The limit is 256 × 1024 = 262,144 bytes. It holds alike for both sources, so the test meets it
// once through the server's archive and once through the mirror.
TEST_F(SkillsTest, reads_a_file_as_text_within_256_kb_from_the_mirror_or_the_server) {
  auto notes = skill_record("notes", "v1", false);  // off, so only the server has it
  server.list({notes});
  // One file exactly at the limit, one a single byte over, and one whose bytes, such as 0xff,
  // cannot occur in UTF-8 text.
  server.archive(notes, skill_archive("notes", {{"exact.md", std::string(262'144, 'a')},
                                                {"over.md", std::string(262'145, 'a')},
                                                {"picture.png", "\x89PNG\r\n\x1a\n\xff\xfe"}}));
  struct Row {
    const char* path;
    std::optional<std::string> sentence;  // none: the file's text
  };
  for (const Row& row : {Row{"exact.md", std::nullopt},
                         Row{"over.md", "over.md is over 256 KB: read it from the skill's folder, a part at a time"},
                         Row{"picture.png", "picture.png is not text"}, Row{"missing.md", "notes holds no missing.md"},
                         Row{"SKILL.md", std::nullopt}}) {
    auto read = run(skills().read_skill_file("notes", row.path));
    if (row.sentence) {
      ASSERT_FALSE(read.ok()) << row.path;
      EXPECT_EQ(read.error().message, *row.sentence);
    } else {
      ASSERT_TRUE(read.ok()) << row.path << ": " << read.error().message;
      // Two rows succeed: exact.md must come back whole at 262,144 bytes, and SKILL.md at the
      // length of the generated text.
      EXPECT_EQ(read->size(), row.path == std::string("exact.md") ? 262'144u : skill_md("notes").size());
    }
  }

  // A path outside the rule is refused before the mirror or the network is touched.
  fake().forget_requests();
  auto outside = run(skills().read_skill_file("notes", "../x"));
  ASSERT_FALSE(outside.ok());
  EXPECT_EQ(outside.error().message, "../x is no path inside the skill");
  EXPECT_TRUE(fake().requests().empty());

  // A mirrored file is read while the server is down, within the same limits.
  fake().route("GET", "/v1/orgs/o1/skills", Reply::refusal(503, "down"));
  // The scripted list held only notes and its route now answers 503, so brand can be read from the
  // mirror alone.
  write_text(root() / "brand" / "references" / "colours.md", "# Colours\n");
  write_text(root() / "brand" / "big.md", std::string(262'145, 'b'));
  auto mirrored = run(skills().read_skill_file("brand", "references/colours.md"));
  ASSERT_TRUE(mirrored.ok()) << mirrored.error().message;
  EXPECT_EQ(*mirrored, "# Colours\n");
  // A mirrored file over the limit ends the read: it is not tried again at the server, as the
  // empty request list below shows.
  auto big = run(skills().read_skill_file("brand", "big.md"));
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().message, "big.md is over 256 KB: read it from the skill's folder, a part at a time");
  EXPECT_TRUE(fake().requests().empty());
}

// The sync never makes links: one planted in the mirror (here to a session file outside it) is not
// followed, whether it is the file, a folder on the way or the skill's folder, and the read is not
// sent to the server instead.
TEST_F(SkillsTest, a_link_in_the_mirror_is_refused_and_never_followed) {
  // A second home outside the app's own folder. The links' targets exist and are readable, so a
  // refusal cannot come from a link that leads nowhere.
  testing::TempHome elsewhere;
  const auto session = elsewhere.data_folder() / "session.json";
  write_text(session, R"({"token":"secret","org":"o1"})");
  write_text(elsewhere.path() / "refs" / "notes.md", "outside");
  write_text(root() / "brand" / "references" / "colours.md", "# Colours\n");
  // The links stand at each place one can: the file itself, a file in a subfolder, a folder on the
  // way, and the skill's folder as a whole.
  fs::create_symlink(session, root() / "brand" / "session.md");
  fs::create_symlink(session, root() / "brand" / "references" / "deep.md");
  fs::create_directory_symlink(elsewhere.path() / "refs", root() / "brand" / "refs");
  fs::create_directory_symlink(elsewhere.path() / "refs", root() / "linked");
  // A link to a file inside the skill is refused too: the sync makes none.
  fs::create_symlink(root() / "brand" / "references" / "colours.md", root() / "brand" / "again.md");
  fake().route("GET", "/v1/orgs/o1/skills", Reply::refusal(503, "down"));
  // Clears the record so that the check after the loop proves no refused read fell back to the
  // server.
  fake().forget_requests();
  struct Row {
    std::string name, path;
  };
  // Every row gets the same sentence with its own path and skill name, including again.md, whose
  // target is a file the skill may read under its real path.
  for (const Row& row : {Row{"brand", "session.md"}, Row{"brand", "references/deep.md"}, Row{"brand", "refs/notes.md"},
                         Row{"linked", "notes.md"}, Row{"brand", "again.md"}}) {
    auto read = run(skills().read_skill_file(row.name, row.path));
    ASSERT_FALSE(read.ok()) << row.path << " read " << *read;
    EXPECT_EQ(read.error().message, row.path + " in " + row.name +
                                        "'s folder is a symbolic link or lies behind one, which Quorvel does not follow");
  }
  EXPECT_TRUE(fake().requests().empty());
  // The skill's own files are still read from the mirror.
  auto plain = run(skills().read_skill_file("brand", "references/colours.md"));
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  EXPECT_EQ(*plain, "# Colours\n");
}

// The name in the frontmatter decides the route: fresh is not in the list and is created, giving
// v9, while brand is listed and gets a new version under its id, giving v2.
TEST_F(SkillsTest, writes_a_skill_from_its_text_as_a_new_skill_or_a_new_version_of_the_same_name) {
  server.list({skill_record("brand", "v1")});
  fake().route("POST", "/v1/orgs/o1/skills/id-brand/versions", Reply::json(200, skill_record("brand", "v2").dump()));

  auto fresh = run(skills().write_skill(skill_md("fresh")));
  ASSERT_TRUE(fresh.ok()) << fresh.error().message;
  EXPECT_EQ(fresh->version, "v9");
  auto again = run(skills().write_skill(skill_md("brand")));
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(again->version, "v2");

  auto sent = posts();
  ASSERT_EQ(sent.size(), 2u);
  // The query carries what the frontmatter says, percent-encoded: the spaces become %20 and even
  // the closing full stop becomes %2E. The source is written, and a lone SKILL.md makes scripts
  // false.
  EXPECT_EQ(sent[0].target, "/v1/orgs/o1/skills?name=fresh&description=What%20fresh%20does%2E&source=written&scripts=false");
  EXPECT_EQ(sent[1].target,
            "/v1/orgs/o1/skills/id-brand/versions?name=brand&description=What%20brand%20does%2E&source=written&scripts=false");
  EXPECT_EQ(sent[0].header("content-type"), "application/zip");
  EXPECT_EQ(uploaded_files(sent[1]), (std::vector<ArchiveFile>{{"SKILL.md", skill_md("brand")}}));
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["skills"])"));

  fake().forget_requests();
  // Both texts fail the check of the SKILL.md itself, before the list is asked for, so no request
  // goes out. With no name to use, the sentence calls the skill "it".
  for (auto [text, reason] : {std::pair{"no frontmatter", "SKILL.md must start with its frontmatter: a line of `---`, "
                                                           "its name and description, and another `---`"},
                              std::pair{"---\ndescription: x\n---\n", "SKILL.md: give the skill a name"}}) {
    auto refused = run(skills().write_skill(text));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, std::string("it makes no skill: ") + reason);
  }
  EXPECT_TRUE(fake().requests().empty());
}

// The skill is looked up by its old name, and the new version goes to the id found there, so an
// edit may rename a skill without creating a second one.
TEST_F(SkillsTest, an_edit_replaces_the_top_skill_md_alone_and_keeps_the_source) {
  auto brand = skill_record("brand", "v1");
  brand["source"] = "github";
  brand["sourceUrl"] = "https://github.com/o/r/tree/main/brand";
  server.list({brand});
  // An inner docs/SKILL.md shares the file name of the one being replaced; it must survive, as
  // only the path SKILL.md at the top is swapped.
  server.archive(brand, skill_archive("brand", {{"docs/SKILL.md", "inner"}, {"scripts/run.py", "print(1)", true}}));
  fake().route("POST", "/v1/orgs/o1/skills/id-brand/versions", Reply::json(200, skill_record("brand-new", "v2").dump()));

  const std::string text =
      "---\nname: brand-new\ndescription: Renamed.\nlicense: MIT\ncompatibility: Python 3\n---\nNew body.\n";
  auto edited = run(skills().edit_skill("brand", text));
  ASSERT_TRUE(edited.ok()) << edited.error().message;
  EXPECT_EQ(edited->frontmatter.name, "brand-new");
  auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  // Name, description, license and compatibility come from the new text, source and sourceUrl from
  // the existing record. scripts stays true because scripts/run.py is carried over.
  EXPECT_EQ(sent[0].target,
            "/v1/orgs/o1/skills/id-brand/versions?name=brand-new&description=Renamed%2E&license=MIT&"
            "compatibility=Python%203&source=github&sourceUrl=https%3A%2F%2Fgithub%2Ecom%2Fo%2Fr%2Ftree%2Fmain%2Fbrand&"
            "scripts=true");
  EXPECT_EQ(uploaded_files(sent[0]), (std::vector<ArchiveFile>{{"SKILL.md", text},
                                                              {"docs/SKILL.md", "inner"},
                                                              {"scripts/run.py", "print(1)", true}}));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["skills"])"});

  fake().forget_requests();
  // The refusal names the skill by its present name, since the new text gives none. Only uploads
  // are counted as absent here.
  auto refused = run(skills().edit_skill("brand", "---\ndescription: x\n---\n"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "brand makes no skill: SKILL.md: give the skill a name");
  EXPECT_TRUE(posts().empty());
}

// Any one of three marks is enough: the executable flag, a place under the top-level scripts
// folder, or a script's extension.
TEST_F(SkillsTest, marks_a_version_with_scripts_by_flag_folder_or_extension) {
  struct Row {
    ArchiveFile file;
    bool scripts;
  };
  // The extension ignores case (Build.PS1) and counts even when nothing precedes it (.sh). The
  // folder must be spelt scripts and be the first part of the path, so Scripts/run,
  // docs/scripts/readme.md and a plain file called scripts do not count.
  const std::vector<Row> rows{
      {{"scripts/run", "x"}, true},         {{"tools/Build.PS1", "x"}, true},  {{"bin/tool", "x", true}, true},
      {{"tools/.sh", "x"}, true},           {{"notes.txt", "x"}, false},       {{"scripts", "x"}, false},
      {{"docs/scripts/readme.md", "x"}, false}, {{"archive.tar.gz", "x"}, false}, {{"Makefile", "x"}, false},
      {{"Scripts/run", "x"}, false},
  };
  server.list({});
  for (const auto& row : rows) {
    // Forgets the previous row's upload, so exactly one POST is expected in each round.
    fake().forget_requests();
    auto checked = skills::check({{"SKILL.md", skill_md("kit"), false}, {row.file.path, row.file.bytes, row.file.executable}});
    ASSERT_TRUE(checked.ok()) << row.file.path << ": " << checked.error().message;
    ASSERT_TRUE(run(skills().save(std::move(checked).value(), records::Source::upload, std::nullopt)).ok());
    auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(query_of(sent[0]), std::string("name=kit&description=What%20kit%20does%2E&source=upload&scripts=") +
                                     (row.scripts ? "true" : "false"))
        << row.file.path;
  }
}

// Random bytes do not compress, so the archive grows with them byte for byte, give or take the
// deflate blocks' headers; the size is found by a few steps.
quorvel::skills::UnpackedSkill skill_zipped_to(std::size_t target) {
  // A fixed seed gives the same bytes on every run, so the sizes found do not vary between runs.
  std::mt19937 random(7);
  std::string noise;
  // The first guess is too large by design, as the headers and SKILL.md come on top of the noise.
  // The noise only ever grows; a smaller size takes a shorter prefix of it.
  std::size_t size = target;
  for (int step = 0; step < 8; ++step) {
    while (noise.size() < size) noise.push_back(static_cast<char>(random()));
    auto checked = skills::check({{"SKILL.md", skill_md("big"), false}, {"noise.bin", noise.substr(0, size), false}});
    auto zipped = skills::zip(checked->files);
    if (zipped->size() == target) return std::move(checked).value();
    // Shifts the size by the amount the archive missed. For a target of 1,000, a size of 1,000
    // that zips to 1,300 gives 1,000 + 1,000 - 1,300 = 700 next.
    size = size + target - zipped->size();
  }
  throw std::runtime_error("no size zips to the target");
}

// The limit is 20 × 1,048,576 = 20,971,520 bytes of the zipped archive, not of the files. It
// relies on save() zipping the same files to the same length that skill_zipped_to measured.
TEST_F(SkillsTest, sends_an_archive_of_20_mib_and_refuses_one_byte_more_unsent) {
  server.list({});
  auto at_limit = run(skills().save(skill_zipped_to(20'971'520), records::Source::upload, std::nullopt));
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message;
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(posts()[0].body.size(), 20'971'520u);

  fake().forget_requests();
  auto over = run(skills().save(skill_zipped_to(20'971'521), records::Source::upload, std::nullopt));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "big is over 20 MB zipped: a skill holds at most that");
  EXPECT_TRUE(posts().empty());
}

}  // namespace
}  // namespace quorvel::state
