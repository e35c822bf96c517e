/*
 * Checks the ref tools at two levels. The listing tests read the router's published names, texts
 * and schemas without a server. The RefTools tests call tools through the harness against a fake
 * API, then compare the answers, the requests that reached the API and the changes announced.
 * Requests pile up in the fake until forgotten, so a test that counts them must clear earlier ones
 * first.
 */
#include "mcp/refs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "knowledge/fetch.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/fake_web.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;
namespace seam = knowledge::testing;

// A link ref with nine keys as the API might send it; what it leaves out shows how the tools fill
// in the rest.
Json ref_json(const std::string& id) {
  return {{"id", id},        {"kind", "link"},  {"author", Json::object()}, {"media", Json::array()},
          {"counts", Json::object()}, {"tags", Json::array()}, {"savedBy", "u1"},   {"createdAt", 1},
          {"updatedAt", 2}};
}

// Returns a reference into `listed`, so the listing must outlive it; the tests keep it in a local
// variable.
const Json& tool_named(const Json& listed, std::string_view name) {
  for (const auto& t : listed["tools"])
    if (t["name"] == name) return t;
  // An unknown name ends the test with that name in the message, where a null result would fail
  // later and less clearly.
  throw std::runtime_error("no tool " + std::string(name));
}

TEST(RefToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(refs_tool_router());
  // Compares the written text, so the order of tools and keys counts as well as the wording;
  // ordered_json keeps the keys in the order they were added.
  testing::expect_golden("desktop/golden/mcp.ref_tools.json", listed.dump(2) + "\n");
}

TEST(RefToolListing, shares_its_schemas_and_publishes_the_post_records) {
  Json listed = list_tools(refs_tool_router());
  ASSERT_EQ(listed["tools"].size(), 8u);
  // Both tools read RefArgs.
  EXPECT_EQ(tool_named(listed, "get_ref")["inputSchema"], tool_named(listed, "remove_ref")["inputSchema"]);
  // All of these answer one ref, so their output schemas must agree.
  for (const char* name : {"update_ref", "set_ref_note", "tag_ref"})
    EXPECT_EQ(tool_named(listed, "get_ref")["outputSchema"], tool_named(listed, name)["outputSchema"]) << name;
  // list_tools strips the title and description from each schema's root only; the tool's own
  // description stays beside the schemas.
  for (const auto& tool : listed["tools"]) {
    EXPECT_FALSE(tool.contains("title") || tool.contains("annotations")) << tool["name"];
    for (const char* schema : {"inputSchema", "outputSchema"}) {
      EXPECT_FALSE(tool[schema].contains("title") || tool[schema].contains("description")) << tool["name"];
      EXPECT_EQ(tool[schema]["type"], "object");
    }
  }
  // Nested definitions keep their descriptions, which tell the assistant how to fill in a captured
  // post.
  const Json& defs = tool_named(listed, "add_refs")["inputSchema"]["$defs"];
  for (const char* def : {"Post", "Author", "Media", "Counts", "Posted", "PostToAdd", "LinkToAdd", "FileToAdd"})
    EXPECT_TRUE(defs.contains(def) && defs[def].contains("description")) << def;
  // The tools must be reachable both for general clients and for the browser extension, which has
  // a router of its own.
  for (const Router* router : {&general_router(), &extension_router()})
    EXPECT_NE(router->find("add_refs"), nullptr);
}

class RefTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  RefTools() : ToolHarness(&general_router) {}
  // Starts signed in, without which take_call would refuse each ref tool. The org `o1` is the one
  // in the request paths below.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
  // The seam is set through a free function and not held by the fixture, so it is cleared here
  // even when a test stops at a failed assertion; otherwise later tests would fetch through it.
  void TearDown() override { seam::set_fetch_seam(std::nullopt); }

  // Gives the requests since the last call as "GET /path" and then forgets them, so each case in a
  // loop sees only its own.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    fake().forget_requests();
    return out;
  }
};

