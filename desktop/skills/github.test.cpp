/*
 * Checks the import of a skill from GitHub at three depths: the reading of addresses and building
 * of the archive's URL without any network, the download alone, and the whole import down to the
 * checked files. The latter two run against a fake GitHub, whose origin is passed in place of the
 * real one, on a runtime that the fixture owns. Error sentences are compared in full where they
 * are fixed, and by their beginning where a library's own text follows.
 */
#include "skills/github.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "knowledge/fetch.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_github.hpp"

namespace quorvel::skills::github {
namespace {

using quorvel::testing::FakeGithub;
using quorvel::testing::PackageFile;
using quorvel::testing::Reply;
using quorvel::testing::redirect_to;
using quorvel::testing::repository_zip;

using quorvel::testing::run_task;

// The refusal sentence ends with this address, so it must stay equal to what `example_address`
// builds in the code under test.
const std::string example = "https://github.com/veskand/skills/tree/main/brand-carousel";

// One typed address with its expected parts. A row without `read` must be refused, and its `label`
// is then not looked at.
struct AddressRow {
  const char* typed;
  std::optional<Address> read;  // none: no address
  const char* label = "";
};

TEST(GithubAddress, reads_the_forms_a_browser_shows_and_refuses_the_rest) {
  const std::string refused = " is no GitHub repository's address: copy the skill's folder's from GitHub, like ";
  // Beyond the plain forms, the rows settle the edges. A port, a query and a fragment are accepted
  // and leave no trace in the label. The no-break and em spaces around one address are trimmed
  // like ordinary ones. A doubled slash after the ref survives as the path "/x". "blob/main" is
  // refused because it names no file, and "github.com.evil.test" because the whole host is
  // compared, not its beginning.
  for (const auto& row : std::initializer_list<AddressRow>{
           {"  github.com/someone/tools/ ", Address{"someone", "tools", "HEAD", ""}, "https://github.com/someone/tools"},
           {"https://github.com/someone/tools/tree/main/skills/pdf", Address{"someone", "tools", "main", "skills/pdf"},
            "https://github.com/someone/tools/tree/main/skills/pdf"},
           {"https://github.com/someone/tools/blob/main/skills/pdf/SKILL.md",
            Address{"someone", "tools", "main", "skills/pdf"}, "https://github.com/someone/tools/tree/main/skills/pdf"},
           {"github.com/someone/tools/blob/main/README.md", Address{"someone", "tools", "main", ""},
            "https://github.com/someone/tools/tree/main"},
           {"github.com/someone/tools/tree/HEAD", Address{"someone", "tools", "HEAD", ""},
            "https://github.com/someone/tools"},
           {"github.com/someone/tools/tree/HEAD/a", Address{"someone", "tools", "HEAD", "a"},
            "https://github.com/someone/tools/tree/HEAD/a"},
           {"github.com/someone/tools/tree/feature/x/skills", Address{"someone", "tools", "feature", "x/skills"},
            "https://github.com/someone/tools/tree/feature/x/skills"},
           {"github.com/someone/tools.git", Address{"someone", "tools", "HEAD", ""}, "https://github.com/someone/tools"},
           {"github.com/someone/tools.git.git/", Address{"someone", "tools", "HEAD", ""},
            "https://github.com/someone/tools"},
           {"http://WWW.GitHub.com/someone/tools?tab=readme#top", Address{"someone", "tools", "HEAD", ""},
            "https://github.com/someone/tools"},
           {"https://github.com:8443/someone/tools", Address{"someone", "tools", "HEAD", ""},
            "https://github.com/someone/tools"},
           {"\u00A0github.com/some%20one/t%C3%B6ols/tree/v1%2F2/a%20b/c\u2003", Address{"some one", "t\u00F6ols", "v1/2", "a b/c"},
            "https://github.com/some one/t\u00F6ols/tree/v1/2/a b/c"},
           {"github.com/someone/tools/tree/main//x", Address{"someone", "tools", "main", "/x"},
            "https://github.com/someone/tools/tree/main//x"},
           {"github.com/someone/tools/blob/main", std::nullopt},
           {"github.com/someone/tools/issues", std::nullopt},
           {"github.com/someone/tools/pulls/1/files", std::nullopt},
           {"github.com/someone", std::nullopt},
           {"github.com", std::nullopt},
           {"gist.github.com/someone/tools", std::nullopt},
           {"github.com.evil.test/someone/tools", std::nullopt},
           {"gitlab.com/someone/tools", std::nullopt},
           {"", std::nullopt},
       }) {
    auto read = read_address(row.typed);
    if (!row.read) {
      ASSERT_FALSE(read.ok()) << row.typed;
      // The address is quoted exactly as typed, untrimmed; for the empty row the sentence
      // therefore starts with " is no".
      EXPECT_EQ(read.error().message, row.typed + refused + example);
      continue;
    }
    ASSERT_TRUE(read.ok()) << row.typed << ": " << read.error().message;
    // The parts are compared one by one, so a failure tells which of them was split wrongly.
    EXPECT_EQ(read->owner, row.read->owner) << row.typed;
    EXPECT_EQ(read->repository, row.read->repository) << row.typed;
    EXPECT_EQ(read->ref, row.read->ref) << row.typed;
    EXPECT_EQ(read->path, row.read->path) << row.typed;
    // The label is built from decoded parts and does not lead back to the same address in every
    // case: the ref "v1/2" shows as "tree/v1/2", which would be read as the ref "v1" and the
    // folder "2".
    EXPECT_EQ(read->label(), row.label) << row.typed;
  }
}

TEST(GithubAddress, encodes_each_part_of_the_download_as_one_segment) {
  EXPECT_EQ(archive_url(*read_address("github.com/someone/tools/"), "https://github.com"),
            "https://github.com/someone/tools/archive/HEAD.zip");
  // The ref was decoded to "v1/2~x" and is encoded back into a single segment; the dot in "t.ools"
  // is encoded as well, though a URL would allow it.
  EXPECT_EQ(archive_url(*read_address("github.com/some%20one/t.ools/tree/v1%2F2~x"), "http://127.0.0.1:9"),
            "http://127.0.0.1:9/some%20one/t%2Eools/archive/v1%2F2%7Ex.zip");
  // Built by hand to put the hardest parts straight into the URL. Left as they are, ".." and "."
  // would be resolved away as path steps, "?" would start a query and "#" a fragment.
  EXPECT_EQ(archive_url(Address{"..", ".", "a?b#c", ""}, "https://github.com"),
            "https://github.com/%2E%2E/%2E/archive/a%3Fb%23c.zip");
}

// Gives each test its own runtime and fake GitHub. `download_of` stops at the archive's bytes,
// while `import_of` goes through every step to the checked skill.
class GithubDownload : public ::testing::Test {
 protected:
  // The resolve list is process-wide, so one left set would also govern the downloads of later
  // tests.
  void TearDown() override { testing::set_resolve(std::nullopt); }

