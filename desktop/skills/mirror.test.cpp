/*
 * Runs whole syncs against a fake skill server and checks the folders on disk, the requests sent,
 * the version record and the store's list. MirrorTest starts an app whose store lies in the test's
 * own folder, and its tests script the server's replies, sync, then change the server or the disk
 * and sync again. Replies held under a label let a test look at a sync midway. MirrorVersions
 * covers reading and writing the record without a server.
 */
#include "skills/mirror.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>

#include <boost/asio/use_future.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "skills/store.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/skill_server.hpp"

namespace quorvel::skills {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Reply;
using testing::SkillServer;
using testing::skill_archive;
using testing::skill_record;

// A file that can't be opened reads as an empty string, so a comparison with expected text also
// shows that the file is there.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test an app, a fake server for the organisation "o1" and two ways to sync: sync()
// waits for the result, while start_sync() returns at once so the test can act during the run.
class MirrorTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      // Puts in a store whose root is root(), so the paths the tests read and write are the ones
      // the mirror works on.
      parts.skills_store = Store::open(app().executor(), root(), folder() / "scratch").value();
    });
  }
  fs::path root() const { return folder() / "skills"; }
  Store& store() { return *state()->skills_store; }
  // The future's optional is empty when the sync was dropped before it gave a result, so tests
  // check it before they look inside.
  std::future<std::optional<quorvel::core::Result<void>>> start_sync() {
    return asio::co_spawn(app().executor(), testing::as_optional(run_sync()), asio::use_future);
  }
  quorvel::core::Result<void> sync() { return testing::run_task(app().executor(), run_sync()); }
  std::vector<std::string> archive_requests() {
    std::vector<std::string> targets;
    // Archive requests are told from the list request by "/versions/" in their target.
    for (const auto& r : fake().requests())
      if (r.target.find("/versions/") != std::string::npos) targets.push_back(r.target);
    return targets;
  }

  SkillServer server{fake(), "o1"};

 private:
  // mirror::sync takes the scope by reference, so this coroutine keeps it in its own frame until
  // the sync has ended.
  Task<void> run_sync() {
    QV_CO_TRY(auto scope, state()->scope());
    co_return co_await mirror::sync(store(), scope);
  }
};

TEST_F(MirrorTest, a_first_sync_fetches_every_enabled_skill_four_at_a_time_and_a_second_only_lists) {
  std::vector<json> skills;
  for (int i = 1; i <= 9; ++i) skills.push_back(skill_record("s" + std::to_string(i), "v1"));
  skills.push_back(skill_record("off", "v1", false));
  server.list(skills);
  // The first group is held; the later ones fail until the test has seen the group before them
  // through, so that a download sent early fails the sync.
  for (int i = 0; i < 4; ++i) server.archive(skills[i], {SkillServer::zip(skill_archive(skills[i]["name"]), "first")});
  for (int i = 4; i < 9; ++i) server.archive(skills[i], {Reply::refusal(500, "too early")});

  auto syncing = start_sync();
  // The list and the four archives of the first group make five requests.
  ASSERT_TRUE(fake().wait_for_requests(5));
  for (int i = 4; i < 8; ++i)
    server.archive(skills[i], {SkillServer::zip(skill_archive(skills[i]["name"]), "second")});
  // The second group's replies have to be in place before this, because releasing the first group
  // lets the sync ask for them.
  fake().release("first");
  // One list and eight archives; the ninth archive still answers 500 until the next line replaces
  // that reply.
  ASSERT_TRUE(fake().wait_for_requests(9));
  server.archive(skills[8], skill_archive("s9"));
  fake().release("second");
  auto synced = syncing.get();
  ASSERT_TRUE(synced && synced->ok()) << (synced ? synced->error().message : "dropped");

  auto requested = archive_requests();
  ASSERT_EQ(requested.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    // The order within a group is left open, so each request need only match some skill of its
    // group: request 5 is in group 1 and may be for skills 4 to 7, request 8 only for skill 8.
    const std::size_t group = i / 4;
    bool in_group = false;
    for (std::size_t j = group * 4; j < std::min<std::size_t>(9, group * 4 + 4); ++j)
      in_group = in_group || requested[i] == server.archive_path(skills[j]);
    EXPECT_TRUE(in_group) << requested[i];
  }
  for (int i = 1; i <= 9; ++i) {
    const auto name = "s" + std::to_string(i);
    EXPECT_EQ(read_text(root() / name / "SKILL.md"), testing::skill_md(name));
  }
  EXPECT_FALSE(fs::exists(root() / "off"));
  auto versions = mirror::read_versions(root());
  EXPECT_EQ(versions.size(), 9u);
  // The store keeps the whole list, so the disabled skill counts too: nine and one.
  EXPECT_EQ(store().skills().size(), 10u);

  fake().forget_requests();
  ASSERT_TRUE(sync().ok());
  // With the versions recorded and the folders there, the list is the only request.
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(fake().requests()[0].target, "/v1/orgs/o1/skills");
}

