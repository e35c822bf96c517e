/*
 * Calls the tools through a harness backed by a fake API and checks both ends: what goes out
 * (method, path, body) and what the assistant gets back. Each test first routes the replies it
 * needs, then asks a tool, then reads the recorded requests. Reading them also clears them, as it
 * does the recorded announcements, so the order of the checks matters: each one sees only what
 * happened since the last. The listing tests at the top need no server and pin the tools' names,
 * descriptions and schemas.
 */
#include "mcp/pulls.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "state/diffs.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Built on first use and kept for the whole run. The fixtures hand this function's address to the
// harness, so they all share one router that outlives them.
const Router& pulls_router() {
  static const Router router = pulls_tool_router();
  return router;
}

// `ordered_json` keeps keys in the order they were written, so the dump is stable and a reordered
// schema fails just as a reworded description does.
TEST(PullToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(pulls_tool_router());
  testing::expect_golden("desktop/golden/mcp.pull_tools.json", listed.dump(2) + "\n");
}

// A tool added to this router must also be reachable through the general one, which is what the
// lookup by name checks.
TEST(PullToolListing, holds_the_thirteen_tools_in_the_general_router_without_titles_or_hints) {
  const Router pulls = pulls_tool_router();
  EXPECT_EQ(pulls.size(), 13u);
  Json listed = list_tools(pulls);
  for (const auto& tool : listed["tools"]) {
    EXPECT_NE(general_router().find(tool["name"].get<std::string>()), nullptr) << tool["name"];
    for (const char* key : {"title", "annotations", "icons", "_meta"}) EXPECT_FALSE(tool.contains(key)) << tool["name"];
    EXPECT_FALSE(tool["inputSchema"].contains("title"));
    EXPECT_FALSE(tool["inputSchema"].contains("description"));
    EXPECT_FALSE(tool["outputSchema"].contains("description"));
  }
  // Returns a copy of the tool, or a null value when no tool has that name.
  auto find = [&](const char* name) {
    for (const auto& tool : listed["tools"])
      if (tool["name"] == name) return tool;
    return Json();
  };
  // Tools answering with the same type must show the same output schema: starting a diff and
  // reading one both give a diff, and marking files gives the same list as reading the marks.
  EXPECT_EQ(find("read_diff")["outputSchema"], find("start_pull_request_diff")["outputSchema"]);
  EXPECT_EQ(find("list_viewed_diff_files")["outputSchema"], find("mark_diff_files_viewed")["outputSchema"]);
  // This handler has no argument struct, so its schema differs from the rest: exactly two keys,
  // `type` and `properties`, and hence no `required` list.
  const Json progress = find("read_diff_progress")["inputSchema"];
  EXPECT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress["type"], "object");
  EXPECT_EQ(progress["properties"].size(), 1u);
  EXPECT_TRUE(progress["properties"].contains("fields"));
}

// A reply as the server may send it: thirteen keys, with `createdAt` first and the empty ones
// (`leasedOn`, `groups`, `error` and so on) left out. The tests use it to show that the answer has
// its own key order and fills the gaps with null.
constexpr const char* waiting_diff =
    R"({"createdAt":1,"id":"d1","repositoryId":"r1","number":118,"headSha":"h","baseSha":"b","status":"waiting",)"
    R"("startedBy":"u1","attempts":0,"layers":[{"id":"l1","name":"Schema","description":"SQL"}],"files":3,)"
    R"("truncated":false,"updatedAt":2})";

// The fixture for a signed-in user. Calls go through `answer` when they should succeed, `failure`
// when the tool should fail with a sentence, and `refused` when the arguments themselves are bad.
class PullTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  PullTools() : ToolHarness(&pulls_router) {}
  // The org given here is the `o1` in every path routed below.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  std::vector<std::string> targets() { return fake().take_targets(); }
  // Copies the bodies out before forgetting the requests, so each call returns only what was sent
  // since the one before. The targets are forgotten with them.
  std::vector<std::string> bodies() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.body);
    fake().forget_requests();
    return out;
  }
  // For calls whose arguments can't be read: they fail as a protocol error with JSON-RPC's code
  // for invalid params, before the tool's own work starts.
  std::string refused(const char* tool, Json arguments) {
    auto result = ask(tool, std::move(arguments));
    EXPECT_FALSE(result.ok()) << tool;
    // `EXPECT_FALSE` records the failure but lets the function go on, so this return keeps
    // `error()` from being read on a result that has none.
    if (result.ok()) return {};
    EXPECT_EQ(result.error().code, -32602);
    return result.error().message;
  }
};

