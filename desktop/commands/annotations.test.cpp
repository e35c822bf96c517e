/*
 * Calls the annotation commands by name through the app harness, with a fake API standing in for
 * the server, and checks both ends: the exact request sent and the exact JSON or sentence
 * answered. The harness also records the announcements, which tell whether a command changed
 * anything. One test covers success, one a server that answers 404 to every route used, and one
 * the calls that must stop before a request is made. Each test signs in through start() before it
 * sets up routes, because the paths contain the org of that session.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// The server's side of the exchange. It omits body, resolvedBy, resolvedAt and replies and adds an
// unknown field, mood, so that `written` can show what reading and writing a record does to both.
constexpr const char* annotation =
    R"({"id":"a/1","repositoryId":"r1","number":7,"path":"src/a.rs","side":"base","startLine":40,"endLine":42,)"
    R"("commit":"9f3c1d2","createdBy":"u1","createdAt":1,"updatedAt":1,"mood":"odd"})";
// What a command must answer for `annotation`: absent fields come out as null or an empty list,
// and mood is gone. It is compared as dumped text, so the order of the keys counts too; body
// stands between commit and createdBy.
constexpr const char* written =
    R"({"id":"a/1","repositoryId":"r1","number":7,"path":"src/a.rs","side":"base","startLine":40,"endLine":42,)"
    R"("commit":"9f3c1d2","body":null,"createdBy":"u1","createdAt":1,"updatedAt":1,"resolvedBy":null,)"
    R"("resolvedAt":null,"replies":[]})";
// A reply has no optional fields here, so the same text serves as the server's answer and the
// command's.
constexpr const char* reply =
    R"({"id":"p1","annotationId":"a/1","body":"Because.","createdBy":"u2","createdAt":2,"updatedAt":2})";

class AnnotationsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Signs in with org o1, which is where the /v1/orgs/o1 at the head of each route comes from.
  void start() { AppHarness::start(R"({"token":"t1","org":"o1"})"); }
};

TEST_F(AnnotationsTest, send_each_request_and_announce_annotations_after_each_write) {
  start();
  // The ids hold characters that would change a path: r/1 must travel as r%2F1, a/1 as a%2F1 and p
  // 1 as p%201. An id sent unescaped would miss its route and fail the row.
  fake().route("GET", "/v1/orgs/o1/repositories/r%2F1/pulls/7/annotations",
               Reply::json(200, std::string(R"({"annotations":[)") + annotation + "]}"));
  fake().route("POST", "/v1/orgs/o1/repositories/r%2F1/pulls/7/annotations", Reply::json(200, annotation));
  fake().route("PUT", "/v1/orgs/o1/annotations/a%2F1", Reply::json(200, annotation));
  fake().route("PUT", "/v1/orgs/o1/annotations/a%2F1/resolved", Reply::json(200, annotation));
  // The two removals succeed in different forms, here with no content and for the reply with 200
  // and an empty object. Both must answer true.
  fake().route("DELETE", "/v1/orgs/o1/annotations/a%2F1", Reply::no_content());
  fake().route("POST", "/v1/orgs/o1/annotations/a%2F1/replies", Reply::json(200, reply));
  fake().route("PUT", "/v1/orgs/o1/annotation-replies/p%201", Reply::json(200, reply));
  fake().route("DELETE", "/v1/orgs/o1/annotation-replies/p%201", Reply::json(200, "{}"));

  struct Row {
    const char* command;
    json args;
    const char* request;  // method, target and body
    std::string answer;
  };
  // The lines carry no body, and the annotate row expects it to be sent as an explicit null.
  const json lines = json::parse(R"({"path":"src/a.rs","side":"base","startLine":1,"endLine":1001,"commit":"9f3c1d2"})");
  // edit_annotation appears with a text, with null and with no body at all; the last two must send
  // the same {"body":null}, so leaving the argument out clears the text just as null does.
  for (const auto& [command, args, request, answer] : std::vector<Row>{
           {"annotations", {{"repositoryId", "r/1"}, {"number", 7}},
            "GET /v1/orgs/o1/repositories/r%2F1/pulls/7/annotations", std::string(R"({"annotations":[)") + written + "]}"},
           {"annotate", {{"repositoryId", "r/1"}, {"number", 7}, {"annotation", lines}},
            R"(POST /v1/orgs/o1/repositories/r%2F1/pulls/7/annotations {"path":"src/a.rs","side":"base","startLine":1,"endLine":1001,"commit":"9f3c1d2","body":null})",
            written},
           {"edit_annotation", {{"id", "a/1"}, {"body", "Why twice?"}},
            R"(PUT /v1/orgs/o1/annotations/a%2F1 {"body":"Why twice?"})", written},
           {"edit_annotation", {{"id", "a/1"}, {"body", nullptr}}, R"(PUT /v1/orgs/o1/annotations/a%2F1 {"body":null})",
            written},
           {"edit_annotation", {{"id", "a/1"}}, R"(PUT /v1/orgs/o1/annotations/a%2F1 {"body":null})", written},
           {"resolve_annotation", {{"id", "a/1"}, {"resolved", true}},
            R"(PUT /v1/orgs/o1/annotations/a%2F1/resolved {"resolved":true})", written},
           {"resolve_annotation", {{"id", "a/1"}, {"resolved", false}},
            R"(PUT /v1/orgs/o1/annotations/a%2F1/resolved {"resolved":false})", written},
           {"remove_annotation", {{"id", "a/1"}}, "DELETE /v1/orgs/o1/annotations/a%2F1", "true"},
           {"reply_to_annotation", {{"id", "a/1"}, {"body", "Because."}},
            R"(POST /v1/orgs/o1/annotations/a%2F1/replies {"body":"Because."})", reply},
           {"edit_annotation_reply", {{"id", "p 1"}, {"body", "Because."}},
            R"(PUT /v1/orgs/o1/annotation-replies/p%201 {"body":"Because."})", reply},
           {"remove_annotation_reply", {{"id", "p 1"}}, "DELETE /v1/orgs/o1/annotation-replies/p%201", "true"},
       }) {
    // Requests are cleared for each row so that requests[0] is its own. Announcements pile up
    // across rows, hence the count taken before the call.
    fake().forget_requests();
    const auto before = announced().size();
    auto got = call(command, args);
    ASSERT_TRUE(got.ok) << command << ": " << got.sentence();
    EXPECT_EQ(got.value.dump(), answer) << command;
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u) << command;
    const auto& r = requests[0];
    // The body is joined on only when there is one, so the GET and DELETE rows expect no trailing
    // space.
    EXPECT_EQ(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body), request) << command;
    // The list is the only read; each write announces once.
    EXPECT_EQ(announced().size(), before + (std::string_view(command) == "annotations" ? 0 : 1)) << command;
  }
  // Eleven rows less the one read make ten. Writes to replies announce "annotations" as well, not
  // a name of their own.
  EXPECT_EQ(announced(), std::vector<std::string>(10, R"(["annotations"])"));
}

TEST_F(AnnotationsTest, answer_not_found_with_short_sentences_false_or_the_servers_own) {
  start();
  const std::string gone = "Not here.";
  // Every path refuses all four methods, so whichever method a command uses, it meets the 404 and
  // not an unrouted request.
  for (const char* path : {"/v1/orgs/o1/repositories/r1/pulls/7/annotations", "/v1/orgs/o1/annotations/a1",
                           "/v1/orgs/o1/annotations/a1/resolved", "/v1/orgs/o1/annotations/a1/replies",
                           "/v1/orgs/o1/annotation-replies/p1"})
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) fake().route(method, path, Reply::refusal(404, gone));
  const json lines = json::parse(R"({"path":"a","side":"head","startLine":1,"endLine":2,"commit":"c"})");
  // A 404 is worded in three ways: the commands with a sentence of their own use it, annotate and
  // reply_to_annotation pass on the server's, and the two removals succeed with false.
  for (const auto& [command, args, answer] : std::vector<std::tuple<const char*, json, std::string>>{
           {"annotations", {{"repositoryId", "r1"}, {"number", 7}}, "no such repository"},
           {"annotate", {{"repositoryId", "r1"}, {"number", 7}, {"annotation", lines}}, gone},
           {"edit_annotation", {{"id", "a1"}, {"body", "b"}}, "no such annotation"},
           {"resolve_annotation", {{"id", "a1"}, {"resolved", true}}, "no such annotation"},
           {"remove_annotation", {{"id", "a1"}}, "false"},
           {"reply_to_annotation", {{"id", "a1"}, {"body", "b"}}, gone},
           {"edit_annotation_reply", {{"id", "p1"}, {"body", "b"}}, "no such reply"},
           {"remove_annotation_reply", {{"id", "p1"}}, "false"},
       }) {
    auto got = call(command, args);
    EXPECT_EQ(got.ok ? got.value.dump() : got.sentence(), answer) << command;
  }
  // Nothing changed on the server, so nothing is announced, not even for the removals that
  // answered without an error.
  EXPECT_TRUE(announced().empty());
}

TEST_F(AnnotationsTest, refuse_lines_out_of_form_before_sending_and_every_call_while_signed_out) {
  start();
  // Each entry has a single fault: an unknown id field, an unknown side, a side in the wrong case,
  // no commit, a negative start, and an end one past the largest 32-bit value, 4294967295.
  for (const char* lines : {
           R"({"id":"a1","path":"a","side":"head","startLine":1,"endLine":2,"commit":"c"})",
           R"({"path":"a","side":"left","startLine":1,"endLine":2,"commit":"c"})",
           R"({"path":"a","side":"Head","startLine":1,"endLine":2,"commit":"c"})",
           R"({"path":"a","side":"head","startLine":1,"endLine":2})",
           R"({"path":"a","side":"head","startLine":-1,"endLine":2,"commit":"c"})",
           R"({"path":"a","side":"head","startLine":1,"endLine":4294967296,"commit":"c"})",
       }) {
    auto got = call("annotate", {{"repositoryId", "r1"}, {"number", 7}, {"annotation", json::parse(lines)}});
    // The reason after the colon differs from entry to entry, so just the shared beginning is
    // checked here; the next check spells out one sentence in full.
    EXPECT_TRUE(got.sentence().starts_with("invalid args `annotation` for command `annotate`: ")) << got.sentence();
  }
  EXPECT_EQ(call("annotate", {{"repositoryId", "r1"}, {"number", 7},
                              {"annotation", json::parse(R"({"path":"a","side":"left","startLine":1,"endLine":2,"commit":"c"})")}})
                .sentence(),
            "invalid args `annotation` for command `annotate`: unknown variant `left`, expected `head` or `base`");
  // The arguments are read before the handler runs, so none of the refused calls reached the
  // server.
  EXPECT_TRUE(fake().requests().empty());

  // A second harness with its own fake API and no session. A read, a removal and a reply must all
  // give the same sentence without sending a request.
  testing::AppHarness signed_out;
  signed_out.start(std::nullopt);
  for (const auto& [command, args] : std::vector<std::pair<const char*, json>>{
           {"annotations", {{"repositoryId", "r1"}, {"number", 7}}},
           {"remove_annotation", {{"id", "a1"}}},
           {"reply_to_annotation", {{"id", "a1"}, {"body", "b"}}},
       })
    EXPECT_EQ(signed_out.call(command, args).sentence(), "You're signed out. Sign in again.") << command;
  EXPECT_TRUE(signed_out.fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::commands