TEST_F(RefTools, list_refs_sends_its_filter_and_bounded_limit) {
  fake().route("GET", "/v1/orgs/o1/refs", Reply::json(200, R"({"refs":[]})"));
  struct Case {
    Json arguments;
    const char* target;
  };
  // The limits trace the bounds: none or null gives 50, 0 becomes 1, 100 stays and 1000 becomes
  // 100. The last case shows `cursor` sent as `from`, and the escaping: "r/2" becomes r%2F2 and
  // the space %20.
  for (const auto& [arguments, target] : std::vector<Case>{
           {Json::object(), "/v1/orgs/o1/refs?limit=50"},
           {{{"limit", nullptr}, {"kind", nullptr}}, "/v1/orgs/o1/refs?limit=50"},
           {{{"limit", 0}}, "/v1/orgs/o1/refs?limit=1"},
           {{{"limit", 100}}, "/v1/orgs/o1/refs?limit=100"},
           {{{"limit", 1000}}, "/v1/orgs/o1/refs?limit=100"},
           {{{"kind", "linkedin-post"}, {"search", "two words"}, {"cursor", "r/2"}},
            "/v1/orgs/o1/refs?kind=linkedin-post&search=two%20words&from=r%2F2&limit=50"},
       }) {
    SCOPED_TRACE(arguments.dump());
    auto page = answer("list_refs", arguments);
    // The API's reply has no `next`, yet the answer writes it as null, so the assistant can tell
    // the last page.
    EXPECT_EQ(page.dump(), R"({"refs":[],"next":null})");
    EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + target});
  }
}

TEST_F(RefTools, arguments_that_do_not_read_are_refused_before_any_request) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* message;  // the decoder's, when it matters
  };
  // An empty message means that the refusal alone matters. The cases cover wrong names (`id` for
  // `refId`), values out of a type's range, null where a list is required, and keys missing deep
  // inside a post, where the message must name the key at fault.
  const std::vector<Case> cases{
      {"list_refs", {{"kind", "post"}}, ""},
      {"list_refs", {{"from", "r1"}}, ""},
      {"list_refs", {{"query", "x"}}, ""},
      {"list_refs", {{"limit", 4294967296}}, ""},
      {"get_ref", {{"id", "r1"}}, ""},
      {"read_ref", {{"refId", "r1"}, {"from", -1}}, ""},
      {"read_ref", {{"refId", "r1"}, {"from", 2.5}}, ""},
      {"tag_ref", {{"refId", "r1"}}, "missing field `tagIds`"},
      {"tag_ref", {{"refId", "r1"}, {"tagIds", nullptr}}, ""},
      {"update_ref", {{"refId", "r1"}, {"note", "x"}}, ""},
      {"remove_ref", {{"id", "r1"}}, ""},
      {"add_refs", {{"posts", nullptr}}, ""},
      {"add_refs", {{"posts", {{{"note", "x"}}}}}, "missing field `post`"},
      {"add_refs", {{"links", {Json::object()}}}, "missing field `url`"},
      {"add_refs", {{"posts", {{{"post", {{"urn", "u"}, {"url", "u"}, {"author", Json::object()},
                                         {"counts", Json::object()}, {"pageUrl", "p"}}}}}}},
       "missing field `media`"},
      {"add_refs", {{"posts", {{{"post", {{"urn", "u"}, {"url", "u"}, {"author", Json::object()}, {"media", Json::array()},
                                         {"counts", {{"shares", 1}}}, {"pageUrl", "p"}}}}}}},
       "unknown field `shares`, expected one of `reactions`, `comments`, `reposts`"},
      {"add_refs", {{"posts", {{{"post", {{"urn", "u"}, {"url", "u"}, {"author", Json::object()},
                                         {"media", {{{"kind", "audio"}, {"url", "x"}}}}, {"counts", Json::object()},
                                         {"pageUrl", "p"}}}}}}},
       "unknown variant `audio`, expected one of `image`, `video`, `document`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
    if (*c.message) {
      EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
    }
  }
  // Checked once after the loop, as a request from any case would still be recorded here.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(RefTools, read_change_and_remove_one_ref_answer_records_or_sentences) {
  fake().route("GET", "/v1/orgs/o1/refs/r1", Reply::json(200, ref_json("r1").dump()));
  fake().route("GET", "/v1/orgs/o1/refs/nope", Reply::refusal(404, "No such ref."));
  fake().route("GET", "/v1/orgs/o1/refs/r1/page", Reply::json(200, R"({"text":"abcde"})"));
  fake().route("PUT", "/v1/orgs/o1/refs/r1", Reply::json(200, ref_json("r1").dump()));
  fake().route("PUT", "/v1/orgs/o1/refs/r1/note", Reply::json(200, ref_json("r1").dump()));
  // Two replies, used in turn: the first removal succeeds and the second finds nothing.
  fake().route("DELETE", "/v1/orgs/o1/refs/r1", {Reply::no_content(), Reply::refusal(404, "No such ref.")});

  auto one = answer("get_ref", {{"refId", "r1"}});
  // Only nine keys came from the API, so the answer writes the missing ones too; the empty author
  // below likewise gains its four keys as null.
  EXPECT_EQ(one.size(), 24u);
  EXPECT_EQ(one["author"].dump(), R"({"name":null,"url":null,"pictureUrl":null,"headline":null})");
  EXPECT_EQ(failure("get_ref", {{"refId", "nope"}}), "there is no such ref: list_refs gives the org's");
  // The API sends the whole page and the tool cuts it: from 3, "abcde" leaves "de", and from 9
  // nothing is left, though `total` stays 5.
  EXPECT_EQ(answer("read_ref", {{"refId", "r1"}}).dump(), R"({"text":"abcde","from":0,"total":5,"next":null})");
  EXPECT_EQ(answer("read_ref", {{"refId", "r1"}, {"from", 3}})["text"], "de");
  EXPECT_EQ(answer("read_ref", {{"refId", "r1"}, {"from", 9}}).dump(), R"({"text":"","from":9,"total":5,"next":null})");
  (void)targets();

  (void)answer("update_ref", {{"refId", "r1"}, {"title", " spaced "}});
  (void)answer("set_ref_note", {{"refId", "r1"}});
  auto sent = fake().requests();
  // The reads above were dropped by targets(), so only the two writes remain, in the order they
  // were called.
  ASSERT_EQ(sent.size(), 2u);
  // The title goes out with its spaces untrimmed, and the texts left out go as null.
  EXPECT_EQ(sent[0].body, R"({"title":" spaced ","url":null,"source":null})");
  EXPECT_EQ(sent[1].body, R"({"note":null})");
  EXPECT_EQ(answer("remove_ref", {{"refId", "r1"}}).dump(), R"({"removed":true})");
  // The API's 404 becomes an answer here, not a failure as it is for get_ref.
  EXPECT_EQ(answer("remove_ref", {{"refId", "r1"}}).dump(), R"({"removed":false})");
  // Four writing calls but three announcements: the second removal changed nothing.
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["refs"])"));
}

