// The skill commands that bring a skill in from outside: a GitHub folder, a file the page sends, a
// file chosen in the dialog. Each ends in one upload to the fake API server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_state.hpp"
#include "commands/call.hpp"
#include "headless_app.hpp"
#include "skills/archive.hpp"
#include "state/shared.hpp"
#include "state/skills.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/fake_github.hpp"
#include "uploads/staged.hpp"

namespace quorvel {
namespace {

using json = nlohmann::ordered_json;
using testing::FakeGithub;
using testing::Reply;
using testing::repository_zip;
using testing::zip_of;

// The name and description in this header are what the upload's query has to carry, as the
// expected target below shows.
const std::string skill_md = "---\nname: pdf\ndescription: Reads PDFs.\n---\n\nRead it.\n";

// Builds the server's record of the uploaded skill. Its sourceUrl stays null unless an address is
// given, as with a skill that came from a file.
std::string skill_json(std::string source, std::optional<std::string> url) {
  json skill = {{"id", "sk1"},          {"name", "pdf"},         {"description", "Reads PDFs."},
                {"license", nullptr},   {"compatibility", nullptr}, {"source", source},
                {"sourceUrl", nullptr}, {"enabled", true},       {"scripts", false},
                {"version", "v1"},      {"bytes", 100},          {"createdBy", "u1"},
                {"updatedBy", "u1"},    {"createdAt", 1},        {"updatedAt", 1}};
  if (url) skill["sourceUrl"] = *url;
  return skill.dump();
}

// Sets up a signed-in app whose GitHub is a local fake, sends skills in by each way, and opens the
// resulting upload again to see what the server would have stored.
class SkillImportTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    // Pointing the origin at the fake keeps imports off the real GitHub.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) { parts.github_origin = github.origin(); });
    // The org starts with no skills, so each accepted one is created at this same path.
    fake().route("GET", "/v1/orgs/o1/skills", Reply::json(200, R"({"skills":[]})"));
  }

  // The one upload the server received, its target and the files of its archive.
  std::pair<std::string, std::vector<skills::UnpackedFile>> uploaded() {
    // Only POSTs are collected, since other requests, such as the read of the skill list, may be
    // recorded beside the upload.
    std::vector<testing::Recorded> posts;
    for (auto& r : fake().requests())
      if (r.method == "POST") posts.push_back(r);
    // A fatal assertion can't be used in a function that returns a value, so a wrong count is
    // recorded here, and the empty return below keeps posts[0] from being read when there is none.
    EXPECT_EQ(posts.size(), 1u);
    if (posts.empty()) return {};
    auto unpacked = skills::unzip(posts[0].body);
    // The message is streamed only when the expectation fails, so error() isn't asked of a good
    // result.
    EXPECT_TRUE(unpacked.ok()) << unpacked.error().message;
    return {posts[0].target, unpacked ? unpacked->files : std::vector<skills::UnpackedFile>{}};
  }

  // Sends a file as the page does, with the bytes as the body and the name in a header. Without a
  // name the header is left out altogether, which differs from sending it empty.
  commands::Answer send_file(std::string bytes, std::optional<std::string> name, std::string mime = "") {
    commands::Headers headers{{"x-mime", mime}};
    if (name) headers["x-name"] = *name;
    return call_raw("add_skill_bytes", commands::RawBody{std::move(bytes), std::move(headers)});
  }

  // Constructed with the fixture, so its origin is known by the time SetUp passes it on.
  FakeGithub github;
};

TEST_F(SkillImportTest, imports_a_github_folder_as_a_skill_from_github_with_its_address) {
  const std::string label = "https://github.com/someone/tools/tree/main/skills/pdf";
  // A repository's archive puts everything under one top folder, here tools-main. The third file
  // lies in skills/pdf-tools, which begins with the same letters as the wanted skills/pdf but is
  // another folder.
  github.serve("someone", "tools", "main",
               repository_zip("tools-main", {{"skills/pdf/SKILL.md", skill_md},
                                             {"skills/pdf/scripts/run.py", "print()", 0755},
                                             {"skills/pdf-tools/SKILL.md", "---\nname: other\n---\n"}}));
  fake().route("POST", "/v1/orgs/o1/skills", Reply::json(201, skill_json("github", label)));
  // The address has spaces around it, no scheme and a slash at its end; the upload must still
  // carry the tidy form in label.
  auto answer = call("import_skill", {{"address", "  github.com/someone/tools/tree/main/skills/pdf/ "}});
  ASSERT_TRUE(answer.ok) << answer.value.dump();
  EXPECT_EQ(answer.value["sourceUrl"], label);
  auto [target, files] = uploaded();
  // Query values are percent-encoded down to the dot: "Reads PDFs." becomes Reads%20PDFs%2E. The
  // scripts flag is true because the folder holds scripts/run.py.
  EXPECT_EQ(target,
            "/v1/orgs/o1/skills?name=pdf&description=Reads%20PDFs%2E&source=github&sourceUrl=https%3A%2F%2Fgithub%2Ecom%"
            "2Fsomeone%2Ftools%2Ftree%2Fmain%2Fskills%2Fpdf&scripts=true");
  // Two files and not three, so pdf-tools was left out. Their paths start at the skill's own
  // folder: tools-main/skills/pdf/SKILL.md has become SKILL.md.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "SKILL.md");
  EXPECT_EQ(files[1].path, "scripts/run.py");
  // The 0755 mode has to survive both archives, the one fetched and the one uploaded.
  EXPECT_TRUE(files[1].executable);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["skills"])"});
}

