/*
 * These tests run install on a real folder in a temporary home and judge it by what is on disk
 * afterwards. SetUp writes a whole 2.17.0 install, and a test then offers a good package, a
 * refused one, or one whose installation is cut short. Most checks come as a pair:
 * complete_install says which version the folder holds, and siblings shows whether anything was
 * left next to it. The step hook that install accepts serves to count unpacked files and to end a
 * child process at a chosen moment.
 */
#include "updates/package.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"
#include "support/update_host.hpp"
#include "support/wait.hpp"

namespace quorvel::updates::package {
namespace {

namespace fs = std::filesystem;
using testing::install_files;
using testing::make_install;
using testing::package_of;
using testing::PackageFile;
using testing::TempHome;
using testing::slurp;
using testing::zip_of;

// Whether folder holds exactly the install of version, every file whole.
bool complete_install(const fs::path& folder, std::string_view version) {
  for (const auto& f : install_files(version)) {
    auto path = folder / f.name;
    // A trailing slash marks a folder entry, as it does in a ZIP, so there is no content to
    // compare.
    if (f.name.ends_with('/')) {
      if (!fs::is_directory(path)) return false;
    } else if (slurp(path) != f.content) {
      return false;
    }
  }
  return true;
}

// Lists the names in the parent folder, the install itself included, so the wanted result is
// exactly "quorvel". A staging or backup folder left behind would show up as an extra name. The
// names are sorted because directory_iterator gives them in no fixed order.
std::vector<std::string> siblings(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder.parent_path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The ZIP with the uncompressed size that name's headers (local and central) declare set to size;
// its data and checksum stay those of the real content.
std::string declaring(std::string zip, std::string_view name, std::uint32_t size) {
  // ZIP numbers are little-endian. Going through uint8_t keeps bytes above 0x7f from turning
  // negative where char is signed.
  auto u16 = [&](std::size_t at) { return unsigned(std::uint8_t(zip[at])) | unsigned(std::uint8_t(zip[at + 1])) << 8; };
  // Writes the lowest byte first: 1024, which is 0x400, becomes the bytes 00 04 00 00.
  auto set32 = [&](std::size_t at) {
    for (int b = 0; b < 4; ++b) zip[at + b] = char((size >> (8 * b)) & 0xff);
  };
  // Distances are counted from the signature. The two headers keep the same fields at different
  // places, so one loop can serve both.
  struct Header {
    std::string_view signature;
    std::size_t size_at, name_length_at, name_at;
  };
  for (Header h : {Header{"PK\x03\x04", 22, 26, 30}, Header{"PK\x01\x02", 24, 28, 46}}) {
    // The search also passes through file data, so the signature alone proves nothing; the size is
    // changed only where the wanted name stands at the right distance too.
    for (auto at = zip.find(h.signature); at != std::string::npos; at = zip.find(h.signature, at + 4)) {
      if (zip.compare(at + h.name_at, u16(at + h.name_length_at), name) == 0) set32(at + h.size_at);
    }
  }
  return zip;
}

// The order of the members matters: folder is built from home.path(), so home has to be declared
// first. GoogleTest makes a new fixture for each test, so no test sees another's changes.
struct Package : ::testing::Test {
  TempHome home;
  fs::path folder = home.path() / "opt" / "quorvel";
  void SetUp() override { make_install(folder, "2.17.0"); }
};

TEST_F(Package, replaces_the_install_with_the_package_keeping_modes) {
  auto r = install(package_of("2.18.0"), folder, "2.18.0");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(complete_install(folder, "2.18.0"));
  EXPECT_EQ(*installed_version(folder), "2.18.0");
  struct stat st;
  // st_mode also carries the file type, so the mask 0777 leaves just the permission bits for the
  // comparison.
  ASSERT_EQ(::stat((folder / "quorvel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat((folder / "install.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(siblings(folder), std::vector<std::string>{"quorvel"});  // nothing left beside it
}

TEST_F(Package, refuses_a_package_that_is_not_a_whole_install_and_changes_nothing) {
  auto files_without = [](std::string_view version, std::string_view name) {
    auto files = install_files(version);
    std::erase_if(files, [&](const PackageFile& f) { return f.name == name; });
    return files;
  };
  auto not_executable = install_files("2.18.0");
  // Relies on install_files listing "quorvel" first. With another order a different file would
  // lose its mode and the row would not get the error it expects.
  not_executable[0].mode = 0644;
  // The proper install.json is taken out first, so the marker under test is the only one in the
  // archive.
  auto with_marker = [&](std::vector<PackageFile> marker) {
    auto files = files_without("2.18.0", "install.json");
    files.insert(files.end(), marker.begin(), marker.end());
    return zip_of(files);
  };
  struct Row {
    std::string name;
    std::string bytes;
    std::string error;
  };
  // Each row breaks one thing in an archive offered as 2.18.0. In the row with two versions the
  // wanted one comes last, so a parser that keeps the last duplicate would read 2.18.0 and let it
  // through.
  std::vector<Row> rows = {
      {"not a zip", "PK\x03\x04 garbage", "the package is not a ZIP archive"},
      {"another version", package_of("2.16.0"), "the package holds version 2.16.0, not 2.18.0"},
      {"no executable", zip_of(files_without("2.18.0", "quorvel")), "the package holds no executable \"quorvel\""},
      {"not executable", zip_of(not_executable), "the package holds no executable \"quorvel\""},
      {"no marker", zip_of(files_without("2.18.0", "install.json")), "the package is not a Quorvel install"},
      {"a marker that is a folder", with_marker({{"install.json/", ""}}),
       "the package is not a Quorvel install: its install.json is not a file"},
      {"a marker that is a folder with files", with_marker({{"install.json/version", "2.18.0"}}),
       "the package is not a Quorvel install: its install.json is not a file"},
      {"a marker giving its version twice", with_marker({{"install.json", R"({"version":"2.16.0","version":"2.18.0"})"}}),
       "the package is not a Quorvel install: install.json names no version"},
      {"climbs out", zip_of({{"../evil", "x"}}), "the package holds an unsafe name \"../evil\""},
      {"climbs out inside", zip_of({{"share/../../evil", "x"}}), "the package holds an unsafe name"},
      {"absolute", zip_of({{"/tmp/evil", "x"}}), "the package holds an unsafe name"},
      {"a link", zip_of({{"share", "/etc", 0777, true}}), "the package holds a link \"share\""},
  };
  for (const auto& row : rows) {
    auto r = install(row.bytes, folder, "2.18.0");
    ASSERT_FALSE(r) << row.name;
    // Only the beginning is compared, because some rows leave out the end of the message, such as
    // the offending name.
    EXPECT_TRUE(r.error().message.starts_with(row.error)) << row.name << ": " << r.error().message;
    // The rows share one install, so it is checked after each of them; otherwise damage would be
    // blamed on a later row.
    EXPECT_TRUE(complete_install(folder, "2.17.0")) << row.name;
    EXPECT_EQ(siblings(folder), std::vector<std::string>{"quorvel"}) << row.name;
  }
  // Seen from the install folder, "../evil" and "share/../../evil" both lead to opt/evil; seen
  // from opt, "../evil" leads to the home folder itself.
  EXPECT_FALSE(fs::exists(home.path() / "evil"));
  EXPECT_FALSE(fs::exists(home.path() / "opt" / "evil"));
}

TEST_F(Package, refuses_a_zip_bomb_before_writing_or_as_soon_as_a_file_outgrows_its_size) {
  auto with = [](std::vector<PackageFile> extra) {
    auto files = install_files("2.18.0");
    files.insert(files.end(), extra.begin(), extra.end());
    return zip_of(files);
  };
  struct Row {
    std::string name;
    std::string bytes;
    std::string error;
    int files_written;
  };
  // Two files declaring 3.75 GiB each: refused on the headers alone.
  auto huge = declaring(declaring(with({{"share/a", "a"}, {"share/b", "b"}}), "share/a", 0xf0000000u), "share/b",
                        0xf0000000u);
  // 16 MiB of zeros deflate to a few KiB; the headers say 1 KiB.
  auto lying = declaring(with({{"share/zeros", std::string(16u << 20, '\0')}}), "share/zeros", 1024);
  // 0xf0000000 bytes fit a 32-bit size field and stay below 4 GiB, so it takes the sum, 7.5 GiB,
  // to pass the limit. The count 0 shows that the sum is checked before the first file is written.
  // share/zeros is last in its archive, so three unpacked files are reported before the refusal.
  std::vector<Row> rows = {
      {"declared past the limit", huge, "the package unpacks to more than 4 GiB", 0},
      {"inflates past its size", lying, "the package holds \"share/zeros\" larger than it declares", 3},
  };
  for (const auto& row : rows) {
    int written = 0;
    // The comparison adds 1 for an unpacked file and 0 for any other step.
    auto r = install(row.bytes, folder, "2.18.0", [&](Step step) { written += step == Step::unpacked_file; });
    ASSERT_FALSE(r) << row.name;
    EXPECT_EQ(r.error().message, row.error) << row.name;
    EXPECT_EQ(written, row.files_written) << row.name;
    EXPECT_TRUE(complete_install(folder, "2.17.0")) << row.name;
    EXPECT_EQ(siblings(folder), std::vector<std::string>{"quorvel"}) << row.name;
  }
}

TEST_F(Package, refuses_a_missing_install_folder) {
  auto r = install(package_of("2.18.0"), home.path() / "nowhere", "2.18.0");
  ASSERT_FALSE(r);
  EXPECT_FALSE(fs::exists(home.path() / "nowhere"));
}

TEST_F(Package, an_interruption_at_any_moment_leaves_one_whole_install) {
  // The installation runs in a child that ends abruptly at the n-th moment it passes; afterwards
  // the folder must hold the old or the new install, whole, and a later installation must succeed.
  const auto package = package_of("2.18.0");
  // Both must turn true by the end, which proves that the stops fell on both sides of the moment
  // when the new install takes over.
  bool saw_new = false, saw_old = false;
  // The stop moves one moment further each round. If an installation passed 5 moments, rounds 1 to
  // 5 would end with 42, and round 6 would finish with 0 and leave the loop.
  for (int stop_at = 1;; ++stop_at) {
    fs::remove_all(home.path() / "opt");
    make_install(folder, "2.17.0");
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      int seen = 0;
      auto r = install(package, folder, "2.18.0", [&](Step) {
        // _exit runs no destructors or exit handlers, so install gets no chance to tidy up, and
        // the child does not remove the temporary home that the parent still uses.
        if (++seen == stop_at) ::_exit(42);
      });
      ::_exit(r ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    bool finished = WEXITSTATUS(status) == 0;
    // A status of 1 means that install itself reported a failure, which is neither an interruption
    // nor a success.
    ASSERT_TRUE(finished || WEXITSTATUS(status) == 42) << "stop " << stop_at;

    bool is_new = complete_install(folder, "2.18.0"), is_old = complete_install(folder, "2.17.0");
    EXPECT_TRUE(is_new || is_old) << "stop " << stop_at;
    saw_new |= is_new;
    saw_old |= is_old;
    // A third version tells this installation's result apart from either state the interruption
    // may have left. The siblings check below then shows that leftovers of the broken attempt are
    // gone as well.
    auto again = install(package_of("2.19.0"), folder, "2.19.0");
    ASSERT_TRUE(again) << "stop " << stop_at << ": " << again.error().message;
    EXPECT_TRUE(complete_install(folder, "2.19.0"));
    EXPECT_EQ(siblings(folder), std::vector<std::string>{"quorvel"}) << "stop " << stop_at;
    if (finished) break;
    ASSERT_LT(stop_at, 100);
  }
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
}

}  // namespace
}  // namespace quorvel::updates::package