  quorvel::core::Result<std::string> download_of(std::string typed, Asker asker = Asker::window) {
    auto address = read_address(typed);
    // EXPECT stands here because gtest's ASSERT macros return without a value, which a function
    // with a result can't do.
    EXPECT_TRUE(address.ok()) << typed;
    // `download` keeps a reference to the address, which holds because the local outlives
    // `run_task`, and that returns only with the result.
    return run_task(rt.executor(), download(*address, github.origin(), asker));
  }
  quorvel::core::Result<Fetched> import_of(std::string typed, Asker asker = Asker::window) {
    return run_task(rt.executor(), fetch_skill(std::move(typed), github.origin(), asker));
  }

  runtime::Runtime rt{2};
  FakeGithub github;
};

const std::string skill_md = "---\nname: pdf\ndescription: Reads PDFs.\n---\n\nRead it.\n";

TEST_F(GithubDownload, follows_the_redirect_to_the_archive_and_asks_with_the_page_agent_alone) {
  // These bytes are no zip, and the download must still succeed: the archive is first looked into
  // by `folder_files`.
  github.serve("someone", "tools", "main", "zip bytes");
  auto body = download_of("github.com/someone/tools/tree/main/skills/pdf");
  ASSERT_TRUE(body.ok()) << body.error().message;
  EXPECT_EQ(*body, "zip bytes");
  auto asked = github.server().requests();
  // One request for the archive's address and one for the place it redirects to. The folder in the
  // typed address appears in neither, since the whole repository is fetched.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].target, "/someone/tools/archive/main.zip");
  EXPECT_EQ(asked[1].target, "/codeload/someone/tools/zip/main");
  EXPECT_EQ(asked[0].header("user-agent"), knowledge::page_agent);
  // libcurl sends an Accept header of its own unless told not to; the empty "Accept:" in the
  // request is what keeps it away.
  for (const char* none : {"authorization", "cookie", "accept"}) EXPECT_FALSE(asked[0].has(none)) << none;
}

TEST_F(GithubDownload, tells_each_failure_of_github_once_without_asking_again) {
  struct Case {
    Reply reply;
    std::string sentence;
  };
  const std::string label = "https://github.com/someone/tools/tree/main/x";
  // The first three sentences are complete. The last two end in a colon because the transport's
  // own error text follows, and the check below compares only the beginning for that reason.
  for (auto& [reply, sentence] : std::vector<Case>{
           {Reply{404, "Not Found"}, "GitHub shows no " + label + ": check the address, and that the repository is public"},
           {Reply{451, ""}, "GitHub answered 451 for " + label},
           {Reply{503, ""}, "GitHub answered 503 for " + label},
           {Reply{.status = 200, .body = std::string(5000, 'z'), .cut_short = true}, "GitHub's download was cut short: "},
           {Reply{.status = 200, .close_before_answer = true}, "GitHub can't be reached: "},
       }) {
    // The server is kept for all rows, so its record is emptied to let the count below speak for
    // one row.
    github.server().forget_requests();
    github.answer("someone", "tools", "main", reply);
    auto body = download_of("github.com/someone/tools/tree/main/x");
    ASSERT_FALSE(body.ok()) << sentence;
    EXPECT_TRUE(body.error().message.starts_with(sentence)) << body.error().message;
    // Exactly one request per row shows that neither a 503 nor a broken connection is tried again.
    EXPECT_EQ(github.asked("someone", "tools", "main"), 1u) << sentence;
  }
}

TEST_F(GithubDownload, reads_an_archive_of_100_mib_and_stops_one_byte_past) {
  // Exactly 104,857,600 bytes, which is still allowed; the second reply is a single byte longer.
  github.answer("someone", "tools", "HEAD", Reply{200, std::string(largest_archive, 'P')});
  auto whole = download_of("github.com/someone/tools");
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  EXPECT_EQ(whole->size(), largest_archive);
  github.answer("someone", "tools", "HEAD", Reply{200, std::string(largest_archive + 1, 'P')});
  auto over = download_of("github.com/someone/tools");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message,
            "the repository is over 100 MB zipped: download the skill's folder and upload it as a zip");
}

TEST_F(GithubDownload, follows_ten_redirects_and_no_more) {
  // `hop(0)` is the plain archive path where the download starts, and `hop(3)` is the same path
  // with "3" after it.
  auto hop = [](int n) { return FakeGithub::archive_path("someone", "tools", "HEAD") + (n ? std::to_string(n) : ""); };
  // Hops 0 to 9 each lead to the next, so reaching `hop(10)` takes exactly ten redirects.
  for (int n = 0; n < 10; ++n) github.server().route("GET", hop(n), redirect_to(github.origin() + hop(n + 1)));
  github.server().route("GET", hop(10), Reply{200, "ten"});
  auto ten = download_of("github.com/someone/tools");
  ASSERT_TRUE(ten.ok()) << ten.error().message;
  EXPECT_EQ(*ten, "ten");
  // The last stop becomes one more redirect, the eleventh. The page behind it exists, so only the
  // limit can make the download fail.
  github.server().route("GET", hop(10), redirect_to(github.origin() + hop(11)));
  github.server().route("GET", hop(11), Reply{200, "eleven"});
  auto eleven = download_of("github.com/someone/tools");
  ASSERT_FALSE(eleven.ok());
  EXPECT_TRUE(eleven.error().message.starts_with("GitHub can't be reached: ")) << eleven.error().message;
  // The limit must act before the request goes out, not after the answer has come.
  EXPECT_EQ(github.server().count("GET", hop(11)), 0u);
}

TEST_F(GithubDownload, refuses_a_redirect_to_an_address_that_is_not_public_for_the_assistant_alone) {
  // An entry of the resolve list holds for one host and port, so the mirror's needs the port that
  // the fake server was given.
  const std::string port = std::to_string(github.server().port());
  // The names resolve here, without DNS; the metadata host's connection is refused before it exists.
  testing::set_resolve(std::vector<std::string>{"metadata.test:80:169.254.169.254", "mirror.test:" + port + ":127.0.0.1"});
  github.answer("someone", "tools", "HEAD", redirect_to("http://metadata.test/latest/meta-data/"));
  // Both askers are refused, but by different rules. The assistant may not reach an address that
  // is not public; the window is held back only by the rule that tests stay on this computer, so
  // its sentence is the general one.
  for (Asker asker : {Asker::assistant, Asker::window}) {
    auto refused = download_of("github.com/someone/tools", asker);
    ASSERT_FALSE(refused.ok());
    if (asker == Asker::assistant)
      EXPECT_EQ(refused.error().message,
                "GitHub can't be reached: the download was sent to an address that is not public");
    else
      EXPECT_TRUE(refused.error().message.starts_with("GitHub can't be reached: ")) << refused.error().message;
  }
  EXPECT_EQ(github.server().count("GET", "/latest/meta-data/"), 0u);

  // Another host on this computer is no public address either; the origin's own host is.
  github.answer("someone", "tools", "HEAD", redirect_to("http://mirror.test:" + port + "/elsewhere"));
  // The same server answers for mirror.test, so the two outcomes below differ only by who asks,
  // not by what is reached.
  github.server().route("GET", "/elsewhere", Reply{200, "moved"});
  EXPECT_EQ(download_of("github.com/someone/tools", Asker::assistant).error().message,
            "GitHub can't be reached: the download was sent to an address that is not public");
  EXPECT_EQ(download_of("github.com/someone/tools", Asker::window).value(), "moved");
  github.serve("someone", "tools", "HEAD", "same host");
  // The redirect here stays on the origin's host, which the assistant may follow although the
  // server is on this computer.
  EXPECT_EQ(download_of("github.com/someone/tools", Asker::assistant).value(), "same host");
}

TEST_F(GithubDownload, takes_the_folder_alone_from_the_repository_archive) {
  // The folder "pdf-tools" begins with the wanted folder's name and must stay out. Inside the
  // wanted folder the link, the `.git` entry and the `._` file must not reach the skill either.
  github.serve("someone", "tools", "main",
               repository_zip("tools-main", {
                                                {"README.md", "top"},
                                                {"skills/", ""},
                                                {"skills/pdf/", ""},
                                                {"skills/pdf/SKILL.md", skill_md},
                                                {"skills/pdf/scripts/", ""},
                                                {"skills/pdf/scripts/run.py", "print()", 0755},
                                                {"skills/pdf/notes.txt", "plain", 0644},
                                                {"skills/pdf/link", "SKILL.md", 0777, true},
                                                {"skills/pdf/.git/config", "x"},
                                                {"skills/pdf/._SKILL.md", "x"},
                                                {"skills/pdf-tools/SKILL.md", "---\nname: other\n---\n"},
                                                {"skills/pdf-tools/big.bin", "x"},
                                            }));
  auto skill = import_of("github.com/someone/tools/tree/main/skills/pdf");
  ASSERT_TRUE(skill.ok()) << skill.error().message;
  EXPECT_EQ(skill->skill.md.frontmatter.name, "pdf");
  EXPECT_EQ(skill->label, "https://github.com/someone/tools/tree/main/skills/pdf");
  std::vector<std::tuple<std::string, std::string, bool>> files;
  for (const auto& f : skill->skill.files) files.emplace_back(f.path, f.bytes, f.executable);
  // The order matters in this comparison, and it is not the archive's: notes.txt comes before
  // scripts/run.py, though it was packed after it. Only the file packed with mode 0755 counts as
  // executable.
  EXPECT_EQ(files, (std::vector<std::tuple<std::string, std::string, bool>>{
                       {"SKILL.md", skill_md, false}, {"notes.txt", "plain", false}, {"scripts/run.py", "print()", true}}));
}

// The limit is tried from both sides, with 4000 and with 4001 entries in the folder.
TEST_F(GithubDownload, counts_4000_entries_inside_the_folder_and_refuses_one_more) {
  for (std::size_t inside : {limits::archive_entries, limits::archive_entries + 1}) {
    std::vector<PackageFile> entries{{"SKILL.md", skill_md}};
    // Folders count as entries; entries outside the folder do not.
    for (std::size_t i = 1; i < inside; ++i) entries.push_back({"d" + std::to_string(i) + "/", ""});
    std::vector<PackageFile> under;
    for (auto& e : entries) under.push_back({"pdf/" + e.name, e.content});
    // With these ten the archive lists at least 4010 entries even in the accepted case, so a count
    // over the whole archive would fail it.
    for (int i = 0; i < 10; ++i) under.push_back({"pdf-other/" + std::to_string(i), ""});
    github.serve("someone", "tools", "main", repository_zip("tools-main", under));
    auto skill = import_of("github.com/someone/tools/tree/main/pdf");
    if (inside == limits::archive_entries) {
      EXPECT_TRUE(skill.ok()) << skill.error().message;
    } else {
      ASSERT_FALSE(skill.ok());
      EXPECT_EQ(skill.error().message, "github.com/someone/tools/tree/main/pdf makes no skill: it lists over 4000 "
                                       "entries: no skill holds as many");
    }
  }
}

TEST_F(GithubDownload, names_the_address_as_given_before_each_reason) {
  struct Case {
    std::string typed;
    std::optional<std::string> zip;  // none: GitHub answers 404
    std::string reason;
  };
  // The rows fail at ever later steps of the import: reading the address, the download, opening
  // the zip, finding files in the folder, and checking the skill. A folder that holds only other
  // folders counts as having no files.
  for (const auto& [typed, zip, reason] : std::vector<Case>{
           {" github.com/someone ", std::nullopt,
            " github.com/someone  is no GitHub repository's address: copy the skill's folder's from GitHub, like " + example},
           {"github.com/someone/tools/tree/main/gone", std::nullopt,
            "GitHub shows no https://github.com/someone/tools/tree/main/gone: check the address, and that the repository "
            "is public"},
           {"github.com/someone/tools/tree/main/pdf", "not a zip", "it is no zip: "},
           {"github.com/someone/tools/tree/main/empty", repository_zip("tools-main", {{"empty/", ""}, {"empty/sub/", ""}}),
            "GitHub shows no files in https://github.com/someone/tools/tree/main/empty"},
           {"github.com/someone/tools/tree/main/notes", repository_zip("tools-main", {{"notes/README.md", "x"}}),
            "it holds no SKILL.md: a skill is a folder with a SKILL.md at its top"},
       }) {
    // The first row sets up a 404 as well, but its address is refused before anything is asked.
    if (zip)
      github.serve("someone", "tools", "main", *zip);
    else
      github.answer("someone", "tools", "main", Reply{404, ""});
    auto skill = import_of(typed);
    ASSERT_FALSE(skill.ok()) << typed;
    // The typed text leads each sentence with its spaces kept. In the first row it stands there
    // twice, once from the import and once from the refusal of the address.
    EXPECT_TRUE(skill.error().message.starts_with(typed + " makes no skill: " + reason)) << skill.error().message;
  }
}

}  // namespace
}  // namespace quorvel::skills::github