TEST_F(SkillImportTest, refuses_what_makes_no_skill_before_the_server_hears_of_it) {
  github.serve("someone", "tools", "main", repository_zip("tools-main", {{"docs/README.md", "no skill here"}}));
  struct Case {
    std::string address;
    std::string sentence;
  };
  // The cases fail one step later each time: the address names no repository, the folder exists
  // but has no SKILL.md, and the folder isn't in the repository at all. Each sentence begins with
  // the address as it was typed.
  for (const auto& [address, sentence] : std::vector<Case>{
           {"github.com/someone", "github.com/someone makes no skill: github.com/someone is no GitHub repository's "
                                  "address: copy the skill's folder's from GitHub, like "
                                  "https://github.com/veskand/skills/tree/main/brand-carousel"},
           {"github.com/someone/tools/tree/main/docs",
            "github.com/someone/tools/tree/main/docs makes no skill: it holds no SKILL.md: a skill is a folder with a "
            "SKILL.md at its top"},
           {"github.com/someone/tools/tree/main/gone",
            "github.com/someone/tools/tree/main/gone makes no skill: GitHub shows no files in "
            "https://github.com/someone/tools/tree/main/gone"},
       }) {
    auto answer = call("import_skill", {{"address", address}});
    ASSERT_FALSE(answer.ok) << address;
    EXPECT_EQ(answer.value, sentence);
  }
  // Not even the skill list was read, so a bad import costs the API server nothing.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(SkillImportTest, adds_a_sent_file_as_its_skill_md_or_its_archive_and_nothing_else) {
  // The archive has an entry for the folder itself as well as its files. That entry must not turn
  // up as a file, and the pdf/ in front must go from the others.
  const std::string archive = zip_of({{"pdf/", "", 0755}, {"pdf/SKILL.md", skill_md}, {"pdf/a.md", "a"}});
  struct Case {
    std::string bytes;
    std::optional<std::string> name;
    std::optional<std::vector<std::string>> paths;  // none: refused with the sentence
    // The default lets the accepted cases leave the sentence out.
    std::string sentence = {};
  };
  const std::string other_kind =
      " is no skill: Quorvel takes a skill as a .zip or .skill of its folder, or its SKILL.md";
  // Both name and content count. The archive is accepted even as archive.bin, while the text
  // accepted as notes.MD is refused as SKILL.txt, and a .zip name doesn't help four bytes that
  // hold no archive. Names arrive percent-encoded, so pdf%2Ezip is told back as pdf.zip.
  for (const auto& c : std::vector<Case>{
           {skill_md, "notes.MD", std::vector<std::string>{"SKILL.md"}},
           {skill_md, "pdf.markdown", std::vector<std::string>{"SKILL.md"}},
           {archive, "my%20skill.skill", std::vector<std::string>{"SKILL.md", "a.md"}},
           {archive, "archive.bin", std::vector<std::string>{"SKILL.md", "a.md"}},
           {skill_md, "SKILL.txt", std::nullopt, "SKILL.txt makes no skill: SKILL.txt" + other_kind},
           {"PK\x05\x06", "pdf.zip", std::nullopt, "pdf.zip makes no skill: pdf.zip" + other_kind},
           {zip_of({{"pdf/a.md", "a"}}), "pdf%2Ezip", std::nullopt,
            "pdf.zip makes no skill: it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
           {"\xFF\xFE", "bad.md", std::nullopt, "bad.md makes no skill: its SKILL.md is not text (UTF-8)"},
           {skill_md, std::nullopt, std::nullopt, "say the file's x-name"},
       }) {
    // uploaded() expects exactly one POST, so the requests of the case before have to go first.
    fake().forget_requests();
    fake().route("POST", "/v1/orgs/o1/skills", Reply::json(201, skill_json("upload", std::nullopt)));
    auto answer = send_file(c.bytes, c.name);
    const std::string label = c.name.value_or("(no name)");
    // A case without paths is a refusal: its sentence is checked, and that no upload was made,
    // before the loop moves on.
    if (!c.paths) {
      ASSERT_FALSE(answer.ok) << label;
      EXPECT_EQ(answer.value, c.sentence) << label;
      EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/skills"), 0u) << label;
      continue;
    }
    ASSERT_TRUE(answer.ok) << label << ": " << answer.value.dump();
    auto [target, files] = uploaded();
    // Nothing stands between source and scripts, so a file that was sent carries no sourceUrl.
    EXPECT_TRUE(target.ends_with("&source=upload&scripts=false")) << target;
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.path);
    EXPECT_EQ(paths, *c.paths) << label;
  }
  // Called with JSON arguments the command has no raw bytes to read, and says so even though a
  // name was given.
  auto json_body = call("add_skill_bytes", {{"name", "x.md"}});
  EXPECT_FALSE(json_body.ok);
  EXPECT_EQ(json_body.value, "send the file's bytes as the call's body");
}