TEST_F(PullTools, search_brings_the_limit_into_range_and_sends_the_filter_in_order) {
  fake().route("GET", "/v1/orgs/o1/pulls", Reply::json(200, R"({"pulls":[]})"));
  // An absent limit and a null one both become 20; 0 is raised to 1, and 51 and 1000 are lowered
  // to 50. Null filter keys leave no trace in the query, but an empty cursor does. The last case
  // gives the limit first and still expects search, repository, cursor, limit, with the space and
  // the slash percent-encoded.
  const std::vector<std::pair<Json, std::string>> cases{
      {Json::object(), "GET /v1/orgs/o1/pulls?limit=20"},
      {{{"limit", nullptr}, {"cursor", nullptr}, {"filter", Json::object()}}, "GET /v1/orgs/o1/pulls?limit=20"},
      {{{"limit", 0}}, "GET /v1/orgs/o1/pulls?limit=1"},
      {{{"limit", 51}}, "GET /v1/orgs/o1/pulls?limit=50"},
      {{{"limit", 1000}}, "GET /v1/orgs/o1/pulls?limit=50"},
      {{{"filter", {{"search", nullptr}, {"repositoryId", nullptr}}}}, "GET /v1/orgs/o1/pulls?limit=20"},
      {{{"limit", 5}, {"cursor", ""}, {"filter", {{"repositoryId", "r/1"}, {"search", "fix login"}}}},
       "GET /v1/orgs/o1/pulls?search=fix%20login&repository=r%2F1&cursor=&limit=5"},
  };
  for (const auto& [arguments, target] : cases) {
    // The reply has no `next`, and the answer still writes it as null, which is how the assistant
    // knows there are no more pages.
    EXPECT_EQ(answer("search_pull_requests", arguments).dump(), R"({"pulls":[],"next":null})") << arguments.dump();
    EXPECT_EQ(targets(), std::vector<std::string>{target}) << arguments.dump();
  }
}

