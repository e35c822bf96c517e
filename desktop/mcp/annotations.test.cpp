/*
 * Checks the annotation tools from their listing down to the HTTP requests they cause. The two
 * listing tests need no server; they look at the router's published names and schemas. The fixture
 * tests run a tool by name through the harness against a fake API and compare the error, the
 * request that went out or the answer that came back. A route has to be set on the fake before the
 * call that uses it, and the fake's request log is shared by the calls within one test.
 */
#include "mcp/annotations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// The harness is given this function, not a router. The static is built on the first call and
// lives until the program ends, so the returned reference stays valid across tests.
const Router& annotations_router() {
  static const Router router = annotations_tool_router();
  return router;
}

// Compares text, not parsed JSON: ordered_json keeps insertion order, so a moved key, a reordered
// tool or a reworded description fails here until the golden file changes with it.
TEST(AnnotationToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(annotations_tool_router());
  testing::expect_golden("desktop/golden/mcp.annotation_tools.json", listed.dump(2) + "\n");
}

TEST(AnnotationToolListing, lists_eight_tools_whose_answers_require_nothing_at_any_depth) {
  const Router annotations = annotations_tool_router();
  EXPECT_EQ(annotations.size(), 8u);
  Json listed = list_tools(annotations);
  // Building the router afresh must give an equal listing, so nothing in it may depend on earlier
  // calls.
  EXPECT_EQ(listed, list_tools(annotations_tool_router()));
  for (const auto& tool : listed["tools"]) {
    // An annotation tool must also be reachable by name through the general router; one added to
    // annotations_tool_router alone fails here.
    EXPECT_NE(general_router().find(tool["name"].get<std::string>()), nullptr) << tool["name"];
    EXPECT_FALSE(tool.contains("title") || tool.contains("annotations")) << tool["name"];
    // Searching the schema's text finds the key at whatever depth it is nested. The quotes are
    // part of the search, so the plain word in a description does not match.
    EXPECT_EQ(tool["outputSchema"].dump().find("\"required\""), std::string::npos) << tool["name"];
    // The schema has to promise what the reader does: a key that is not described is refused with
    // "unknown field", as the argument cases below show.
    EXPECT_EQ(tool["inputSchema"]["additionalProperties"], false) << tool["name"];
  }
}

// A record as the API sends it with its empty parts left out: no body, no resolver and no replies.
// The tools must still read it, and the listing test below shows those parts coming back as null
// and an empty list.
constexpr const char* annotation =
    R"({"id":"a1","repositoryId":"r1","number":118,"path":"src/a.rs","side":"head","startLine":40,"endLine":42,)"
    R"("commit":"c","createdBy":"u1","createdAt":1,"updatedAt":1})";
constexpr const char* reply = R"({"id":"p1","annotationId":"a1","body":"b","createdBy":"u1","createdAt":1,"updatedAt":1})";

class AnnotationTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  AnnotationTools() : ToolHarness(&annotations_router) {}
  // The org given here is the o1 in the routed paths; a route under another org would not be met
  // by these calls.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Gives one "METHOD target body" string for each logged request and then empties the log, so a
  // second call in a row returns an empty list. The table test relies on this to see one row's
  // request at a time.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target + " " + r.body);
    fake().forget_requests();
    return out;
  }
};

