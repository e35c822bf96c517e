/*
 * Builds homes, a data folder and links in a temporary tree, then compares the check's answers
 * with the exact path or sentence expected. The tests that go through answer use the Places the
 * constructor fills by hand, and a test may change that value first to move a home. The tests that
 * pass a knowledge folder instead have the places looked up from HOME and the user database. Some
 * rows name real trees of the machine, such as /proc or /boot, and drop out where those do not
 * exist.
 */
#include "knowledge/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "support/temp_home.hpp"

namespace quorvel::knowledge {
namespace {

namespace fs = std::filesystem;
using testing::HomeVariable;
using testing::TempHome;

// A home with the application's data folder in it, the member's own folders, hidden ones, another
// user's home beside it and links to each.
class FolderChecks : public ::testing::Test {
 protected:
  FolderChecks() : variable_(temp_.path() / "home" / "me") {
    // The check answers with canonical paths, so the expected ones must start from a canonical
    // root: a temporary directory reached through a link would otherwise make every comparison of
    // paths differ.
    root = fs::canonical(temp_.path());
    home = root / "home" / "me";
    other = root / "home" / "bob";
    knowledge = home / ".local" / "share" / "net.veskand.quorvel" / "knowledge";
    // Also creates the home folder itself, which the file and the links below need.
    for (auto sub : {"Documents/notes", ".ssh", ".config/quorvel-notes"}) fs::create_directories(home / sub);
    fs::create_directories(knowledge / "files");
    fs::create_directories(other / "notes");
    fs::create_directories(root / "shared");
    std::ofstream(home / "notes.txt") << "a file, not a folder";
    fs::create_directory_symlink(home, home / "to-home");
    fs::create_directory_symlink(home / ".ssh", home / "Documents" / "to-keys");
    // These links lead out of the temporary tree to the real /etc and /proc, so the refusal has to
    // come from where a link ends, not from its harmless place in Documents.
    fs::create_directory_symlink("/etc", home / "Documents" / "to-etc");
    fs::create_directory_symlink("/proc/self", home / "Documents" / "to-proc");
    fs::create_directory_symlink(other / "notes", home / "Documents" / "to-bob");
    fs::create_directory_symlink(home / "Documents" / "notes", home / "Documents" / "to-notes");
    // In the order home, data, other homes. The data folder is the parent of the knowledge folder,
    // as places_here derives it.
    places = {home, knowledge.parent_path(), {other}};
  }

  // Folds both outcomes into one string, so that a table row needs a single comparison: an
  // accepted folder reads "ok " and its path, a refusal reads as its bare sentence.
  std::string answer(std::string_view text) {
    auto checked = checked_folder(text, places);
    return checked ? "ok " + *checked : checked.error().message;
  }