TEST_F(PullTools, arguments_that_do_not_read_are_refused_before_anything_is_sent) {
  // The same words open every refusal, so the cases below give only the reason.
  const std::string prefix = "failed to deserialize parameters: ";
  struct Case {
    const char* tool;
    Json arguments;
    std::string reason;
  };
  // Numbers must be whole by type and not just by value: 20.0 and 118.0 are refused although they
  // equal integers. 4294967296 is one more than a u32 can hold. An unknown key is answered with
  // the allowed ones, joined by "or" when there are two and introduced by "one of" when there are
  // three.
  const std::vector<Case> cases{
      {"search_pull_requests", {{"limit", -1}}, "invalid value: integer `-1`, expected u32"},
      {"search_pull_requests", {{"limit", 2.5}}, "invalid type: floating point `2.5`, expected u32"},
      {"search_pull_requests", {{"limit", 20.0}}, "invalid type: floating point `20.0`, expected u32"},
      {"search_pull_requests", {{"limit", "20"}}, R"(invalid type: string "20", expected u32)"},
      {"search_pull_requests", {{"filter", nullptr}}, "invalid type: null, expected struct PullFilter"},
      {"search_pull_requests", {{"filter", {{"owner", "x"}}}},
       "unknown field `owner`, expected `search` or `repositoryId`"},
      {"search_pull_requests", {{"page", 1}}, "unknown field `page`, expected one of `filter`, `cursor`, `limit`"},
      {"list_issue_pull_requests", Json::object(), "missing field `issue`"},
      {"link_pull_request", {{"issue", "42"}, {"pull", {{"owner", "x"}}}},
       "unknown field `owner`, expected one of `url`, `repositoryId`, `number`"},
      {"link_pull_request", {{"issue", "42"}, {"pull", {{"number", "118"}}}}, R"(invalid type: string "118", expected u32)"},
      {"start_pull_request_diff", {{"repositoryId", "r1"}, {"number", 4294967296}},
       "invalid value: integer `4294967296`, expected u32"},
      {"start_pull_request_diff", {{"repositoryId", "r1"}, {"number", 118.0}},
       "invalid type: floating point `118.0`, expected u32"},
      {"start_pull_request_diff", {{"repositoryId", "r1"}, {"number", 1}, {"headSha", "h"}},
       "unknown field `headSha`, expected `repositoryId` or `number`"},
      {"read_diff", {{"diff", "d1"}, {"repositoryId", "r1"}}, "unknown field `repositoryId`, expected `diff`"},
      {"mark_diff_files_viewed", {{"diff", "d1"}, {"paths", Json::array()}}, "missing field `viewed`"},
      {"mark_diff_files_viewed", {{"diff", "d1"}, {"paths", Json::array()}, {"viewed", true}, {"all", true}},
       "unknown field `all`, expected one of `diff`, `paths`, `viewed`"},
      {"read_diff_files", {{"diff", "d1"}, {"paths", "a.rs"}}, R"(invalid type: string "a.rs", expected a sequence)"},
      {"list_pull_request_files", {{"repositoryId", "r1"}}, "missing field `number`"},
  };
  for (const Case& c : cases) EXPECT_EQ(refused(c.tool, c.arguments), prefix + c.reason) << c.tool << c.arguments.dump();
  // Checked once after all the cases: not one of the refused calls reached the server.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PullTools, a_link_names_the_pull_request_by_the_keys_given_and_unlinking_twice_removes_once) {
  constexpr const char* linked =
      R"({"repositoryId":"r1","owner":"veskand","name":"quorvel","number":118,"linkedBy":"u1","linkedAt":5})";
  // The issue goes into the path as the assistant wrote it, so `#42` is encoded as `%2342` and
  // needs a route apart from the plain `42`.
  fake().route("POST", "/v1/orgs/o1/issues/%2342/pulls", Reply::json(201, linked));
  fake().route("POST", "/v1/orgs/o1/issues/42/pulls", Reply::json(201, linked));
  // The body carries the keys that were given and no others: a null `repositoryId` is dropped, a
  // number of 0 is kept, and an empty object goes out as `{}`. Giving both the url and the
  // repository with its number is not refused on this side.
  const std::vector<std::pair<Json, std::string>> cases{
      {{{"url", "veskand/quorvel#118"}, {"repositoryId", nullptr}}, R"({"url":"veskand/quorvel#118"})"},
      {{{"url", "u"}, {"repositoryId", "r1"}, {"number", 118}}, R"({"url":"u","repositoryId":"r1","number":118})"},
      {Json::object(), "{}"},
      {{{"repositoryId", "r1"}, {"number", 0}}, R"({"repositoryId":"r1","number":0})"},
  };
  for (const auto& [pull, body] : cases) {
    Json answered = answer("link_pull_request", {{"issue", "#42"}, {"pull", pull}});
    // The routed link has no `pull` key; the answer writes it as null.
    EXPECT_EQ(answered["pull"], nullptr);
    EXPECT_EQ(bodies(), std::vector<std::string>{body});
  }
  answer("link_pull_request", {{"issue", "42"}, {"pull", {{"url", "u"}}}});
  EXPECT_EQ(targets(), std::vector<std::string>{"POST /v1/orgs/o1/issues/42/pulls"});
  // Clears whatever the links above announced, so that the check at the end counts the unlinking
  // alone.
  announced_since();

  // Two replies for one route, used in turn: the first call removes the link and the second finds
  // none.
  fake().route("DELETE", "/v1/orgs/o1/issues/%2342/pulls/r1/118",
               {Reply::json(200, "{}"), Reply::refusal(404, "no such link")});
  Json arguments{{"issue", "#42"}, {"repositoryId", "r1"}, {"number", 118}};
  EXPECT_EQ(answer("unlink_pull_request", arguments), Json({{"removed", true}}));
  // The 404 is not a failure here: a link that is already gone answers `removed` false, and the
  // single announcement expected below shows that this second call made none.
  EXPECT_EQ(answer("unlink_pull_request", arguments), Json({{"removed", false}}));
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issues"])"});
}

