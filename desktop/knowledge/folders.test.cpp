#include "knowledge/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::knowledge {
namespace {

namespace fs = std::filesystem;
using testing::HomeVariable;
using testing::TempHome;

const std::string hidden_tail = " is a hidden folder or inside one: add it in Quorvel's Settings if the AI engine may read it";

// A home with the application's data folder in it, the member's own folders, hidden ones and links.
class FolderChecks : public ::testing::Test {
 protected:
  FolderChecks() : variable_(temp_.path()) {
    home = fs::canonical(temp_.path());
    knowledge = home / "Library" / "Application Support" / "net.veskand.quorvel" / "knowledge";
    for (auto sub : {"Documents/notes", ".ssh", ".config/quorvel-notes"}) fs::create_directories(home / sub);
    fs::create_directories(knowledge / "files");
    std::ofstream(home / "notes.txt") << "a file, not a folder";
    fs::create_directory_symlink(home, home / "to-home");
    fs::create_directory_symlink(home / ".ssh", home / "Documents" / "to-keys");
  }

  std::string answer(std::string_view text, Asker asker = Asker::window) {
    auto checked = checked_folder(text, knowledge, asker);
    return checked ? "ok " + *checked : checked.error().message;
  }

  TempHome temp_;
  HomeVariable variable_;
  fs::path home, knowledge;
};

TEST_F(FolderChecks, refuses_the_disk_the_home_folder_and_the_data_folder_with_what_holds_them) {
  const std::string data = knowledge.parent_path().string();
  for (const std::string& text : {std::string("/"), home.string(), home.string() + "/", (home / "to-home").string(),
                                  (home / "Documents" / "..").string(), home.parent_path().string(),
                                  (home / "Library").string(), data, (knowledge / "files").string()}) {
    EXPECT_EQ(answer(text), std::string(too_wide)) << text;
  }
}

TEST_F(FolderChecks, answers_the_trimmed_canonical_path_or_says_it_is_not_a_folder) {
  const std::string documents = (home / "Documents").string();
  struct Case {
    std::string text;
    std::string want;
  };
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

TEST_F(FolderChecks, keeps_the_assistant_out_of_hidden_folders_but_not_the_member) {
  const std::string keys = (home / ".ssh").string();
  const std::string inner = (home / ".config" / "quorvel-notes").string();
  struct Case {
    std::string text;
    std::string window, assistant;
  };
  const Case cases[] = {
      {keys, "ok " + keys, keys + hidden_tail},
      {inner, "ok " + inner, inner + hidden_tail},
      // The link's own name is plain; where it leads is not.
      {(home / "Documents" / "to-keys").string(), "ok " + keys, keys + hidden_tail},
      {(home / "Documents").string(), "ok " + (home / "Documents").string(), "ok " + (home / "Documents").string()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.text, Asker::window), c.window) << c.text;
    EXPECT_EQ(answer(c.text, Asker::assistant), c.assistant) << c.text;
  }
}

TEST_F(FolderChecks, refuses_a_name_that_is_not_utf8_once_it_is_known_to_be_a_folder) {
  fs::create_directory(home / "Documents" / "caf\xe9");
  for (auto asker : {Asker::window, Asker::assistant})
    EXPECT_EQ(answer((home / "Documents" / "caf\xe9").string(), asker), std::string(not_storable));
  // Made text for the dialog, the same name holds U+FFFD and names nothing.
  EXPECT_EQ(answer((home / "Documents" / "caf\xef\xbf\xbd").string()),
            (home / "Documents" / "caf\xef\xbf\xbd").string() + " is not a folder");
}

TEST_F(FolderChecks, finds_the_home_folder_in_the_user_database_when_home_is_empty) {
  HomeVariable empty("");
  passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(home_folder(), fs::path(entry->pw_dir));
  std::error_code ec;
  if (!fs::is_directory(entry->pw_dir, ec)) GTEST_SKIP() << "this user's home folder does not exist";
  EXPECT_EQ(answer(entry->pw_dir), std::string(too_wide));
}

TEST_F(FolderChecks, leaves_the_data_folder_tests_out_when_it_cannot_be_resolved) {
  // A knowledge folder that is not there: only the disk and the home folder are refused.
  knowledge = home / "elsewhere" / "knowledge";
  EXPECT_EQ(answer((home / "Library").string()), "ok " + (home / "Library").string());
  EXPECT_EQ(answer(home.string()), std::string(too_wide));
}

}  // namespace
}  // namespace quorvel::knowledge