TEST_F(SkillImportTest, adds_the_file_chosen_in_the_dialog_and_nothing_when_it_is_closed) {
  fake().route("POST", "/v1/orgs/o1/skills", Reply::json(201, skill_json("upload", std::nullopt)));
  // An empty answer is the dialog being closed; the command must then succeed with null and not
  // fail.
  app().answer_next_open(std::nullopt);
  auto closed = call("pick_skill");
  ASSERT_TRUE(closed.ok);
  EXPECT_TRUE(closed.value.is_null());
  ASSERT_EQ(app().open_dialogs().size(), 1u);
  const auto dialog = app().open_dialogs()[0];
  EXPECT_EQ(dialog.title, "Add a skill");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].label, "Skills");
  EXPECT_EQ(dialog.filters[0].patterns, (std::vector<std::string>{"*.[zZ][iI][pP]", "*.[sS][kK][iI][lL][lL]", "*.[mM][dD]"}));
  EXPECT_FALSE(dialog.multiple);

  // One chosen entry is itself an error, as when the dialog gives back an address that is no file
  // path.
  app().answer_next_open_entries(std::vector<ChosenPath>{quorvel::core::fail(std::string(not_a_path))});
  EXPECT_EQ(call("pick_skill").value, "could not use that file: URL is not a valid path");
  // This file was never made. Its size can't be read, so the size check is skipped and the read
  // gives the reason.
  app().answer_next_open(std::vector<std::filesystem::path>{folder() / "gone.md"});
  auto gone = call("pick_skill");
  EXPECT_FALSE(gone.ok);
  // Only the start is compared, because the rest is the system's own message and differs between
  // platforms.
  EXPECT_TRUE(gone.value.get<std::string>().starts_with("gone.md can't be read: ")) << gone.value.dump();
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/skills"), 0u);

  // The stream is a temporary, destroyed at the end of this statement, so the text is written and
  // the file closed before the command opens it.
  std::ofstream(folder() / "Notes.Md") << skill_md;
  app().answer_next_open(std::vector<std::filesystem::path>{folder() / "Notes.Md"});
  auto picked = call("pick_skill");
  ASSERT_TRUE(picked.ok) << picked.value.dump();
  // The name is the one in the server's record, not one made from Notes.Md.
  EXPECT_EQ(picked.value["name"], "pdf");
  // The refused choices above sent nothing, so this is the test's only upload.
  auto [target, files] = uploaded();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].bytes, skill_md);
}

// A file larger than any skill's is refused by its size, before a byte of it is read: a staged file
// by the size the page declared, a chosen one by the size the disk gives.
TEST_F(SkillImportTest, refuses_a_file_larger_than_any_skill_by_its_size_before_reading_it) {
  // The limit is 100 × 1024 × 1024 = 104857600 bytes, which the sentence below calls 100 MB.
  const std::uint64_t largest = state::Skills::largest_file;
  EXPECT_EQ(largest, 104'857'600u);
  const std::string refused = " makes no skill: it is over 100 MB: no skill's file is as large";
  uploads::StagedUploads staged(folder() / "staged");
  // Only the first part has come: a file of the largest size waits for the rest, one byte more does not.
  auto sent = [&](const std::string& id, std::uint64_t total) {
    // Declares the full size but delivers just the first 1024 bytes, at offset 0.
    EXPECT_TRUE(staged.append("main", id, 0, total, std::string(1024, 'P')).ok());
    auto file = staged.take("main", id).value();
    uploads::StagedHeaders named;
    // The staged file is passed by headers that point to it, which is why the call's own body
    // stays empty. The file is held here until the call returns.
    uploads::name_staged(named, *file);
    commands::Headers headers{{"x-name", "big.zip"}};
    for (auto& [k, v] : named) headers[k] = v;
    return call_raw("add_skill_bytes", commands::RawBody{{}, std::move(headers)});
  };
  // The limit is inclusive: a file of exactly the largest size passes the size check and fails
  // only because the rest of it hasn't come.
  EXPECT_EQ(sent("u-at", largest).value, "the upload isn't complete: 1024 of 104857600 bytes came");
  // One byte more is refused for its size, and the missing parts aren't mentioned, which shows
  // that the size is judged first.
  EXPECT_EQ(sent("u-over", largest + 1).value, "big.zip" + refused);

  // A sparse file: its size costs the disk nothing.
  const auto huge = folder() / "huge.skill";
  // The file has to exist before resize_file can extend it, so it is created empty and closed.
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, largest + 1);
  app().answer_next_open(std::vector<std::filesystem::path>{huge});
  auto picked = call("pick_skill");
  EXPECT_FALSE(picked.ok);
  EXPECT_EQ(picked.value, "huge.skill" + refused);
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/skills"), 0u);
}

}  // namespace
}  // namespace quorvel