TEST_F(PullTools, an_issue_links_answer_keeps_the_problem_and_a_missing_issue_is_named) {
  // A refusal by GitHub still arrives as a 200: the links are listed, each `pull` is null and
  // `problem` says why. Both must come through unchanged.
  fake().route("GET", "/v1/orgs/o1/issues/42/pulls",
               Reply::json(200, R"({"pulls":[{"repositoryId":"r1","owner":"o","name":"n","number":1,)"
                                R"("linkedBy":"u","linkedAt":1,"pull":null}],"problem":"The org has no GitHub token yet: add one"})"));
  Json links = answer("list_issue_pull_requests", {{"issue", "42"}});
  EXPECT_EQ(links["problem"], "The org has no GitHub token yet: add one");
  EXPECT_EQ(links["pulls"][0]["pull"], nullptr);
  // An issue the org doesn't have is a real failure, and the server's own sentence is what the
  // assistant reads.
  fake().route("GET", "/v1/orgs/o1/issues/43/pulls", Reply::refusal(403, "no such issue in this org"));
  EXPECT_EQ(failure("list_issue_pull_requests", {{"issue", "43"}}), "no such issue in this org");
}

TEST_F(PullTools, starting_a_diff_answers_its_nineteen_keys_and_wakes_the_worker_once_per_start) {
  fake().route("POST", "/v1/orgs/o1/repositories/r%201/pulls/0/diffs", Reply::json(201, waiting_diff));
  // Taken as a baseline, so that the loop compares differences and doesn't depend on the count
  // starting at zero.
  const int wakes = differ_wakes();
  for (int i = 1; i <= 2; ++i) {
    Json diff = answer("start_pull_request_diff", {{"repositoryId", "r 1"}, {"number", 0}});
    // Nineteen keys out of the thirteen received: the six missing ones are written as null, and
    // `createdAt` moves from first to next to last. Comparing the dumped text checks the order as
    // well as the values.
    EXPECT_EQ(diff.dump(),
              R"({"id":"d1","repositoryId":"r1","number":118,"headSha":"h","baseSha":"b","status":"waiting",)"
              R"("startedBy":"u1","leasedOn":null,"heardAt":null,"leaseUntil":null,"attempts":0,)"
              R"("layers":[{"id":"l1","name":"Schema","description":"SQL"}],"groups":null,"files":3,)"
              R"("truncated":false,"error":null,"supersededBy":null,"createdAt":1,"updatedAt":2})");
    EXPECT_EQ(differ_wakes(), wakes + i);
  }
  // The repository and the number travel in the path, so the body is an empty object each time.
  EXPECT_EQ(bodies(), (std::vector<std::string>{"{}", "{}"}));
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["diffs"])", R"(["diffs"])"}));
}