// The first problem met in the order of sending decides the message, which is why the arguments
// are kept in ordered_json. With x before annotation the unknown key is reported; with
// annotation:5 first, the wrong type is. Missing keys come up only once what was sent has been
// read.
TEST_F(AnnotationTools, arguments_are_read_in_the_order_sent_with_the_readers_reasons) {
  const std::string prefix = "failed to deserialize parameters: ";
  struct Case {
    const char* tool;
    Json arguments;
    std::string reason;
  };
  // Null arguments count as none given. A nested record is read when it is met, so an empty
  // `annotation` reports its own missing `path` before the outer `repositoryId`. 118.0 is refused
  // for u32 although it is whole, and 4294967296 is one more than a u32 holds. In the array form
  // `body` comes last and may be left out, so five or six items pass, while four and seven give
  // two different messages.
  const std::vector<Case> cases{
      // B: a required key never given, the first in record order
      {"list_pull_request_annotations", nullptr, "missing field `repositoryId`"},
      {"annotate_pull_request", nullptr, "missing field `repositoryId`"},
      {"edit_annotation", nullptr, "missing field `annotation`"},
      {"resolve_annotation", nullptr, "missing field `annotation`"},
      {"remove_annotation", nullptr, "missing field `annotation`"},
      {"reply_to_annotation", nullptr, "missing field `annotation`"},
      {"edit_annotation_reply", nullptr, "missing field `reply`"},
      {"remove_annotation_reply", nullptr, "missing field `reply`"},
      {"annotate_pull_request", {{"annotation", Json::object()}}, "missing field `path`"},
      // A: a key the record does not have, listed in record order
      {"edit_annotation", {{"annotation", "a1"}, {"id", "a1"}}, "unknown field `id`, expected `annotation` or `body`"},
      {"annotate_pull_request", {{"annotation", {{"line", 4}}}},
       "unknown field `line`, expected one of `path`, `side`, `startLine`, `endLine`, `commit`, `body`"},
      {"list_pull_request_annotations", {{"RepositoryId", "r1"}},
       "unknown field `RepositoryId`, expected `repositoryId` or `number`"},
      {"remove_annotation", {{"x", 1}, {"annotation", 5}}, "unknown field `x`, expected `annotation`"},
      // C: a value of the wrong JSON type
      {"remove_annotation", {{"annotation", 5}, {"x", 1}}, "invalid type: integer `5`, expected a string"},
      {"list_pull_request_annotations", {{"repositoryId", "r1"}, {"number", "118"}},
       R"(invalid type: string "118", expected u32)"},
      {"list_pull_request_annotations", {{"repositoryId", "r1"}, {"number", 118.0}},
       "invalid type: floating point `118.0`, expected u32"},
      {"resolve_annotation", {{"annotation", "a1"}, {"resolved", "true"}},
       R"(invalid type: string "true", expected a boolean)"},
      {"annotate_pull_request", {{"repositoryId", "r1"}, {"number", 1}, {"annotation", "a.rs"}},
       R"(invalid type: string "a.rs", expected struct NewAnnotation)"},
      {"reply_to_annotation", {{"annotation", "a1"}, {"body", nullptr}}, "invalid type: null, expected a string"},
      // D: an integer out of range
      {"list_pull_request_annotations", {{"repositoryId", "r1"}, {"number", -1}},
       "invalid value: integer `-1`, expected u32"},
      {"annotate_pull_request",
       {{"repositoryId", "r1"}, {"number", 1}, {"annotation", {{"path", "a"}, {"side", "head"}, {"startLine", 4294967296}}}},
       "invalid value: integer `4294967296`, expected u32"},
      // E: a side in another word or case
      {"annotate_pull_request", {{"annotation", {{"side", "Head"}}}}, "unknown variant `Head`, expected `head` or `base`"},
      // the array form of the lines: five or six items
      {"annotate_pull_request", {{"repositoryId", "r1"}, {"number", 1}, {"annotation", {"a.rs", "head", 1, 2}}},
       "invalid length 4, expected struct NewAnnotation with 6 elements"},
      {"annotate_pull_request",
       {{"repositoryId", "r1"}, {"number", 1}, {"annotation", {"a.rs", "head", 1, 2, "c", nullptr, 7}}},
       "invalid length 7, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result.ok()) << c.tool << " " << c.arguments.dump();
    // The JSON-RPC code for invalid params: bad arguments are a protocol error, not a tool answer
    // marked isError.
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_EQ(result.error().message, prefix + c.reason) << c.tool << " " << c.arguments.dump();
  }
  // Refused arguments must not reach the API, not even those where the ids were readable before
  // the fault.
  EXPECT_TRUE(fake().requests().empty());
}

// Values go out as they were read: a path with a leading space, pull number 0, a start line of
// 1001 with an end line of 1, and an empty body. Trimming or range checks added in the tool layer
// would break these rows.
TEST_F(AnnotationTools, each_tool_sends_its_request_with_the_values_as_read) {
  fake().route("POST", "/v1/orgs/o1/repositories/r1/pulls/0/annotations", Reply::json(201, annotation));
  // The id "a 1" is percent-encoded as a path segment, so the route has to be written in its
  // encoded form.
  fake().route("PUT", "/v1/orgs/o1/annotations/a%201", Reply::json(200, annotation));
  fake().route("PUT", "/v1/orgs/o1/annotations/a1/resolved", Reply::json(200, annotation));
  fake().route("POST", "/v1/orgs/o1/annotations/a1/replies", Reply::json(201, reply));
  fake().route("PUT", "/v1/orgs/o1/annotation-replies/p1", Reply::json(200, reply));
  struct Case {
    const char* tool;
    Json arguments;
    std::string request;
  };
  // Used both as input and as the expected output, so the object form and the array form are held
  // to the same request body, key order included.
  const std::string lines = R"("path":" a.rs","side":"base","startLine":1001,"endLine":1,"commit":"c")";
  // An absent body and a null one both go out as `"body":null`, while an empty string stays an
  // empty string. The two must not be merged, as the API is sent different values for them.
  const std::vector<Case> cases{
      {"annotate_pull_request",
       {{"repositoryId", "r1"}, {"number", 0}, {"annotation", Json::parse("{" + lines + "}")}},
       "POST /v1/orgs/o1/repositories/r1/pulls/0/annotations {" + lines + R"(,"body":null})"},
      {"annotate_pull_request",
       {{"repositoryId", "r1"}, {"number", 0}, {"annotation", {" a.rs", "base", 1001, 1, "c"}}},
       "POST /v1/orgs/o1/repositories/r1/pulls/0/annotations {" + lines + R"(,"body":null})"},
      {"annotate_pull_request",
       {{"repositoryId", "r1"}, {"number", 0}, {"annotation", {" a.rs", "base", 1001, 1, "c", "Why?"}}},
       "POST /v1/orgs/o1/repositories/r1/pulls/0/annotations {" + lines + R"(,"body":"Why?"})"},
      {"edit_annotation", {{"annotation", "a 1"}}, R"(PUT /v1/orgs/o1/annotations/a%201 {"body":null})"},
      {"edit_annotation", {{"annotation", "a 1"}, {"body", nullptr}}, R"(PUT /v1/orgs/o1/annotations/a%201 {"body":null})"},
      {"edit_annotation", {{"body", ""}, {"annotation", "a 1"}}, R"(PUT /v1/orgs/o1/annotations/a%201 {"body":""})"},
      {"resolve_annotation", {{"annotation", "a1"}, {"resolved", false}},
       R"(PUT /v1/orgs/o1/annotations/a1/resolved {"resolved":false})"},
      {"reply_to_annotation", {{"annotation", "a1"}, {"body", " ok "}}, R"(POST /v1/orgs/o1/annotations/a1/replies {"body":" ok "})"},
      {"edit_annotation_reply", {{"reply", "p1"}, {"body", ""}}, R"(PUT /v1/orgs/o1/annotation-replies/p1 {"body":""})"},
  };
  for (const Case& c : cases) {
    auto result = ask(c.tool, c.arguments);
    // A call can succeed as a protocol exchange and still carry a tool failure, so ok() and
    // isError are checked separately.
    ASSERT_TRUE(result.ok()) << c.tool << " " << result.error().message;
    EXPECT_EQ((*result)["isError"], false) << result->dump();
    // Comparing with a list of one also catches a second, unwanted request.
    EXPECT_EQ(sent(), std::vector<std::string>{c.request}) << c.tool << " " << c.arguments.dump();
  }
}

TEST_F(AnnotationTools, answers_are_the_records_whole_as_structured_content_and_compact_text) {
  fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/118/annotations",
               Reply::json(200, std::string(R"({"annotations":[)") + annotation + "]}"));
  auto result = ask("list_pull_request_annotations", {{"repositoryId", "r1"}, {"number", 118}});
  ASSERT_TRUE(result.ok());
  // The parts missing from the API's record are written out here, as `body`, `resolvedBy` and
  // `resolvedAt` null and `replies` empty, so a reader of the answer finds the same keys whether
  // or not they hold a value.
  const std::string written =
      R"({"annotations":[{"id":"a1","repositoryId":"r1","number":118,"path":"src/a.rs","side":"head",)"
      R"("startLine":40,"endLine":42,"commit":"c","body":null,"createdBy":"u1","createdAt":1,"updatedAt":1,)"
      R"("resolvedBy":null,"resolvedAt":null,"replies":[]}]})";
  EXPECT_EQ((*result)["structuredContent"].dump(), written);
  // The text item must hold the same characters as the structured content, with no spaces or line
  // breaks added.
  EXPECT_EQ((*result)["content"].dump(), Json::array({{{"type", "text"}, {"text", written}}}).dump());
}