TEST_F(RefTools, add_refs_fetches_links_for_the_assistant_from_public_addresses_only) {
  testing::FakeWeb web;
  web.page("/about", "<title>About</title>", "<p>" + std::string(250, 'a') + "</p>");
  const std::string port = std::to_string(web.server().port());
  const std::string inside = web.address("/about");
  // The fake web listens on this computer, so its plain address must be refused, and before either
  // the page or the API is asked.
  EXPECT_EQ(failure("add_refs", {{"links", {{{"url", inside}}}}}),
            inside + " points into this computer or its local network, which Quorvel does not fetch for the assistant");
  EXPECT_TRUE(web.server().requests().empty());
  EXPECT_TRUE(fake().requests().empty());

  // The seam lets the fake web host through, as a public page's address would be.
  seam::set_fetch_seam(seam::FetchSeam{{"pages.test:" + port + ":127.0.0.1"}, "127.0.0.1:" + port});
  fake().route("POST", "/v1/orgs/o1/refs/add", Reply::json(200, Json{{"refs", {ref_json("l1")}}}.dump()));
  auto saved = answer("add_refs", {{"links", {{{"url", "http://pages.test:" + port + "/about"}}}}});
  EXPECT_EQ(saved["refs"][0]["id"], "l1");
  // The title comes from the fetched page and the site from its host without the port, which shows
  // that the app read the page before sending the ref.
  auto body = Json::parse(fake().requests().at(0).body);
  EXPECT_EQ(body["links"][0]["title"], "About");
  EXPECT_EQ(body["links"][0]["site"], "pages.test");
  // One announcement for two calls: the refused one announced nothing.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["refs"])"});
}

}  // namespace
}  // namespace quorvel::mcp