TEST_F(PullTools, a_built_diff_writes_its_groups_with_other_last_and_unknown_ones_are_named) {
  Json built = Json::parse(waiting_diff);
  built["status"] = "built";
  // The group with a null layer holds the files that belong to none of the layers. It comes last
  // and must stay last in the answer.
  built["groups"] = Json::parse(R"([{"layer":"l1","files":[{"path":"a.sql","why":"Adds it."}]},)"
                                R"({"layer":null,"files":[{"path":"x","why":"Moves it."}]}])");
  // The slash in the id is encoded, so `d/1` stays one segment of the path.
  fake().route("GET", "/v1/orgs/o1/diffs/d%2F1", Reply::json(200, built.dump()));
  fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/7/diffs", Reply::json(200, R"({"diffs":[]})"));
  Json diff = answer("read_diff", {{"diff", "d/1"}});
  EXPECT_EQ(diff["status"], "built");
  EXPECT_EQ(diff["groups"].dump(), R"([{"layer":"l1","files":[{"path":"a.sql","why":"Adds it."}]},)"
                                   R"({"layer":null,"files":[{"path":"x","why":"Moves it."}]}])");
  EXPECT_EQ(answer("list_pull_request_diffs", {{"repositoryId", "r1"}, {"number", 7}}).dump(), R"({"diffs":[]})");

  // A bare "not found" is replaced by a sentence naming what was missing, a diff or a repository
  // according to the tool. The reply to marking files already says "the diff is gone", and that
  // wording is kept.
  fake().route("GET", "/v1/orgs/o1/diffs/gone", Reply::refusal(404, "not found"));
  fake().route("GET", "/v1/orgs/o1/diffs/gone/files", Reply::refusal(404, "not found"));
  fake().route("PUT", "/v1/orgs/o1/diffs/gone/views", Reply::refusal(404, "the diff is gone"));
  fake().route("GET", "/v1/orgs/o1/repositories/gone/pulls/7/diffs", Reply::refusal(404, "not found"));
  EXPECT_EQ(failure("read_diff", {{"diff", "gone"}}), "no such diff");
  EXPECT_EQ(failure("read_diff_files", {{"diff", "gone"}}), "no such diff");
  EXPECT_EQ(failure("list_pull_request_diffs", {{"repositoryId", "gone"}, {"number", 7}}), "no such repository");
  EXPECT_EQ(failure("mark_diff_files_viewed", {{"diff", "gone"}, {"paths", Json::array()}, {"viewed", true}}),
            "the diff is gone");
}

// Both listings keep a patch only when its path equals, byte for byte, one of the first twenty
// paths asked for, and drop it as the file is read.
TEST_F(PullTools, file_listings_keep_only_the_patches_of_the_first_twenty_paths_asked_byte_for_byte) {
  // Its keys stand in the order the tools write them. That matters because objects of
  // `ordered_json` compare position by position, so the same keys in another order would not be
  // equal.
  auto file = [](std::string path, Json patch, Json previous = nullptr) {
    return Json{{"path", std::move(path)}, {"status", "modified"}, {"additions", 1}, {"deletions", 1},
                {"patch", std::move(patch)}, {"previous", std::move(previous)}};
  };
  // Holds f0 to f24: f19 is the twentieth path and still counts, f20 is the twenty-first and
  // doesn't.
  Json twenty_five = Json::array();
  for (int i = 0; i < 25; ++i) twenty_five.push_back("f" + std::to_string(i));
  struct Case {
    const char* what;
    Json paths;
    Json files;
    // One flag for each entry of `files`, in the same order: whether its patch should survive.
    std::vector<bool> kept;
  };
  const std::vector<Case> cases{
      {"no paths", Json::array(), {file("a", "@@ a"), file("b", "@@ b")}, {false, false}},
      {"a path named", {"b"}, {file("a", "@@ a"), file("b", "@@ b")}, {false, true}},
      {"only the first twenty count", twenty_five, {file("f19", "@@"), file("f20", "@@"), file("f24", "@@")},
       {true, false, false}},
      {"a path of no file", {"zzz"}, {file("a", "@@ a")}, {false}},
      {"a file without a patch stays without", {"bin.png"}, {file("bin.png", nullptr)}, {false}},
      {"the previous path does not match", {"old.rs"}, {file("new.rs", "@@", "old.rs")}, {false}},
      {"another case does not match", {"README.md"}, {file("readme.md", "@@")}, {false}},
      {"a path twice matches once", {"a", "a"}, {file("a", "@@ a"), file("b", "@@ b")}, {true, false}},
  };
  for (const Case& c : cases) {
    // Both routes serve the same files, so one table of cases checks the two tools against the
    // same expectations. Routing again in each round gives each case its own files.
    fake().route("GET", "/v1/orgs/o1/diffs/d1/files", Reply::json(200, Json{{"files", c.files}, {"truncated", false}}.dump()));
    fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/9/files",
                 Reply::json(200, Json{{"headSha", "h"}, {"baseSha", "b"}, {"files", c.files}, {"truncated", false}}.dump()));
    const Json listings[] = {answer("read_diff_files", {{"diff", "d1"}, {"paths", c.paths}}),
                             answer("list_pull_request_files", {{"repositoryId", "r1"}, {"number", 9}, {"paths", c.paths}})};
    for (const Json& listed : listings) {
      // An assertion and not an expectation, because the loop below indexes the answer by position
      // and must not run past its end.
      ASSERT_EQ(listed["files"].size(), c.files.size()) << c.what;
      for (std::size_t i = 0; i < c.files.size(); ++i) {
        // Starts from the file as sent and blanks only the patch, so comparing whole entries also
        // shows that nothing else was lost. A file whose patch is not kept stays in the list.
        Json expected = c.files[i];
        if (!c.kept[i]) expected["patch"] = nullptr;
        EXPECT_EQ(listed["files"][i], expected) << c.what << " " << expected["path"];
      }
    }
  }
}