TEST_F(MirrorTest, follows_new_versions_removals_and_refusals_and_leaves_dot_folders_alone) {
  auto fresh = skill_record("fresh", "v1");
  auto off = skill_record("off", "v1");
  auto gone = skill_record("gone", "v1");
  auto broken = skill_record("broken", "v1");
  server.list({fresh, off, gone, broken});
  server.archive(fresh, skill_archive("fresh", {{"old.txt", "old"}}));
  for (auto* skill : {&off, &gone, &broken}) server.archive(*skill, skill_archive((*skill)["name"]));
  ASSERT_TRUE(sync().ok());

  // Of these four, only "stray" is a plain folder that no enabled skill claims, so only it should
  // be removed.
  write_text(root() / ".bundled" / "github" / "SKILL.md", "built in");
  write_text(root() / ".partial" / "leftover" / "x", "x");
  write_text(root() / "stray" / "SKILL.md", "made by hand");
  write_text(root() / "loose.txt", "a file, not a folder");

  fresh["version"] = "v2";
  off["enabled"] = false;
  gone["version"] = "v2";
  broken["version"] = "v2";
  server.list({fresh, off, gone, broken});
  // Without old.txt in the new archive, its absence later shows that the folder is replaced and
  // not merged; the true marks run.sh as executable.
  server.archive(fresh, skill_archive("fresh", {{"scripts/run.sh", "echo", true}}));
  server.archive(gone, {Reply::refusal(404, "No such version.")});
  // The sync must still succeed, though the folder unpacked from v1 is removed.
  server.archive(broken, "not a zip at all");
  ASSERT_TRUE(sync().ok());

  EXPECT_FALSE(fs::exists(root() / "fresh" / "old.txt"));
  EXPECT_EQ(read_text(root() / "fresh" / "scripts" / "run.sh"), "echo");
  struct stat st {};
  ASSERT_EQ(::stat((root() / "fresh" / "scripts" / "run.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_FALSE(fs::exists(root() / "off"));
  EXPECT_TRUE(fs::exists(root() / "gone" / "SKILL.md"));  // not found keeps what it had
  EXPECT_FALSE(fs::exists(root() / "broken"));
  EXPECT_FALSE(fs::exists(root() / "stray"));
  EXPECT_EQ(read_text(root() / ".bundled" / "github" / "SKILL.md"), "built in");
  // A sync empties only the partial folder of the skill it is unpacking, so another name below
  // ".partial" stays.
  EXPECT_TRUE(fs::exists(root() / ".partial" / "leftover" / "x"));
  EXPECT_TRUE(fs::exists(root() / "loose.txt"));
  // "gone" stays at v1 because its v2 was never unpacked; "off" and "broken" lost their entries
  // along with their folders.
  EXPECT_EQ(read_text(root() / ".versions.json"), "{\n  \"fresh\": \"v2\",\n  \"gone\": \"v1\"\n}");

  auto run = store().for_run();
  EXPECT_EQ(run.folder, root());
  EXPECT_FALSE(run.scratch);
  // "broken" is still enabled in the list but has no folder, so a run isn't offered it.
  ASSERT_EQ(run.skills.size(), 2u);
  EXPECT_EQ(run.skills[0].name, "fresh");
  EXPECT_EQ(run.skills[0].skill_md, root() / "fresh" / "SKILL.md");
  EXPECT_EQ(run.skills[1].name, "gone");
  fs::remove_all(root() / "gone");
  // A plain file under the skill's name doesn't count as its folder.
  write_text(root() / "gone", "a file where the folder was");
  ASSERT_EQ(store().for_run().skills.size(), 1u);
  fs::remove(root() / "gone");
  fs::create_directories(root() / "gone");

  // A folder removed by hand is noticed and fetched again, as is every skill once the record is lost.
  fs::remove_all(root() / "fresh");
  // The number makes the whole record read as empty, so "gone" is fetched although a folder of
  // that name exists.
  write_text(root() / ".versions.json", "{\"gone\": 1}");
  server.archive(gone, skill_archive("gone"));
  fake().forget_requests();
  ASSERT_TRUE(sync().ok());
  EXPECT_EQ(archive_requests().size(), 3u);  // fresh, gone, and broken, which never unpacked
  EXPECT_TRUE(fs::exists(root() / "fresh" / "SKILL.md"));
}

TEST_F(MirrorTest, a_sync_started_during_another_waits_and_then_finds_the_mirror_current) {
  auto skill = skill_record("notes", "v1");
  server.list({skill});
  server.archive(skill, {SkillServer::zip(skill_archive("notes"), "held")});
  auto first = start_sync();
  // The list and the held archive: the first sync now has the lock and can't finish until the
  // release.
  ASSERT_TRUE(fake().wait_for_requests(2));
  auto second = start_sync();
  fake().release("held");
  auto done = first.get();
  ASSERT_TRUE(done && done->ok());
  done = second.get();
  ASSERT_TRUE(done && done->ok());
  // The second sync finds v1 recorded and the folder in place, so it asks for no archive, yet it
  // fetches the list for itself.
  EXPECT_EQ(archive_requests().size(), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/skills"), 2u);
}

TEST_F(MirrorTest, a_name_that_is_no_folder_name_touches_nothing) {
  // These files stand where "..", ".partial" or ".bundled" could do damage if such a name were
  // joined to the root and its folder replaced.
  write_text(folder() / "outside" / "keep.txt", "mine");
  write_text(root() / ".partial" / "keep.txt", "partial");
  write_text(root() / ".bundled" / "SKILL.md", "built in");
  std::vector<json> skills;
  for (const char* name : {"..", "a/b", ".partial", ".bundled", "con", "ok"}) skills.push_back(skill_record(name, "v1"));
  server.list(skills);
  server.archive(skills.back(), skill_archive("ok"));
  ASSERT_TRUE(sync().ok());

  // Five of the six names are turned down before any download, which leaves the request for "ok".
  EXPECT_EQ(archive_requests(), std::vector<std::string>{server.archive_path(skills.back())});
  EXPECT_EQ(read_text(folder() / "outside" / "keep.txt"), "mine");
  EXPECT_EQ(read_text(root() / ".partial" / "keep.txt"), "partial");
  EXPECT_EQ(read_text(root() / ".bundled" / "SKILL.md"), "built in");
  EXPECT_FALSE(fs::exists(root() / "a"));
  auto run = store().for_run();
  ASSERT_EQ(run.skills.size(), 1u);
  EXPECT_EQ(run.skills[0].name, "ok");
  EXPECT_GE(log_entries("skill-left-out").size(), 5u);
}

TEST_F(MirrorTest, a_failed_write_names_the_skill_and_the_next_sync_starts_it_afresh) {
  auto skill = skill_record("notes", "v1");
  server.list({skill});
  server.archive(skill, skill_archive("notes"));
  // With a plain file in the way, write_partial can't make the skill's folder below ".partial".
  write_text(root() / ".partial", "a file where the partial folder goes");
  auto failed = sync();
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().message.starts_with("notes can't be unpacked on this computer: ")) << failed.error().message;
  // The store's list is replaced only at the end of a sync, so the failed one leaves it empty.
  EXPECT_TRUE(store().skills().empty());

  fs::remove(root() / ".partial");
  ASSERT_TRUE(sync().ok());
  EXPECT_TRUE(fs::exists(root() / "notes" / "SKILL.md"));
  EXPECT_EQ(store().skills().size(), 1u);

  fake().route("GET", "/v1/orgs/o1/skills", Reply::refusal(500, "down"));
  EXPECT_FALSE(sync().ok());
  EXPECT_TRUE(fs::exists(root() / "notes" / "SKILL.md"));  // a failed list changes nothing
}

TEST(MirrorVersions, reads_only_an_object_of_texts_and_writes_one_member_a_line) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("versions-" + std::to_string(::getpid()));
  fs::create_directories(root);
  struct Row {
    const char* text;
    std::size_t members;
  };
  // Only an object whose values are all texts yields members; an array, a number as value, text
  // after the object, a byte that isn't UTF-8 and an empty file each give none.
  for (const Row& row : {Row{" { \"a\" : \"1\" ,\n\"b\":\"2\"} \n", 2}, Row{"{}", 0}, Row{"[\"a\"]", 0},
                         Row{"{\"a\": 1}", 0}, Row{"{\"a\": \"1\"} x", 0}, Row{"{\"a\": \"\xff\"}", 0},
                         Row{"", 0}}) {
    write_text(root / ".versions.json", row.text);
    EXPECT_EQ(mirror::read_versions(root).size(), row.members) << row.text;
  }
  fs::remove(root / ".versions.json");
  EXPECT_TRUE(mirror::read_versions(root).empty());
  EXPECT_EQ(mirror::versions_text({}), "{}");
  // The quote inside the version has to be escaped in the file and come back unchanged when read.
  ASSERT_TRUE(mirror::write_versions(root, {{"a", "v\"1"}, {"b", "v2"}}).ok());
  EXPECT_EQ(read_text(root / ".versions.json"), "{\n  \"a\": \"v\\\"1\",\n  \"b\": \"v2\"\n}");
  EXPECT_EQ(mirror::read_versions(root), (mirror::Versions{{"a", "v\"1"}, {"b", "v2"}}));
  fs::remove_all(root);
}

}  // namespace
}  // namespace quorvel::skills