TEST_F(AnnotationTools, removals_answer_false_for_what_is_gone_and_failures_are_the_sentences) {
  // Two replies for one route are used in turn: the first removal finds the annotation, the second
  // gets 404.
  fake().route("DELETE", "/v1/orgs/o1/annotations/a1", {Reply::json(200, "{}"), Reply::refusal(404, "not found")});
  fake().route("DELETE", "/v1/orgs/o1/annotation-replies/p1", Reply::refusal(404, "not found"));
  fake().route("PUT", "/v1/orgs/o1/annotation-replies/p2", Reply::refusal(404, "not found"));
  fake().route("POST", "/v1/orgs/o1/annotations/a2/replies", Reply::refusal(403, "only members reply"));
  EXPECT_EQ(answer("remove_annotation", {{"annotation", "a1"}}), Json({{"removed", true}}));
  EXPECT_EQ(answer("remove_annotation", {{"annotation", "a1"}}), Json({{"removed", false}}));
  // For a removal 404 is an ordinary answer, `removed: false`. For an edit the same status is a
  // failure with its own sentence, and a 403 passes on the API's words.
  EXPECT_EQ(answer("remove_annotation_reply", {{"reply", "p1"}}), Json({{"removed", false}}));
  EXPECT_EQ(failure("edit_annotation_reply", {{"reply", "p2"}, {"body", "b"}}), "no such reply");
  EXPECT_EQ(failure("reply_to_annotation", {{"annotation", "a2"}, {"body", "b"}}), "only members reply");
  // Five calls were made, but only the removal that took effect is announced; the 404 and 403
  // outcomes leave nothing to refresh.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["annotations"])"});
}

}  // namespace
}  // namespace quorvel::mcp