TEST_F(PullTools, file_listings_keep_the_asked_patches_and_everything_else_whole) {
  // The first file has no `previous` key and the second does; the answer writes the key for both,
  // null for the first.
  constexpr const char* files =
      R"([{"path":"a.rs","status":"modified","additions":1,"deletions":2,"patch":"@@ a"},)"
      R"({"path":"b.rs","status":"renamed","additions":0,"deletions":0,"patch":"@@ b","previous":"old.rs"}])";
  fake().route("GET", "/v1/orgs/o1/diffs/d1/files",
               Reply::json(200, std::string(R"({"files":)") + files + R"(,"truncated":true})"));
  fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/9/files",
               Reply::json(200, std::string(R"({"headSha":"h","baseSha":"b","files":)") + files + R"(,"truncated":false})"));
  // With no paths asked, every patch reads null, yet the files, their counts and `truncated` are
  // all there.
  EXPECT_EQ(answer("read_diff_files", {{"diff", "d1"}}).dump(),
            R"({"files":[{"path":"a.rs","status":"modified","additions":1,"deletions":2,"patch":null,"previous":null},)"
            R"({"path":"b.rs","status":"renamed","additions":0,"deletions":0,"patch":null,"previous":"old.rs"}],)"
            R"("truncated":true})");
  // `old.rs` is only the former name of `b.rs`, so it matches nothing; the patch is kept because
  // `b.rs` itself is asked for.
  Json listed = answer("list_pull_request_files", {{"repositoryId", "r1"}, {"number", 9}, {"paths", {"b.rs", "old.rs"}}});
  EXPECT_EQ(listed["headSha"], "h");
  EXPECT_EQ(listed["files"][0]["patch"], nullptr);
  EXPECT_EQ(listed["files"][1]["patch"], "@@ b");
  EXPECT_EQ(listed["truncated"], false);
}