  // Must stay declared before variable_: members are initialised in this order, and variable_ is
  // built from this one's path.
  TempHome temp_;
  HomeVariable variable_;
  fs::path root, home, other, knowledge;
  Places places;
};

// Every kind of place, as written and through a link; the rows are recorded as the test's
// properties (--gtest_output=json) so that the table can be shown as it was checked.
TEST_F(FolderChecks, refuses_the_disk_home_data_hidden_system_and_other_users_folders_and_links_into_them) {
  enum class Kind { accepted, too_wide, hidden, system, others };
  struct Case {
    std::string label;  // the path with the test's folders named
    std::string text;
    Kind kind;
    // Also decides whether the row runs at all, since a row whose target is no folder here is
    // skipped. The too_wide sentence names no path, so there this serves only that purpose.
    fs::path resolved;  // where it leads, for the sentence
  };
  const fs::path data = knowledge.parent_path();
  const fs::path docs = home / "Documents";
  // /proc/self leads to the folder of the process that asks, so the expected path carries this
  // test's own process id.
  const std::string pid = std::to_string(::getpid());
  // Several rows fit two refusals and so fix which one wins. ~/.local is hidden but holds the data
  // folder, and /proc/self/root starts in a system tree but ends at the disk's root: both must
  // answer too_wide. The /etc row has white space around it to show that trimming comes before the
  // system test.
  std::vector<Case> cases = {
      {"/", "/", Kind::too_wide, "/"},
      {"~ (HOME)", home.string(), Kind::too_wide, home},
      {"~/", home.string() + "/", Kind::too_wide, home},
      {"~/to-home -> ~", (home / "to-home").string(), Kind::too_wide, home},
      {"~/Documents/..", (docs / "..").string(), Kind::too_wide, home},
      {"the folder holding ~", home.parent_path().string(), Kind::too_wide, home},
      {"~/.local (holds the data folder)", (home / ".local").string(), Kind::too_wide, home},
      {"the data folder", data.string(), Kind::too_wide, data},
      {"the data folder's knowledge/files", (knowledge / "files").string(), Kind::too_wide, data},
      {"/proc/self/root -> /", "/proc/self/root", Kind::too_wide, "/"},
      {"~/.ssh", (home / ".ssh").string(), Kind::hidden, home / ".ssh"},
      {"~/.config/quorvel-notes", (home / ".config" / "quorvel-notes").string(), Kind::hidden,
       home / ".config" / "quorvel-notes"},
      {"~/Documents/to-keys -> ~/.ssh", (docs / "to-keys").string(), Kind::hidden, home / ".ssh"},
      {"/proc", "/proc", Kind::system, "/proc"},
      {"/proc/self -> /proc/<pid>", "/proc/self", Kind::system, "/proc/" + pid},
      {"/sys", "/sys", Kind::system, "/sys"},
      {"/dev", "/dev", Kind::system, "/dev"},
      {"/dev/shm", "/dev/shm", Kind::system, "/dev/shm"},
      {"/run", "/run", Kind::system, "/run"},
      {"/etc", " /etc\n", Kind::system, "/etc"},
      {"/boot", "/boot", Kind::system, "/boot"},
      {"/usr", "/usr", Kind::system, "/usr"},
      {"/usr/share", "/usr/share", Kind::system, "/usr/share"},
      {"/var", "/var", Kind::system, "/var"},
      {"/var/tmp", "/var/tmp", Kind::system, "/var/tmp"},
      {"/root", "/root", Kind::system, "/root"},
      {"~/Documents/to-etc -> /etc", (docs / "to-etc").string(), Kind::system, "/etc"},
      {"~/Documents/to-proc -> /proc/<pid>", (docs / "to-proc").string(), Kind::system, "/proc/" + pid},
      {"another user's home", other.string(), Kind::others, other},
      {"inside another user's home", (other / "notes").string(), Kind::others, other / "notes"},
      {"~/Documents/to-bob -> inside another user's home", (docs / "to-bob").string(), Kind::others, other / "notes"},
      {"~/Documents", docs.string(), Kind::accepted, docs},
      {"~/Documents/notes", (docs / "notes").string(), Kind::accepted, docs / "notes"},
      {"~/Documents/to-notes -> ~/Documents/notes", (docs / "to-notes").string(), Kind::accepted, docs / "notes"},
      {"a folder beside the homes", (root / "shared").string(), Kind::accepted, root / "shared"},
  };
  // Where the system keeps its own links (/bin into /usr on Debian), they are refused where they lead.
  if (fs::is_symlink("/bin")) cases.push_back({"/bin -> /usr/bin", "/bin", Kind::system, fs::canonical("/bin")});
  // Top-level folders outside the system trees are accepted. One that is a link is left out,
  // because its answer would name the link's target instead.
  for (const char* plain : {"/mnt", "/opt", "/srv", "/media"})
    if (fs::is_directory(plain) && !fs::is_symlink(plain)) cases.push_back({plain, plain, Kind::accepted, plain});
  for (const auto& c : cases) {
    std::error_code ec;
    if (!fs::is_directory(c.resolved, ec)) continue;  // a tree this system has not
    std::string want;
    switch (c.kind) {
      case Kind::accepted: want = "ok " + c.resolved.string(); break;
      case Kind::too_wide: want = std::string(too_wide); break;
      case Kind::hidden: want = c.resolved.string() + std::string(hidden_folder); break;
      case Kind::system: want = c.resolved.string() + std::string(system_folder); break;
      case Kind::others: want = c.resolved.string() + std::string(others_home); break;
    }
    const std::string got = answer(c.text);
    EXPECT_EQ(got, want) << c.label;
    // The label is the property's key, so each row needs its own. The refusal is recorded in full,
    // an acceptance as one word.
    RecordProperty(c.label, got.starts_with("ok ") ? "accepted" : "refused: " + got);
  }
}

TEST_F(FolderChecks, answers_the_trimmed_canonical_path_or_says_it_is_not_a_folder) {
  const std::string documents = (home / "Documents").string();
  struct Case {
    std::string text;
    std::string want;
  };
  // An accepted folder is answered by its canonical path, a text that names no folder by the
  // trimmed text as given: "  ./Documents " keeps its "./" in the sentence. The third row passes
  // through a link and a "..", and both must be gone from the answer.
  const Case cases[] = {
      {documents, "ok " + documents},
      {" \t" + documents + "/\n\u3000\u00a0", "ok " + documents},  // Unicode white space, not only ASCII
      {(home / "to-home" / "Documents" / "notes" / "..").string(), "ok " + documents},
      {"Documents", "Documents is not a folder"},
      {"  ./Documents ", "./Documents is not a folder"},
      {(home / "notes.txt").string(), (home / "notes.txt").string() + " is not a folder"},
      {(home / "gone").string(), (home / "gone").string() + " is not a folder"},
      {"", " is not a folder"},
      {" \n ", " is not a folder"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.text), c.want) << c.text;
}

// Root's home lies in /root: its own folders stay readable, the rest of the tree does not.
TEST_F(FolderChecks, a_home_inside_a_system_tree_keeps_its_own_folders_readable) {
  // Lies under /var, one of the system trees, so the folder made here is a home inside a refused
  // tree. mkdtemp replaces the X characters in this array, which then holds the real path.
  char pattern[] = "/var/tmp/quorvel-home-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path kept = fs::canonical(pattern);
  fs::create_directories(kept / "notes");
  // Only the home moves; the data folder and the other user's home stay in the temporary tree.
  places.home = kept;
  EXPECT_EQ(answer((kept / "notes").string()), "ok " + (kept / "notes").string());
  EXPECT_EQ(answer(kept.string()), std::string(too_wide));
  EXPECT_EQ(answer("/var/lib"), "/var/lib" + std::string(system_folder));
  EXPECT_EQ(answer("/var/tmp"), std::string(too_wide));  // it holds the home
  fs::remove_all(kept);
}

TEST_F(FolderChecks, reads_the_places_from_home_and_the_user_database) {
  auto here = places_here(knowledge);
  // Stops the test here if either is missing, since the next lines dereference both.
  ASSERT_TRUE(here.home && here.data);
  EXPECT_EQ(*here.home, home);
  EXPECT_EQ(*here.data, knowledge.parent_path());
  // Every other user's existing home is there, but none of "/" (systemd's users) or of this user.
  std::set<fs::path> expected;
  ::setpwent();
  // The entry may be overwritten by the next getpwent call, so what is needed from it is copied
  // within the loop's body.
  while (passwd* entry = ::getpwent()) {
    std::error_code ec;
    auto dir = fs::canonical(entry->pw_dir, ec);
    // A home that does not exist sets ec and is left out. Users who share a home give one entry in
    // the set.
    if (!ec && entry->pw_uid != ::getuid() && dir != "/") expected.insert(dir);
  }
  ::endpwent();
  // Compared as sets, so neither order nor repeats in other_homes matter.
  EXPECT_EQ(std::set<fs::path>(here.other_homes.begin(), here.other_homes.end()), expected);
  EXPECT_EQ(std::ranges::count(here.other_homes, fs::path("/")), 0);
  // Through the real places, /proc is refused as the assistant's tool gives it.
  auto proc = checked_folder("/proc", knowledge);
  ASSERT_FALSE(proc.ok());
  EXPECT_EQ(proc.error().message, "/proc" + std::string(system_folder));
}

TEST_F(FolderChecks, refuses_a_name_that_is_not_utf8_once_it_is_known_to_be_a_folder) {
  // The byte E9 alone is no valid UTF-8. The folder does exist, so the refusal is about the name
  // and not about a missing folder.
  fs::create_directory(home / "Documents" / "caf\xe9");
  EXPECT_EQ(answer((home / "Documents" / "caf\xe9").string()), std::string(not_storable));
  // Made text for the dialog, the same name holds U+FFFD and names nothing.
  EXPECT_EQ(answer((home / "Documents" / "caf\xef\xbf\xbd").string()),
            (home / "Documents" / "caf\xef\xbf\xbd").string() + " is not a folder");
}

TEST_F(FolderChecks, finds_the_home_folder_in_the_user_database_when_home_is_empty) {
  HomeVariable empty("");
  passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  // The entry's path comes back as it is written there, not made canonical.
  ASSERT_EQ(home_folder(), fs::path(entry->pw_dir));
  std::error_code ec;
  // Without the folder the check would answer that it is not a folder, and the comparison below
  // would fail for a reason of the machine's.
  if (!fs::is_directory(entry->pw_dir, ec)) GTEST_SKIP() << "this user's home folder does not exist";
  EXPECT_EQ(checked_folder(entry->pw_dir, knowledge).error().message, std::string(too_wide));
}

TEST_F(FolderChecks, leaves_the_data_folder_tests_out_when_it_cannot_be_resolved) {
  // A knowledge folder that is not there: only the disk and the home folder are refused.
  knowledge = home / "elsewhere" / "knowledge";
  fs::create_directories(home / "Library");
  auto library = checked_folder((home / "Library").string(), knowledge);
  // On a refusal value_or gives a word that cannot equal the path, so the test fails with a
  // readable difference.
  EXPECT_EQ(library.value_or("refused"), (home / "Library").string());
  EXPECT_EQ(checked_folder(home.string(), knowledge).error().message, std::string(too_wide));
}

}  // namespace
}  // namespace quorvel::knowledge
