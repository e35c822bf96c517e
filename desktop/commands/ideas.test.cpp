/*
 * Drives the idea, group, comment and content-tag commands against a fake server. The tests sign
 * in to one organisation, route canned answers by method and path, call commands by name with
 * JSON, then compare the requests sent, the value or sentence returned and the topics announced.
 * Between them they pin how arguments become requests, how strictly answers are read, and what a
 * failure does to the session. Most cases are table rows, so a new case is usually one more row.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "state/ideas.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/command_rows.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// What the server answers, each with a key the application does not know.
const std::string idea =
    R"({"id":"i/1","groupId":"g1","position":-3,"body":"Why we hire slowly","createdBy":"u1","extra":true,)"
    R"("tags":[["t1","Hiring",5]],"refIds":["r1"],)"
    R"("issues":[{"id":"s1","number":42,"title":"Draft","status":"in-progress"}],"createdAt":1,"updatedAt":2})";
// The unknown key extra is dropped, the tag sent as the array ["t1","Hiring",5] comes out as an
// object with named keys, and the issue's missing assigneeId becomes an explicit null.
const std::string idea_out =
    R"({"id":"i/1","groupId":"g1","position":-3,"body":"Why we hire slowly","createdBy":"u1",)"
    R"("tags":[{"id":"t1","name":"Hiring","createdAt":5}],"refIds":["r1"],)"
    R"("issues":[{"id":"s1","number":42,"title":"Draft","status":"in-progress","assigneeId":null}],)"
    R"("createdAt":1,"updatedAt":2})";
// The spaces around the name are deliberate data: the rows below expect them unchanged in the
// request and in the answer, so a trim anywhere on the way would show.
const std::string group = R"({"id":"g 1","name":" Drafting ","position":1,"ideas":4,"createdAt":7,"colour":"red"})";
const std::string group_out = R"({"id":"g 1","name":" Drafting ","position":1,"ideas":4,"createdAt":7})";
const std::string tag = R"({"id":"t/1","name":"Hiring","createdAt":5,"uses":3})";
const std::string tag_out = R"({"id":"t/1","name":"Hiring","createdAt":5})";
// Leaves out parentId and replies, which the expected form fills with null and an empty list. The
// empty body counts as a text like any other and comes back empty.
const std::string comment = R"({"id":"c/1","ideaId":"i/1","body":"","createdBy":"u1","createdAt":1,"updatedAt":1})";
const std::string comment_out =
    R"({"id":"c/1","ideaId":"i/1","parentId":null,"body":"","createdBy":"u1","createdAt":1,"updatedAt":1,"replies":[]})";

class IdeasCommands : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Runs before each test, so a test that ends the session does not leave the next one signed out.
  // The org given here must be the one at() puts into paths.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
  // Takes paths that are already percent-encoded, since it only adds the prefix: "/ideas/i%2F1"
  // becomes "/v1/orgs/o1/ideas/i%2F1".
  static std::string at(const std::string& path) { return "/v1/orgs/o1" + path; }
};

// Each row reads in this order: command, payload, method, the path to route, the full target
// expected with its query, the body expected, the server's reply, the value expected back, and the
// topics expected to be announced. Path and target differ only where a query is sent, as with
// "/ideas" and "/ideas?limit=50".
TEST_F(IdeasCommands, send_exactly_their_request_and_answer_in_the_declared_form) {
  using Row = testing::SentRow;
  // One string stands for one announcement, written as the JSON list of its topics. Rows that only
  // read give an empty list, so an announcement from a read fails the test.
  const std::vector<std::string> ideas_topic{R"(["ideas"])"};
  const std::vector<std::string> tags_topic{R"(["content-tags"])"};
  // In queries a null or absent field is left out, but an empty string is sent, as in "search=".
  // In bodies add_idea fills what is missing with null or empty lists, while update_idea sends
  // just what is given: a null tagIds gives "{}" and an empty list is sent as []. Keys follow a
  // fixed order, so refIds, tagIds, body arrive as body, tagIds, refIds. Lists may also come as
  // positional arrays: [[], "c 9"] reads as no comments with "c 9" as next. Repeated ids in an
  // ordering go out untouched.
  const std::vector<Row> rows{
      {"ideas", {{"filter", json::object()}, {"from", nullptr}}, "GET", at("/ideas"), at("/ideas?limit=50"), "",
       Reply::json(200, R"({"ideas":[)" + idea + "]}"), R"({"ideas":[)" + idea_out + R"(],"next":null})", {}},
      {"ideas",
       {{"filter", {{"group", "g1"}, {"tag", nullptr}, {"search", "hiring post"}}}, {"from", "a/b"}},
       "GET", at("/ideas"), at("/ideas?group=g1&search=hiring%20post&from=a%2Fb&limit=50"), "",
       Reply::json(200, R"({"ideas":[],"next":"c 2"})"), R"({"ideas":[],"next":"c 2"})", {}},
      {"ideas", {{"filter", {{"search", ""}}}}, "GET", at("/ideas"), at("/ideas?search=&limit=50"), "",
       Reply::json(200, R"({"ideas":[]})"), R"({"ideas":[],"next":null})", {}},
      {"idea", {{"id", "i/1 x"}}, "GET", at("/ideas/i%2F1%20x"), at("/ideas/i%2F1%20x"), "", Reply::json(200, idea),
       idea_out, {}},
      {"add_idea", {{"idea", {{"body", "x"}}}}, "POST", at("/ideas"), at("/ideas"),
       R"({"body":"x","groupId":null,"tagIds":[],"refIds":[]})", Reply::json(200, idea), idea_out, ideas_topic},
      {"add_idea", {{"idea", {{"body", "x"}, {"groupId", "g1"}, {"tagIds", {"t1"}}, {"refIds", {"r1", "r2"}}}}},
       "POST", at("/ideas"), at("/ideas"), R"({"body":"x","groupId":"g1","tagIds":["t1"],"refIds":["r1","r2"]})",
       Reply::json(200, idea), idea_out, ideas_topic},
      {"update_idea", {{"id", "i/1"}, {"change", json::object()}}, "PUT", at("/ideas/i%2F1"), at("/ideas/i%2F1"),
       "{}", Reply::json(200, idea), idea_out, ideas_topic},
      {"update_idea", {{"id", "i/1"}, {"change", {{"tagIds", nullptr}}}}, "PUT", at("/ideas/i%2F1"),
       at("/ideas/i%2F1"), "{}", Reply::json(200, idea), idea_out, ideas_topic},
      {"update_idea", {{"id", "i/1"}, {"change", {{"refIds", {"r1"}}, {"tagIds", json::array()}, {"body", "b"}}}},
       "PUT", at("/ideas/i%2F1"), at("/ideas/i%2F1"), R"({"body":"b","tagIds":[],"refIds":["r1"]})",
       Reply::json(200, idea), idea_out, ideas_topic},
      {"move_idea", {{"id", "i 1"}, {"groupId", "g2"}, {"index", 0}}, "PUT", at("/ideas/i%201/place"),
       at("/ideas/i%201/place"), R"({"groupId":"g2","index":0})", Reply::json(200, idea), idea_out, ideas_topic},
      {"move_idea", {{"id", "i1"}, {"groupId", "g2"}, {"index", 4294967295u}}, "PUT", at("/ideas/i1/place"),
       at("/ideas/i1/place"), R"({"groupId":"g2","index":4294967295})", Reply::json(200, idea), idea_out,
       ideas_topic},
      {"remove_idea", {{"id", "i/1"}}, "DELETE", at("/ideas/i%2F1"), at("/ideas/i%2F1"), "", Reply::no_content(),
       "true", ideas_topic},
      {"idea_groups", json::object(), "GET", at("/idea-groups"), at("/idea-groups"), "",
       Reply::json(200, R"({"groups":[)" + group + R"(,["g2","Ready",2,0,8]]})"),
       "[" + group_out + R"(,{"id":"g2","name":"Ready","position":2,"ideas":0,"createdAt":8}])", {}},
      {"add_idea_group", {{"name", " Drafting "}}, "POST", at("/idea-groups"), at("/idea-groups"),
       R"({"name":" Drafting "})", Reply::json(200, group), group_out, ideas_topic},
      {"rename_idea_group", {{"id", "a/b c"}, {"name", ""}}, "PUT", at("/idea-groups/a%2Fb%20c"),
       at("/idea-groups/a%2Fb%20c"), R"({"name":""})", Reply::json(200, group), group_out, ideas_topic},
      {"order_idea_groups", {{"ids", json::array()}}, "PUT", at("/idea-groups/order"), at("/idea-groups/order"),
       R"({"ids":[]})", Reply::json(200, "[[" + group + "]]"), "[" + group_out + "]", ideas_topic},
      {"order_idea_groups", {{"ids", {"g2", "g1", "g2"}}}, "PUT", at("/idea-groups/order"),
       at("/idea-groups/order"), R"({"ids":["g2","g1","g2"]})", Reply::json(200, R"({"groups":[]})"), "[]",
       ideas_topic},
      {"remove_idea_group", {{"id", "a/b c"}}, "DELETE", at("/idea-groups/a%2Fb%20c"),
       at("/idea-groups/a%2Fb%20c"), "", Reply::json(200, R"({"moved":3})"), "true", ideas_topic},
      {"content_tags", json::object(), "GET", at("/content-tags"), at("/content-tags"), "",
       Reply::json(200, R"({"tags":[)" + tag + R"(,["t2","Culture",6]],"total":2})"),
       "[" + tag_out + R"(,{"id":"t2","name":"Culture","createdAt":6}])", {}},
      {"add_content_tag", {{"name", " Hiring "}}, "POST", at("/content-tags"), at("/content-tags"),
       R"({"name":" Hiring "})", Reply::json(200, tag), tag_out, tags_topic},
      {"rename_content_tag", {{"id", "t/1"}, {"name", "Hiring"}}, "PUT", at("/content-tags/t%2F1"),
       at("/content-tags/t%2F1"), R"({"name":"Hiring"})", Reply::json(200, tag), tag_out, tags_topic},
      {"remove_content_tag", {{"id", "t/1"}}, "DELETE", at("/content-tags/t%2F1"), at("/content-tags/t%2F1"), "",
       Reply::no_content(), "true", tags_topic},
      {"idea_comments", {{"id", "i/1"}}, "GET", at("/ideas/i%2F1/comments"), at("/ideas/i%2F1/comments?limit=50"),
       "", Reply::json(200, R"({"comments":[)" + comment + "]}"),
       R"({"comments":[)" + comment_out + R"(],"next":null})", {}},
      {"idea_comments", {{"id", "i1"}, {"from", ""}}, "GET", at("/ideas/i1/comments"),
       at("/ideas/i1/comments?from=&limit=50"), "", Reply::json(200, R"([[], "c 9"])"),
       R"({"comments":[],"next":"c 9"})", {}},
      {"idea_comments", {{"id", "i1"}, {"from", "c/2 x"}}, "GET", at("/ideas/i1/comments"),
       at("/ideas/i1/comments?from=c%2F2%20x&limit=50"), "", Reply::json(200, R"({"comments":[],"next":null})"),
       R"({"comments":[],"next":null})", {}},
      {"comment_on_idea", {{"id", "i/1"}, {"body", ""}}, "POST", at("/ideas/i%2F1/comments"),
       at("/ideas/i%2F1/comments"), R"({"body":"","replyTo":null})", Reply::json(200, comment), comment_out,
       ideas_topic},
      {"comment_on_idea", {{"id", "i/1"}, {"body", " a "}, {"replyTo", ""}}, "POST", at("/ideas/i%2F1/comments"),
       at("/ideas/i%2F1/comments"), R"({"body":" a ","replyTo":""})", Reply::json(200, comment), comment_out,
       ideas_topic},
      {"edit_idea_comment", {{"id", "c/1"}, {"body", "new"}}, "PUT", at("/idea-comments/c%2F1"),
       at("/idea-comments/c%2F1"), R"({"body":"new"})", Reply::json(200, comment), comment_out, ideas_topic},
      {"remove_idea_comment", {{"id", "c/1"}}, "DELETE", at("/idea-comments/c%2F1"), at("/idea-comments/c%2F1"),
       "", Reply::no_content(), "true", ideas_topic},
  };
  // The 50 in the expected limits is Ideas::page_size as it goes out, so changing that constant
  // means changing these rows too.
  testing::expect_sent_rows(*this, rows);
}

// Here a row ends with the sentence expected when the server says the thing is not there. The
// removals hold std::nullopt instead, as they have no such sentence to give.
TEST_F(IdeasCommands, tell_what_the_server_does_not_have_and_announce_nothing_then) {
  using Row = testing::NotFoundRow;
  // Commands that address one existing thing name its kind, such as "no such idea". Commenting is
  // grouped with the creations, so comment_on_idea on a missing idea gives the general sentence,
  // while listing that idea's comments says "no such idea". The list of ideas gives the general
  // sentence as well.
  const std::vector<Row> rows{
      {"idea", {{"id", "i1"}}, "GET", at("/ideas/i1"), "no such idea"},
      {"update_idea", {{"id", "i1"}, {"change", {{"body", "b"}}}}, "PUT", at("/ideas/i1"), "no such idea"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g"}, {"index", 1}}, "PUT", at("/ideas/i1/place"), "no such idea"},
      {"remove_idea", {{"id", "i1"}}, "DELETE", at("/ideas/i1"), std::nullopt},
      {"rename_idea_group", {{"id", "g1"}, {"name", "n"}}, "PUT", at("/idea-groups/g1"), "no such group"},
      {"remove_idea_group", {{"id", "g1"}}, "DELETE", at("/idea-groups/g1"), std::nullopt},
      {"rename_content_tag", {{"id", "t1"}, {"name", "n"}}, "PUT", at("/content-tags/t1"), "no such tag"},
      {"remove_content_tag", {{"id", "t1"}}, "DELETE", at("/content-tags/t1"), std::nullopt},
      {"idea_comments", {{"id", "i1"}}, "GET", at("/ideas/i1/comments"), "no such idea"},
      {"edit_idea_comment", {{"id", "c1"}, {"body", "b"}}, "PUT", at("/idea-comments/c1"), "no such comment"},
      {"remove_idea_comment", {{"id", "c1"}}, "DELETE", at("/idea-comments/c1"), std::nullopt},
      // Creations pass the client's own sentence on.
      {"add_idea", {{"idea", {{"body", "b"}}}}, "POST", at("/ideas"), "The server has no such thing."},
      {"add_idea_group", {{"name", "n"}}, "POST", at("/idea-groups"), "The server has no such thing."},
      {"add_content_tag", {{"name", "n"}}, "POST", at("/content-tags"), "The server has no such thing."},
      {"comment_on_idea", {{"id", "i1"}, {"body", "b"}}, "POST", at("/ideas/i1/comments"),
       "The server has no such thing."},
      {"ideas", {{"filter", json::object()}}, "GET", at("/ideas"), "The server has no such thing."},
  };
  testing::expect_not_found_rows(*this, rows);
}

// These payloads must fail while the arguments are being read, before any request is built. No
// route is set up, since none should be needed.
TEST_F(IdeasCommands, refuse_arguments_that_do_not_read_before_sending_anything) {
  struct Row {
    const char* command;
    json payload;
    const char* key;  // the key the refusal names
  };
  // An idea's group is not part of a change, so groupId is refused there; move_idea carries it. A
  // null tagIds is refused when adding although update_idea takes it as absent. The index must be
  // a whole number written as an integer from 0 to 4294967295: 2.0 is refused for being a float,
  // and 4294967296 for being one past the largest 32-bit value. Keys that are not known, such as
  // position or owner, are refused rather than ignored, unlike in server answers.
  const std::vector<Row> rows{
      {"update_idea", {{"id", "i1"}, {"change", {{"groupId", "g"}}}}, "change"},
      {"add_idea", {{"idea", {{"body", "x"}, {"tagIds", nullptr}}}}, "idea"},
      {"add_idea", {{"idea", {{"groupId", "g"}}}}, "idea"},
      {"add_idea", {{"idea", {{"body", "x"}, {"refIds", {1}}}}}, "idea"},
      {"add_idea", {{"idea", {{"body", "x"}, {"position", 0}}}}, "idea"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g"}, {"index", -1}}, "index"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g"}, {"index", 1.5}}, "index"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g"}, {"index", 2.0}}, "index"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g"}, {"index", 4294967296u}}, "index"},
      {"ideas", {{"filter", nullptr}}, "filter"},
      {"ideas", {{"filter", {{"owner", "u1"}}}}, "filter"},
      {"ideas", {{"filter", json::object()}, {"from", 3}}, "from"},
      {"comment_on_idea", {{"id", "i1"}, {"body", "b"}, {"replyTo", 7}}, "replyTo"},
      {"edit_idea_comment", {{"id", "c1"}}, "body"},
      {"order_idea_groups", {{"ids", {"g1", nullptr}}}, "ids"},
  };
  for (const auto& row : rows) {
    // Names the command and payload in a failure message, as several rows share a command and the
    // line number alone would not tell them apart.
    SCOPED_TRACE(std::string(row.command) + " " + row.payload.dump());
    auto answer = call(row.command, row.payload);
    EXPECT_FALSE(answer.ok);
    // Only the start is compared, for example "invalid args `index` for command `move_idea`", so
    // the reason that follows may be reworded without breaking the rows.
    EXPECT_TRUE(answer.sentence().starts_with("invalid args `" + std::string(row.key) + "` for command `" +
                                              row.command + "`"))
        << answer.sentence();
  }
  // The record of requests is not cleared inside the loop, so one check at the end covers all the
  // rows.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// Calls the service directly, because the commands always pass Ideas::page_size and so could not
// show what happens to other sizes.
TEST_F(IdeasCommands, bound_the_page_size_a_caller_asks_for) {
  // Routes are set by path without the query, so one route answers each limit tried below.
  fake().route("GET", at("/ideas"), Reply::json(200, R"({"ideas":[]})"));
  fake().route("GET", at("/ideas/i1/comments"), Reply::json(200, R"({"comments":[]})"));
  auto& ideas = state()->service<state::Ideas>();
  // The size sent is held between 1 and 100: asking for 0 sends 1, 100 passes unchanged, and 101
  // or 5000 sends 100. Out-of-range sizes are adjusted, not refused.
  for (auto [asked, sent] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0, "1"}, {1, "1"}, {100, "100"}, {101, "100"}, {250, "100"}, {5000, "100"}}) {
    SCOPED_TRACE(asked);
    // Without this the requests of earlier passes would pile up and the count of two below would
    // hold only on the first pass.
    fake().forget_requests();
    ASSERT_TRUE(testing::run_task(app().executor(), ideas.ideas({}, std::nullopt, asked)));
    ASSERT_TRUE(testing::run_task(app().executor(), ideas.idea_comments("i1", std::nullopt, asked)));
    auto requests = fake().requests();
    // An ASSERT rather than an EXPECT, since the lines after it index the list and must not run if
    // a request is absent.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, at("/ideas?limit=" + sent));
    EXPECT_EQ(requests[1].target, at("/ideas/i1/comments?limit=" + sent));
  }
}

// A thread whose replies nest `levels` comments deep, inside a page: the page and its list are two
// levels, each comment and its list of replies two more; the deepest comment leaves `replies` out, or
// gives it empty, which is one level more.
std::string nested_page(int levels, bool deepest_lists_replies) {
  // The text is built from the outside in: open grows at its end, and close gains one "]}" for
  // each comment that holds a list. With levels 2, open ends inside the second comment, which
  // closes itself, and close is "]}" for the first comment's list and object.
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"id":"c)" + std::to_string(i) + R"(","ideaId":"i1","body":"b","createdBy":"u","createdAt":1,)"
            R"("updatedAt":1)";
    if (i + 1 < levels) {
      open += R"(,"replies":[)";
      close = "]}" + close;
    } else {
      // The innermost comment brings its own closing brace, so it adds nothing to close. The empty
      // list given here is the one extra level that tips the test below over the limit.
      open += deepest_lists_replies ? R"(,"replies":[]})" : "}";
    }
  }
  // Adds the page object and its list, the two outer levels, and closes them last.
  return R"({"comments":[)" + open + close + "]}";
}

// Pins the nesting limit from both sides, with two answers that differ only in an empty replies
// list on the deepest comment.
TEST_F(IdeasCommands, read_answers_nesting_127_arrays_and_objects_and_refuse_one_more) {
  // 63 comments deep: the deepest comment object stands at level 2 + 2 * 63 - 1 = 127.
  fake().route("GET", at("/ideas/i1/comments"), Reply::json(200, nested_page(63, false)));
  auto deep = call("idea_comments", {{"id", "i1"}});
  // Stops here on failure, as the walk below relies on a value that was read in full.
  ASSERT_TRUE(deep.ok) << deep.sentence();
  auto* innermost = &deep.value["comments"][0];
  // Takes 62 steps down from the comment c0, which lands on c62, the 63rd and deepest.
  for (int i = 1; i < 63; ++i) innermost = &(*innermost)["replies"][0];
  EXPECT_EQ((*innermost)["id"], "c62");
  // The server left replies out here, so the empty list was filled in by the reader.
  EXPECT_EQ((*innermost)["replies"], json::array());

  // Routing the same path again puts this answer in place of the first. The empty list stands
  // inside the object at level 127, making 128 levels.
  fake().route("GET", at("/ideas/i1/comments"), Reply::json(200, nested_page(63, true)));
  auto deeper = call("idea_comments", {{"id", "i1"}});
  EXPECT_FALSE(deeper.ok);
  // Nesting too deep is reported with the same sentence as a wrong shape, even though each comment
  // is well formed.
  EXPECT_EQ(deeper.sentence(), "the server answered 200 OK in an unexpected shape");
}

// The answers below are valid JSON sent with status 200, so what makes them fail is their shape
// alone.
TEST_F(IdeasCommands, refuse_answers_of_the_wrong_shape) {
  struct Row {
    const char* command;
    json payload;
    const char* method;
    std::string path;
    std::string body;
  };
  // Unknown keys are let through, but known ones are strict. A position of 1.5 or a list in place
  // of a count fails, as does a positional group with four of its five values, a key given twice,
  // or a missing createdAt. Leaving replies out is fine, yet null is not. The array [[]] fails
  // where [[], "c 9"] reads, because next has no place. An idea needs its issues list, and the
  // status "cancelled" is not a known word.
  const std::vector<Row> rows{
      {"idea_groups", json::object(), "GET", at("/idea-groups"),
       R"({"groups":[{"id":"g","name":"n","position":1.5,"ideas":0,"createdAt":1}]})"},
      {"idea_groups", json::object(), "GET", at("/idea-groups"),
       R"({"groups":[{"id":"g","name":"n","position":1,"ideas":[],"createdAt":1}]})"},
      {"idea_groups", json::object(), "GET", at("/idea-groups"), R"({"groups":[["g","n",1,0]]})"},
      {"idea_groups", json::object(), "GET", at("/idea-groups"), R"({"list":[]})"},
      {"content_tags", json::object(), "GET", at("/content-tags"), R"({"tags":[{"id":"t","name":"n"}]})"},
      {"content_tags", json::object(), "GET", at("/content-tags"),
       R"({"tags":[{"id":"t","name":"n","createdAt":1,"name":"m"}]})"},
      {"idea_comments", {{"id", "i1"}}, "GET", at("/ideas/i1/comments"),
       R"({"comments":[{"id":"c","ideaId":"i","body":"b","createdBy":"u","createdAt":1,"updatedAt":1,)"
       R"("replies":null}]})"},
      {"idea_comments", {{"id", "i1"}}, "GET", at("/ideas/i1/comments"), R"([[]])"},
      {"ideas", {{"filter", json::object()}}, "GET", at("/ideas"),
       R"({"ideas":[{"id":"i","groupId":"g","position":0,"body":"b","createdBy":"u","tags":[],"refIds":[],)"
       R"("createdAt":1,"updatedAt":1}]})"},
      {"idea", {{"id", "i1"}}, "GET", at("/ideas/i1"),
       R"({"id":"i","groupId":"g","position":0,"body":"b","createdBy":"u","tags":[],"refIds":[],)"
       R"("issues":[{"id":"s","number":1,"title":"t","status":"cancelled"}],"createdAt":1,"updatedAt":1})"},
  };
  for (const auto& row : rows) {
    // Shows the answer's body on failure, since that is what sets these rows apart.
    SCOPED_TRACE(row.body);
    fake().route(row.method, row.path, Reply::json(200, row.body));
    auto answer = call(row.command, row.payload);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.sentence(), "the server answered 200 OK in an unexpected shape");
  }
}

// Refusals with the statuses 400, 403 and 409 reach the page in the server's own words and leave
// the session alone. A 401 is different: it also ends the session.
TEST_F(IdeasCommands, pass_the_servers_refusals_on_and_forget_the_session_when_signed_out) {
  fake().route("PUT", at("/idea-comments/c1"), Reply::refusal(403, "Only its writer edits a comment."));
  auto refused = call("edit_idea_comment", {{"id", "c1"}, {"body", "b"}});
  EXPECT_EQ(refused.sentence(), "Only its writer edits a comment.");
  fake().route("POST", at("/ideas"), Reply::refusal(409, "That idea is too long."));
  EXPECT_EQ(call("add_idea", {{"idea", {{"body", "b"}}}}).sentence(), "That idea is too long.");
  fake().route("DELETE", at("/idea-groups/g1"), Reply::refusal(400, "The board keeps one group."));
  EXPECT_EQ(call("remove_idea_group", {{"id", "g1"}}).sentence(), "The board keeps one group.");
  // A refused write changed nothing on the server, so no topic may be announced.
  EXPECT_TRUE(announced().empty());

  fake().route("DELETE", at("/content-tags/t1"), Reply::refusal(401, "Signed out."));
  EXPECT_FALSE(call("remove_content_tag", {{"id", "t1"}}).ok);
  // An empty scope means that the session is gone, not just that one command failed.
  EXPECT_FALSE(cloud().scope());
  // Clears the requests made so far, so that the check below sees only what is sent after the
  // session ended.
  fake().forget_requests();
  // The sentence comes from the application this time, with no request behind it.
  EXPECT_EQ(call("idea_groups").sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