// Among many files, only those asked keep their patch, whichever order the server writes a file's
// members in, in a diff and in a pull request's listing; the page's own reading of both still gets
// every patch.
TEST_F(PullTools, listings_keep_the_patches_asked_among_many_and_the_page_still_gets_them_all) {
  Json files = Json::array();
  // Each patch contains quotes, a line break and a letter outside ASCII, so skipping or keeping it
  // has to cope with escapes and with characters of several bytes.
  for (int i = 0; i < 300; ++i)
    files.push_back({{"path", "src/f" + std::to_string(i) + ".rs"}, {"status", "modified"}, {"additions", i},
                     {"deletions", 1}, {"patch", "@@ " + std::to_string(i) + " \"q\"\n+é"}});
  // A renamed file whose path comes after its patch, one with no patch at all, and one not asked
  // whose path comes after its patch.
  files[120] = {{"patch", "@@ moved"}, {"previous", "old.rs"}, {"status", "renamed"}, {"deletions", 0},
                {"additions", 2}, {"path", "new.rs"}};
  files[121] = {{"path", "logo.png"}, {"status", "added"}, {"additions", 0}, {"deletions", 0}, {"patch", nullptr}};
  files[122] = {{"patch", "@@ not asked"}, {"status", "modified"}, {"additions", 1}, {"deletions", 1}, {"path", "late.rs"}};
  const Json sent{{"files", files}, {"truncated", false}};
  fake().route("GET", "/v1/orgs/o1/diffs/d1/files", Reply::json(200, sent.dump()));

  // Seven entries but only three patches to keep: `src/f7.rs` is named twice, `old.rs` is a former
  // name, `missing.rs` is no file, and `logo.png` has no patch to give.
  const Json asked = {"src/f7.rs", "old.rs", "src/f7.rs", "missing.rs", "new.rs", "logo.png", "src/f299.rs"};
  Json expected = Json::object();
  expected["files"] = Json::array();
  // Rebuilds each file with its keys in the answer's order, since some were sent in another one
  // and the comparison below is made on the dumped text.
  for (const Json& file : files) {
    const std::string path = file["path"];
    const bool kept = path == "src/f7.rs" || path == "new.rs" || path == "src/f299.rs";
    // `previous` falls back to null for the files that were sent without it, as the answer does.
    expected["files"].push_back({{"path", path}, {"status", file["status"]}, {"additions", file["additions"]},
                                 {"deletions", file["deletions"]}, {"patch", kept ? file["patch"] : Json()},
                                 {"previous", file.value("previous", Json())}});
  }
  expected["truncated"] = false;
  EXPECT_EQ(answer("read_diff_files", {{"diff", "d1"}, {"paths", asked}}).dump(), expected.dump());
  fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/9/files",
               Reply::json(200, Json{{"headSha", "h"}, {"baseSha", "b"}, {"files", files}, {"truncated", true}}.dump()));
  const Json listed = answer("list_pull_request_files", {{"repositoryId", "r1"}, {"number", 9}, {"paths", asked}});
  EXPECT_EQ(listed["files"].dump(), expected["files"].dump());
  EXPECT_EQ(listed["truncated"], true);

  // Only the first twenty paths count, as many times as a path is named among them.
  Json twenty(19, "src/f1.rs");
  // Nineteen copies of `src/f1.rs` are already in the list, so `src/f2.rs` takes the twentieth
  // place and `src/f3.rs` falls outside.
  twenty.push_back("src/f2.rs");
  twenty.push_back("src/f3.rs");
  const Json first_twenty = answer("read_diff_files", {{"diff", "d1"}, {"paths", twenty}});
  // Among the first five files only f1 and f2 have a patch. f3 was asked for too, but reads null
  // because the repeats were not merged before the cut.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(first_twenty["files"][i]["patch"].is_string(), i == 1 || i == 2) << i;

  // Calls the service directly, by the two methods that take no paths, to show that the filtering
  // belongs to the patched variants alone.
  auto whole = testing::run_task(state()->executor, state()->service<state::Diffs>().diff_files("d1"));
  auto whole_pull = testing::run_task(state()->executor, state()->service<state::Diffs>().pull_files("r1", 9));
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  ASSERT_TRUE(whole_pull.ok()) << whole_pull.error().message;
  ASSERT_EQ(whole->files.size(), files.size());
  ASSERT_EQ(whole_pull->files.size(), files.size());
  // The patch must be present exactly where one was sent: in 299 of the 300 files, all but
  // `logo.png`.
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(whole->files[i].patch.has_value(), files[i]["patch"].is_string()) << files[i]["path"];
    EXPECT_EQ(whole_pull->files[i].patch.has_value(), files[i]["patch"].is_string()) << files[i]["path"];
  }
}

TEST_F(PullTools, a_repository_file_is_read_at_a_commit_and_a_missing_one_is_null) {
  // The path is one query value, so its slash and its dot are both encoded; `ref` carries the
  // commit.
  fake().route("GET", "/v1/orgs/o1/repositories/r1/contents?path=web%2Flogo%2Esvg&ref=abc",
               Reply::json(200, R"({"text":"<svg/>"})"));
  // A file the commit doesn't have comes back as an empty object with status 200, so the tool
  // answers `text` null and doesn't fail.
  fake().route("GET", "/v1/orgs/o1/repositories/r1/contents?path=gone&ref=abc", Reply::json(200, R"({})"));
  EXPECT_EQ(answer("read_repository_file", {{"repositoryId", "r1"}, {"path", "web/logo.svg"}, {"commit", "abc"}}),
            Json({{"text", "<svg/>"}}));
  EXPECT_EQ(answer("read_repository_file", {{"repositoryId", "r1"}, {"path", "gone"}, {"commit", "abc"}}),
            Json({{"text", nullptr}}));
}

