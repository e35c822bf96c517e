/*
 * Runs the knowledge commands by name against a scripted server, with a real database and store in
 * the harness's folder, and checks the answers, the requests sent, the files on disk and the
 * changes announced. The fixture puts its own database and store into the app state, so a test can
 * prepare local files and rows and look at them afterwards. Replies have to be routed and dialogs
 * answered before the call that needs them. Requests pile up over a test until forget_requests, so
 * counts after a second call depend on clearing them first.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "knowledge/store.hpp"
#include "move/move.hpp"
#include "storage/db.hpp"
#include "support/app_harness.hpp"
#include "support/db_files.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::Reply;

// Holds the same org id as the session given to start in SetUp. Routes and expected targets are
// built on it, so the two change together.
constexpr const char* org = "/v1/orgs/o1";

// Builds a whole settings reply and overwrites only the two fields these tests vary. The default
// null stands for a member without instructions.
std::string settings_with(const json& folders, const json& instructions = nullptr) {
  json answer = json::parse(
      R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
      R"("advanced":false,"timeZone":"UTC","pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})");
  answer["folders"] = folders;
  answer["instructions"] = instructions;
  return answer.dump();
}

// Leaves out the title on purpose: link_written expects the page to get that key all the same, as
// null.
std::string link(const std::string& id, const std::string& file) {
  return json{{"id", id}, {"url", "https://a.b/" + id}, {"file", file}, {"fetchedAt", 2}, {"createdAt", 1}}.dump();
}

// The link as the page gets it: every key, in order.
json link_written(const std::string& id, const std::string& file) {
  return {{"id", id}, {"url", "https://a.b/" + id}, {"title", nullptr}, {"file", file}, {"fetchedAt", 2}, {"createdAt", 1}};
}

// Wraps a file's or link's body the way the server sends it; the tests then expect the decoded
// bytes on disk.
std::string data(std::string_view base64) { return json{{"data", base64}}.dump(); }

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // next line looks at the file or its size. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so a test that cares about absence asks fs::exists
// instead.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KnowledgeTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    // The callback swaps in these parts while the state is being put together. The store gets the
    // same database as the app, so rows a test inserts through the fixture are the ones a reader
    // run finds.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      database = db::open(folder() / "quorvel.db").value();
      parts.database = database;
      parts.knowledge_store = knowledge::Store::open(app().executor(), folder() / "knowledge", database).value();
    });
  }

  knowledge::Store& store() { return *state()->knowledge_store; }
  fs::path files() { return folder() / "knowledge" / "files"; }
  fs::path links() { return folder() / "knowledge" / "links"; }

  // The server's side of a reader run: the member's settings and the kept listing.
  void serve(const std::string& kept, const json& folders = json::array(), const json& instructions = nullptr) {
    // Routing a target again replaces its earlier reply, which lets a test call serve once more,
    // or put a held reply over the listing, partway through.
    fake().route("GET", std::string(org) + "/me/settings", Reply::json(200, settings_with(folders, instructions)));
    fake().route("GET", std::string(org) + "/knowledge", Reply::json(200, kept));
  }

  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  std::vector<std::string> distinct_targets() {
    auto out = targets();
    // std::unique drops only neighbouring duplicates, hence the sort. The order of sending is
    // lost, so expected lists are written alphabetically.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  // The chosen files, written in a folder of their own, answer the next file dialog.
  std::vector<fs::path> choose(const std::vector<std::pair<std::string, std::string>>& chosen) {
    std::vector<fs::path> paths;
    for (const auto& [name, bytes] : chosen) {
      // The files lie outside the store, so a copy found under files() can only come from the
      // command. The order of the pairs is the order the dialog answers in.
      paths.push_back(folder() / "chosen" / name);
      write(paths.back(), bytes);
    }
    app().answer_next_open(paths);
    return paths;
  }

  // Set inside SetUp's callback and shared with the app, for tests that run SQL of their own.
  std::shared_ptr<db::Database> database;
};

TEST_F(KnowledgeTest, the_view_fetches_only_what_is_new_and_removes_what_the_server_dropped) {
  // Size decides what is fetched: same.md has the 3 bytes the server lists and is left alone,
  // while other.md has 2 against a listed 5 and is fetched again. stale.md is not listed, so it
  // goes.
  write(files() / "same.md", "abc");
  write(files() / "other.md", "ab");
  write(files() / "stale.md", "x");
  // Dot files are treated differently in the two folders: the one under files survives the run,
  // the one under links is removed.
  write(files() / ".hidden.md", "h");
  write(links() / ".DS_Store", "d");
  write(links() / "old.md", "o");
  // Three kinds of saved folder: notes exists with two readable files, gone does not exist, and
  // plain.md exists but is a file, so it must be reported as not found.
  write(folder() / "notes/a.md", "");
  write(folder() / "notes/b.txt", "");
  write(folder() / "plain.md", "");
  serve(R"({"files":[{"name":"same.md","bytes":3,"updatedAt":1},{"name":"other.md","bytes":5,"updatedAt":1},)"
        R"({"name":"new.md","bytes":4,"updatedAt":1},{"name":"../x","bytes":1,"updatedAt":1}],)"
        R"("links":[)" + link("l1", "l1.md") + "," + link("l2", "../y.md") + "]}",
        json::array({(folder() / "notes").string(), (folder() / "gone").string(), (folder() / "plain.md").string()}));
  // The dot in a name is percent-encoded as well, so a route written with a plain dot would not
  // match.
  fake().route("GET", std::string(org) + "/files?name=other%2Emd", Reply::json(200, data("aGVsbG8=")));
  fake().route("GET", std::string(org) + "/files?name=new%2Emd", Reply::json(200, data("bmV3IQ==")));
  fake().route("GET", std::string(org) + "/links/l1/body", Reply::json(200, data("IyBM")));

  auto view = call("knowledge");
  ASSERT_TRUE(view.ok) << view.sentence();
  EXPECT_EQ(read(files() / "other.md"), "hello");
  EXPECT_EQ(read(files() / "new.md"), "new!");
  EXPECT_EQ(read(links() / "l1.md"), "# L");
  EXPECT_FALSE(fs::exists(files() / "stale.md"));
  EXPECT_TRUE(fs::exists(files() / ".hidden.md"));
  EXPECT_FALSE(fs::exists(links() / ".DS_Store"));
  EXPECT_FALSE(fs::exists(links() / "old.md"));
  // Joined to files and links, "../x" and "../y.md" would land one level up, in the knowledge
  // folder itself. These two checks look exactly there.
  EXPECT_FALSE(fs::exists(folder() / "knowledge" / "x"));
  EXPECT_FALSE(fs::exists(folder() / "knowledge" / "y.md"));
  // The reader and the view both read the member's settings: at once they share one request, but
  // under load the one may end before the other starts, so the targets are counted once each.
  auto sent = distinct_targets();
  EXPECT_EQ(sent, (std::vector<std::string>{"GET /v1/orgs/o1/files?name=new%2Emd",
                                            "GET /v1/orgs/o1/files?name=other%2Emd", "GET /v1/orgs/o1/knowledge",
                                            "GET /v1/orgs/o1/links/l1/body", "GET /v1/orgs/o1/me/settings"}));
  // Files come back sorted by name, though the server listed same, other, new; folders keep the
  // order of the settings. Link l2 is still shown although its file name was refused and its body
  // never fetched.
  json expected = {{"instructions", nullptr},
                   {"folders",
                    {{{"path", (folder() / "notes").string()}, {"found", true}, {"files", 2}},
                     {{"path", (folder() / "gone").string()}, {"found", false}, {"files", 0}},
                     {{"path", (folder() / "plain.md").string()}, {"found", false}, {"files", 0}}}},
                   {"files",
                    {{{"name", "new.md"}, {"size", 4}},
                     {{"name", "other.md"}, {"size", 5}},
                     {{"name", "same.md"}, {"size", 3}}}},
                   {"links", json::array({link_written("l1", "l1.md"), link_written("l2", "../y.md")})}};
  // Comparing the dumped text makes the order of keys count too, since json here is ordered_json.
  EXPECT_EQ(view.value.dump(), expected.dump());

  // Nothing new: the two listings only, and each refused name was logged once this run.
  fake().forget_requests();
  ASSERT_TRUE(call("knowledge").ok);
  EXPECT_EQ(distinct_targets(), (std::vector<std::string>{"GET /v1/orgs/o1/knowledge", "GET /v1/orgs/o1/me/settings"}));
  auto refused = log_entries("knowledge-name-refused");
  // Two entries after two runs: the second run met the same bad names and logged nothing more.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0]["level"], "warn");
  EXPECT_EQ(refused[0]["context"], (json{{"name", "../x"}}));
  EXPECT_EQ(refused[1]["context"], (json{{"name", "../y.md"}}));
  // Looking at the knowledge announces no change, even when the run fetched and deleted files.
  EXPECT_TRUE(announced().empty());
}

TEST_F(KnowledgeTest, a_failure_in_the_second_group_keeps_the_first_and_changes_nothing_else) {
  write(files() / "stale.md", "x");
  // A kept link the server no longer lists. If it is still there at the end, the failed run did
  // not replace the kept links.
  store().set_kept_links({core::knowledge::Link{"l0", "u", std::nullopt, "l0.md", 1, 1}});
  json listed = json::array();
  // f0 to f7 can be fetched and f8 is refused, which puts the failure in the second group.
  for (int i = 0; i < 9; ++i) {
    const std::string name = "f" + std::to_string(i) + ".md";
    listed.push_back({{"name", name}, {"bytes", 1}, {"updatedAt", 1}});
    fake().route("GET", std::string(org) + "/files?name=f" + std::to_string(i) + "%2Emd",
                 i < 8 ? Reply::json(200, data("YQ==")) : Reply::refusal(400, "That file is gone."));
  }
  serve(json{{"files", listed}, {"links", json::array({json::parse(link("l1", "l1.md"))})}}.dump());

  auto view = call("knowledge");
  EXPECT_EQ(view.sentence(), "That file is gone.");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(read(files() / ("f" + std::to_string(i) + ".md")), "a") << i;
  EXPECT_FALSE(fs::exists(files() / "f8.md"));
  // Deleting waits until the fetches have succeeded, so a failed run leaves even an unlisted file
  // in place.
  EXPECT_TRUE(fs::exists(files() / "stale.md"));
  ASSERT_EQ(store().kept_links().size(), 1u);
  EXPECT_EQ(store().kept_links()[0].id, "l0");
  // Link bodies are fetched after the files, so a failure among the files means l1 is never asked
  // for.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/links/l1/body"), 0u);
}

TEST_F(KnowledgeTest, the_reader_moves_the_first_20_local_folder_rows_and_deletes_them_all) {
  std::string rows;
  // Two rows share each time, so the path decides between them.
  for (int i = 0; i < 25; ++i) {
    // Letters run backwards from z (i = 0) to b (i = 24) while the times rise, so path order and
    // time order disagree. With i / 2, z and y both get 100, and y has to come first.
    const std::string path = "/data/f" + std::string(1, static_cast<char>('z' - i));
    rows += "INSERT INTO folders (id, path, created_at) VALUES ('" + std::to_string(i) + "', '" + path + "', " +
            std::to_string(100 + i / 2) + ");";
  }
  // These two have the earliest times, 1 and 2, so without a filter they would take the first two
  // places. One path is relative, the other is 1001 characters long.
  rows += "INSERT INTO folders (id, path, created_at) VALUES ('rel', 'notes/here', 1);";
  rows += "INSERT INTO folders (id, path, created_at) VALUES ('long', '/" + std::string(1000, 'a') + "', 2);";
  testing::exec(*database, rows);
  std::vector<std::string> first;
  for (int i = 0; i < 25; ++i) first.push_back("/data/f" + std::string(1, static_cast<char>('z' - i)));
  std::sort(first.begin(), first.end(), [](const std::string& a, const std::string& b) {
    // Recovers a row's time from the last letter of its path: for x, 100 + 2 / 2 = 101, the same
    // as i = 2 gave it above.
    auto at = [](const std::string& p) { return 100 + ('z' - p.back()) / 2; };
    return at(a) != at(b) ? at(a) < at(b) : a < b;
  });
  // The 20 that remain are z down to g; f to b, with times 110 to 112, fall off the end.
  first.resize(20);
  serve(R"({"files":[],"links":[]})");
  fake().route("PUT", std::string(org) + "/me/settings", Reply::json(200, settings_with(first)));

  auto view = call("knowledge");
  ASSERT_TRUE(view.ok) << view.sentence();
  auto puts = fake().requests();
  std::erase_if(puts, [](const auto& r) { return r.method != "PUT"; });
  ASSERT_EQ(puts.size(), 1u);
  // The body holds the folders alone, so the member's other settings are not sent along.
  EXPECT_EQ(json::parse(puts[0].body), (json{{"folders", first}}));
  // The seven rows that were not moved are deleted too: five past the limit, the relative one and
  // the long one.
  EXPECT_EQ(testing::value(*database, "SELECT count(*) FROM folders"), "0");
  EXPECT_EQ(store().folder_paths(), first);
  // The settings route still answers GET with no folders, so these 20 can only stem from the move.
  EXPECT_EQ(view.value["folders"].size(), 20u);

  // Once moved, a run sends nothing more.
  fake().forget_requests();
  ASSERT_TRUE(call("knowledge").ok);
  EXPECT_EQ(fake().count("PUT", "/v1/orgs/o1/me/settings"), 0u);
}

TEST_F(KnowledgeTest, a_taken_name_is_kept_under_the_first_free_one) {
  // "notes (2).md" is taken as well, so the count goes on to 3. It does not block "Notes (2).MD",
  // because names are compared with their case. Only the last extension is split off, so the
  // number lands after "archive.tar".
  const std::pair<const char*, const char*> taken[] = {
      {"notes.md", "notes (3).md"}, {"Notes.MD", "Notes (2).MD"}, {"archive.tar.md", "archive.tar (2).md"}};
  json listed = json::array();
  for (const char* name : {"notes.md", "notes (2).md", "Notes.MD", "archive.tar.md"}) {
    write(files() / name, "old");
    // The listed 3 bytes match "old", so the reader run neither fetches nor deletes these files.
    listed.push_back({{"name", name}, {"bytes", 3}, {"updatedAt", 1}});
  }
  serve(json{{"files", listed}, {"links", json::array()}}.dump());
  // The reply names the file "x", yet the answer is expected to hold the free name: it is chosen
  // on this side and not taken from the server.
  fake().route("PUT", std::string(org) + "/files", Reply::json(200, R"({"name":"x","bytes":3,"updatedAt":2})"));
  std::vector<std::pair<std::string, std::string>> chosen;
  for (const auto& [name, kept_as] : taken) chosen.emplace_back(name, "new");
  choose(chosen);

  auto answer = call("choose_knowledge_files");
  ASSERT_TRUE(answer.ok) << answer.sentence();
  json expected = json::array();
  std::vector<std::string> sent;
  for (const auto& r : fake().requests())
    if (r.method == "PUT") sent.push_back(json::parse(r.body)["name"]);
  for (std::size_t i = 0; i < std::size(taken); ++i) {
    expected.push_back({{"name", taken[i].second}, {"size", 3}});
    EXPECT_EQ(read(files() / taken[i].second), "new");
    EXPECT_EQ(sent.at(i), taken[i].second);
  }
  EXPECT_EQ(answer.value, expected);
  EXPECT_EQ(read(files() / "notes.md"), "old");
  // One announcement for the whole choice, not one per file.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
  auto dialog = app().open_dialogs().at(0);
  EXPECT_EQ(dialog.title, "Upload files to Quorvel");
  EXPECT_EQ(dialog.filters.at(0).label, "Text and PDF");
  // One pattern for each of the eight extensions that the refusal of photo.png lists in the next
  // test.
  EXPECT_EQ(dialog.filters.at(0).patterns.size(), 8u);
  EXPECT_TRUE(dialog.multiple);
}

TEST_F(KnowledgeTest, refuses_a_chosen_file_before_anything_is_sent) {
  struct Case {
    const char* name;
    std::uint64_t size;
    std::string answer;  // empty: kept
  };
  const Case cases[] = {
      {"exact.md", 10'485'760, ""},
      {"big.md", 10'485'761, "big.md is larger than 10 MB"},
      {".md", 1, "\".md\" is not a file name Quorvel can use"},
      {"photo.png", 1, "Quorvel reads text files and PDFs (md, markdown, txt, pdf, csv, json, html, htm), not photo.png"},
  };
  serve(R"({"files":[],"links":[]})");
  fake().route("PUT", std::string(org) + "/files", Reply::json(200, R"({"name":"x","bytes":3,"updatedAt":2})"));
  for (const auto& c : cases) {
    fake().forget_requests();
    const auto path = folder() / "chosen" / c.name;
    write(path, "");
    // truncate stretches the empty file to the wanted size without writing 10 MB of content.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    // A small file beside it is held back as well.
    write(folder() / "chosen" / "small.md", "s");
    // The good file comes first, so an upload that checked files one by one would already have
    // sent it before meeting the bad one.
    app().answer_next_open(std::vector<fs::path>{folder() / "chosen" / "small.md", path});
    auto answer = call("choose_knowledge_files");
    if (c.answer.empty()) {
      ASSERT_TRUE(answer.ok) << answer.sentence();
      EXPECT_EQ(answer.value[1], (json{{"name", c.name}, {"size", c.size}}));
      EXPECT_EQ(fs::file_size(files() / c.name), c.size);
    } else {
      EXPECT_EQ(answer.sentence(), c.answer);
      // Not even the listing is requested: the whole choice is checked before the reader run
      // starts.
      EXPECT_TRUE(fake().requests().empty()) << c.name;
    }
    fs::remove(path);
  }
  fake().forget_requests();
  // A single entry that is no path fails the whole choice, though small.md beside it is fine.
  app().answer_next_open_entries(std::vector<ChosenPath>{folder() / "chosen" / "small.md",
                                                         quorvel::core::fail(std::string(not_a_path))});
  EXPECT_EQ(call("choose_knowledge_files").sentence(), "could not use those files: URL is not a valid path");
  // nullopt is a dialog closed without a choice. That is a success with an empty list, not an
  // error.
  app().answer_next_open(std::nullopt);
  auto cancelled = call("choose_knowledge_files");
  EXPECT_EQ(cancelled.value, json::array());
  EXPECT_TRUE(fake().requests().empty());
  // Only the exact.md case announced anything; the refusals and the cancelled dialog stay silent.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
}

TEST_F(KnowledgeTest, a_refused_upload_leaves_no_copy_and_the_others_are_kept) {
  serve(R"({"files":[],"links":[]})");
  const auto ok = Reply::json(200, R"({"name":"x","bytes":1,"updatedAt":2})");
  // Replies are handed out in order, so the refusal meets two.md, the second upload.
  fake().route("PUT", std::string(org) + "/files", {ok, Reply::refusal(400, "The server keeps no such file."), ok});
  choose({{"one.md", "1"}, {"two.md", "2"}, {"three.md", "3"}});

  auto answer = call("choose_knowledge_files");
  // The command answers with the refusal even though two files were kept, so a failed answer does
  // not mean that nothing changed. The announcement below still goes out for that reason.
  EXPECT_EQ(answer.sentence(), "The server keeps no such file.");
  EXPECT_TRUE(fs::exists(files() / "one.md"));
  EXPECT_FALSE(fs::exists(files() / "two.md"));
  EXPECT_TRUE(fs::exists(files() / "three.md"));
  EXPECT_EQ(fake().count("PUT", "/v1/orgs/o1/files"), 3u);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["knowledge"])"});
}

TEST_F(KnowledgeTest, removes_a_kept_file_on_the_server_then_here) {
  write(files() / "cv.pdf", "x");
  write(files() / "old.md", "x");
  fake().route("DELETE", std::string(org) + "/files?name=cv%2Epdf", Reply::no_content());
  fake().route("DELETE", std::string(org) + "/files?name=old%2Emd", Reply::refusal(404, "No such file."));
  // Three outcomes: deleted on both sides; unknown to the server, which answers false but still
  // removes the local copy; and a name with a path in it, which answers false without a request.
  // Hence two requests for three calls.
  const std::pair<const char*, bool> cases[] = {{"cv.pdf", true}, {"old.md", false}, {"../cv.pdf", false}};
  for (const auto& [name, removed] : cases) {
    auto answer = call("remove_knowledge_file", {{"name", name}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, removed) << name;
  }
  EXPECT_FALSE(fs::exists(files() / "cv.pdf"));
  EXPECT_FALSE(fs::exists(files() / "old.md"));
  EXPECT_EQ(fake().requests().size(), 2u);
  // Each call announces, including the two that answered false.
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["knowledge"])"));
}

TEST_F(KnowledgeTest, a_keeping_beside_a_reader_run_survives_it) {
  serve(R"({"files":[],"links":[]})");
  // The view's listing is held while its run holds the store; the keeping's own run comes after,
  // and its upload is held while the keeping holds the store.
  fake().route("GET", std::string(org) + "/knowledge",
               {Reply{.status = 200, .body = R"({"files":[],"links":[]})", .hold = "list"},
                Reply::json(200, R"({"files":[],"links":[]})")});
  fake().route("PUT", std::string(org) + "/files",
               Reply{.status = 200, .body = R"({"name":"cv.md","bytes":2,"updatedAt":2})", .hold = "upload"});
  choose({{"cv.md", "cv"}});

  // call blocks until the command has answered, so it runs on a thread of its own while this one
  // releases the held replies.
  auto view = std::async(std::launch::async, [&] { return call("knowledge"); });
  // The settings and the held listing: once both have arrived, the run is under way and stuck at
  // "list".
  ASSERT_TRUE(fake().wait_for_requests(2));
  EXPECT_FALSE(store().exclusive().try_lock()) << "a reader run holds the store";
  auto kept = std::async(std::launch::async, [&] { return call("choose_knowledge_files"); });
  fake().release("list");
  ASSERT_TRUE(view.get().ok);
  // The view's two requests, the same two from the keeping's own run, and the upload make five.
  ASSERT_TRUE(fake().wait_for_requests(5));
  EXPECT_EQ(fake().requests().back().method, "PUT");
  EXPECT_FALSE(store().exclusive().try_lock()) << "a keeping holds the store until its upload ends";
  fake().release("upload");
  auto answer = kept.get();
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(read(files() / "cv.md"), "cv");
  EXPECT_TRUE(store().exclusive().try_lock());
  // A later run with the file listed keeps it.
  serve(R"({"files":[{"name":"cv.md","bytes":2,"updatedAt":2}],"links":[]})");
  ASSERT_TRUE(call("knowledge").ok);
  EXPECT_EQ(read(files() / "cv.md"), "cv");
}

TEST_F(KnowledgeTest, sets_the_instructions_trimmed_or_removes_them) {
  fake().route("PUT", std::string(org) + "/me/settings", Reply::json(200, settings_with(json::array())));
  // Text that is empty after trimming is sent as null, which removes the instructions; an empty
  // string is never sent.
  const std::pair<const char*, json> cases[] = {
      {"  Write in English.\n\t", "Write in English."}, {"", nullptr}, {" \n ", nullptr}};
  for (const auto& [text, sent] : cases) {
    fake().forget_requests();
    auto answer = call("set_instructions", {{"text", text}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, nullptr);
    EXPECT_EQ(json::parse(fake().requests().at(0).body), (json{{"instructions", sent}}));
  }
  // The instructions announce "settings", unlike the file commands, which announce "knowledge".
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["settings"])"));
}

TEST_F(KnowledgeTest, refuses_every_knowledge_operation_while_the_data_moves) {
  auto gate = std::make_shared<std::atomic<bool>>(true);
  auto move = std::make_shared<Move>(folder(), database, gate, nullptr, cloud::Marker{}, false);
  // The refusal depends on this flag: the move stays in the state to the end of the test, and
  // clearing running alone lets the commands through again.
  move->running = true;
  state()->data_move.emplace(move, nullptr);
  write(folder() / "chosen/a.md", "a");
  const std::pair<const char*, json> cases[] = {
      {"knowledge", json::object()},
      {"choose_knowledge_files", json::object()},
      {"remove_knowledge_file", {{"name", "a.md"}}},
      {"add_link", {{"url", "https://example.com/"}}},
      {"refresh_link", {{"id", "l1"}}},
      {"remove_link", {{"id", "l1"}}},
      {"choose_knowledge_folder", json::object()},
      {"remove_knowledge_folder", {{"path", "/data/notes"}}},
  };
  for (const auto& [name, args] : cases) {
    const bool folder_dialog = std::string_view(name) == "choose_knowledge_folder";
    // A dialog answer that would work is ready in every case, so the sentence below can only come
    // from the move and not from a cancelled or unusable choice.
    app().answer_next_open(std::vector<fs::path>{folder_dialog ? folder() / "chosen" : folder() / "chosen/a.md"});
    EXPECT_EQ(call(name, args).sentence(), "Your data is moving to the cloud. Try again once it's done.") << name;
  }
  // The refusal comes before the network: eight commands, no request.
  EXPECT_TRUE(fake().requests().empty());
  // The instructions are a member setting, not refused.
  fake().route("PUT", std::string(org) + "/me/settings", Reply::json(200, settings_with(json::array())));
  EXPECT_TRUE(call("set_instructions", {{"text", "x"}}).ok);
  move->running = false;
  serve(R"({"files":[],"links":[]})");
  EXPECT_TRUE(call("knowledge").ok);
}

}  // namespace
}  // namespace quorvel::commands