TEST_F(PullTools, marking_views_sends_the_paths_unchanged_and_answers_what_reads_viewed) {
  fake().route("PUT", "/v1/orgs/o1/diffs/d1/views", Reply::json(200, R"({"paths":["a.rs"]})"));
  fake().route("GET", "/v1/orgs/o1/diffs/d1/views", Reply::json(200, R"({"paths":["a.rs"]})"));
  // The diff's id goes into the path and stays out of the body, which holds `paths` then `viewed`
  // whatever order the arguments came in. An empty list is still sent, and a path named twice is
  // sent twice.
  const std::vector<std::pair<Json, std::string>> cases{
      {{{"diff", "d1"}, {"paths", Json::array()}, {"viewed", true}}, R"({"paths":[],"viewed":true})"},
      {{{"viewed", false}, {"paths", {"web", "a.rs", "a.rs"}}, {"diff", "d1"}}, R"({"paths":["web","a.rs","a.rs"],"viewed":false})"},
  };
  for (const auto& [arguments, body] : cases) {
    // The same answer for both cases, although they ask for different paths: it is the server's
    // list of what reads viewed and not an echo of the request.
    EXPECT_EQ(answer("mark_diff_files_viewed", arguments), Json({{"paths", {"a.rs"}}}));
    EXPECT_EQ(bodies(), std::vector<std::string>{body});
  }
  EXPECT_EQ(answer("list_viewed_diff_files", {{"diff", "d1"}}), Json({{"paths", {"a.rs"}}}));
  // Marking files announces nothing, unlike starting a diff or unlinking a pull request.
  EXPECT_EQ(announced_since(), std::vector<std::string>{});
}

TEST_F(PullTools, progress_is_null_until_the_worker_reports_and_any_arguments_are_passed_over) {
  // Null, an empty object and a key of the wrong type all get the same answer, since this tool
  // reads no arguments.
  for (const Json& arguments : {Json(nullptr), Json::object(), Json({{"diff", 5}})})
    EXPECT_EQ(answer("read_diff_progress", arguments).dump(), R"({"progress":null})");
  // A slot that exists but holds nothing yet must read the same as having no progress at all.
  state()->diff_slot = std::make_shared<differ::Slot>();
  EXPECT_EQ(answer("read_diff_progress", Json::object()).dump(), R"({"progress":null})");
  {
    // `now` is written under the slot's lock, and the enclosing block releases it before the tool
    // is asked again.
    std::lock_guard lock(state()->diff_slot->lock);
    // The values are in the order diff, step, read, patches: 4 of 9 patches read.
    state()->diff_slot->now = differ::Progress{"d1", "Placing files 2 of 3", 4, 9};
  }
  EXPECT_EQ(answer("read_diff_progress", Json::object()).dump(),
            R"({"progress":{"diff":"d1","step":"Placing files 2 of 3","read":4,"patches":9}})");
}

// The same harness and router, started without a session.
class SignedOutPullTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  SignedOutPullTools() : ToolHarness(&pulls_router) {}
  void SetUp() override { start(std::nullopt); }
};

// Calls that need the server fail with one sentence and send no request. Progress still answers,
// because it is read from this desktop's own state, and the failed start leaves the worker asleep.
TEST_F(SignedOutPullTools, calls_answer_the_session_sentence_and_send_nothing) {
  EXPECT_EQ(failure("read_diff", {{"diff", "d1"}}), "You're signed out. Sign in again.");
  EXPECT_EQ(failure("start_pull_request_diff", {{"repositoryId", "r1"}, {"number", 1}}),
            "You're signed out. Sign in again.");
  EXPECT_EQ(answer("read_diff_progress", Json::object()).dump(), R"({"progress":null})");
  EXPECT_EQ(differ_wakes(), 0);
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
