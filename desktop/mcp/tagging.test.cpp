/*
 * Runs the subject-tag tools against a fake API server and checks three things for a call: its
 * answer or refusal, the requests it sent, and the changes it announced. Two kinds of refusal are
 * told apart: arguments that do not read come back from ask() as a protocol error, while a
 * use-case's or the server's refusal is a sentence from failure(). The fixture's helpers keep a
 * running log, so the order in which they are called within a test matters.
 */
#include "mcp/tagging.hpp"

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

TEST(TaggingToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(tagging_tool_router());
  // The whole listing is compared as indented text, so changing a single word of a tool's or
  // field's description makes this fail until the golden file is updated with it.
  testing::expect_golden("desktop/golden/mcp.tagging_tools.json", listed.dump(2) + "\n");
}

TEST(TaggingToolListing, is_served_by_both_routers) {
  // The two routers hold their own catalogues, so a tool could be found in one and be lost from
  // the other.
  for (const Router* router : {&general_router(), &extension_router()})
    for (const char* name : {"list_subject_tags", "add_subject_tag", "update_subject_tag", "remove_subject_tag",
                             "tag_leads", "tag_companies"})
      EXPECT_NE(router->find(name), nullptr) << name;
}

// Used as the reply for both sets, so "Decision maker" is t1 and "Champion" is t2 for leads and
// companies alike.
const char* const lead_tags =
    R"({"tags":[{"id":"t1","name":"Decision maker","description":"Signs off","createdBy":"u","createdAt":1,"updatedAt":1},)"
    R"({"id":"t2","name":"Champion","description":"Pushes for us","createdBy":"u","createdAt":2,"updatedAt":2}]})";
const char* const champion =
    R"({"id":"t2","name":"Champion","description":"Pushes for us","createdBy":"u","createdAt":2,"updatedAt":2})";

const Router& tagging_router() {
  // Built once, on first use, and kept until the program ends, so the reference handed out stays
  // valid for each fixture that asks for it.
  static const Router router = tagging_tool_router();
  return router;
}

class TaggingTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  TaggingTools() : ToolHarness(&tagging_router) {}
  void SetUp() override {
    // The signed-in org is o1, which is where the o1 in the routes below comes from.
    start(R"({"token":"t","org":"o1"})");
    fake().route("GET", "/v1/orgs/o1/lead-tags", Reply::json(200, lead_tags));
    fake().route("GET", "/v1/orgs/o1/company-tags", Reply::json(200, lead_tags));
    // The extra `more` is there to show that a member the tools do not know is dropped: the answer
    // expected later has just `tagged` and `missing`.
    fake().route("POST", "/v1/orgs/o1/leads/tags", Reply::json(200, R"({"tagged":2,"missing":["l9"],"more":1})"));
    fake().route("POST", "/v1/orgs/o1/companies/tags", Reply::json(200, R"({"tagged":1,"missing":[]})"));
  }

  // The method and path of each request since the last look, then forgets them.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    // Forgetting is what makes the next call show new requests alone; it also empties what
    // posted() reads, so a test that needs both calls posted() first.
    fake().forget_requests();
    return out;
  }
  // The body of the one POST since the last look.
  std::string posted() {
    // Stays empty when there was no POST, and with several the last would win. The requests are
    // left in place for sent().
    std::string body;
    for (const auto& r : fake().requests())
      if (r.method == "POST") body = r.body;
    return body;
  }
};

TEST_F(TaggingTools, refuse_arguments_that_do_not_read_before_sending_anything) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* message;
  };
  // Null is refused for the id lists and for `add` and `remove`, which must be sequences. A null
  // `set` is missing from this table because it reads as not given; its refusal comes later, from
  // the change itself.
  const Case cases[] = {
      {"tag_leads", Json::object(), "missing field `leadIds`"},
      {"tag_leads", {{"leadIds", nullptr}, {"add", {"Champion"}}}, "invalid type: null, expected a sequence"},
      {"tag_leads", {{"leadIds", {"l1"}}, {"add", nullptr}}, "invalid type: null, expected a sequence"},
      {"tag_companies", {{"companyIds", {"c1"}}, {"remove", nullptr}}, "invalid type: null, expected a sequence"},
      {"tag_companies", {{"leadIds", {"c1"}}, {"add", {"A"}}},
       "unknown field `leadIds`, expected one of `companyIds`, `set`, `add`, `remove`"},
      {"tag_leads", {{"leadIds", {"l1"}}, {"set", "Champion"}}, "invalid type: string \"Champion\", expected a sequence"},
      {"list_subject_tags", {{"subject", "Lead"}}, "unknown variant `Lead`, expected `lead` or `company`"},
      {"list_subject_tags", {{"subject", "leads"}}, "unknown variant `leads`, expected `lead` or `company`"},
      {"update_subject_tag", {{"subject", "lead"}, {"id", "t1"}, {"name", "N"}}, "missing field `description`"},
      {"remove_subject_tag", {{"subject", "lead"}, {"id", "t1"}, {"tagId", "t1"}},
       "unknown field `tagId`, expected `subject` or `id`"},
  };
  for (const auto& c : cases) {
    // ask() gives the raw result, where the error code can be seen; -32602 is JSON-RPC's code for
    // invalid params.
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result.ok()) << c.tool << " " << c.arguments.dump();
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_EQ(result.error().message, std::string("failed to deserialize parameters: ") + c.message)
        << c.arguments.dump();
  }
  // Nothing was forgotten between the cases, so one look here covers all of them.
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(TaggingTools, send_the_change_by_tag_ids_in_one_body_in_order) {
  struct Case {
    Json arguments;
    const char* body;
  };
  // Names match trimmed and whatever their case, so " decision MAKER " becomes t1. Repeats are
  // passed on: l1 given twice is sent twice, and "champion" with "CHAMPION" gives t2 twice. Empty
  // `add` and `remove` lists beside a `set` count as not given. A body has either `set` alone or
  // both `add` and `remove`, the unused one as [].
  const Case cases[] = {
      {{{"leadIds", {"l1", "l2", "l1"}}, {"add", {" decision MAKER "}}, {"remove", {"Champion"}}},
       R"({"ids":["l1","l2","l1"],"add":["t1"],"remove":["t2"]})"},
      {{{"leadIds", {"l1"}}, {"set", Json::array()}}, R"({"ids":["l1"],"set":[]})"},
      {{{"leadIds", {"l1"}}, {"set", {"champion", "CHAMPION"}}, {"add", Json::array()}, {"remove", Json::array()}},
       R"({"ids":["l1"],"set":["t2","t2"]})"},
      {{{"leadIds", Json::array()}, {"remove", {"Champion"}}}, R"({"ids":[],"add":[],"remove":["t2"]})"},
  };
  for (const auto& c : cases) {
    Json answer = this->answer("tag_leads", c.arguments);
    EXPECT_EQ(answer.dump(), R"({"tagged":2,"missing":["l9"]})");
    // Read before sent() below, which would have emptied the log.
    EXPECT_EQ(posted(), c.body) << c.arguments.dump();
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /v1/orgs/o1/lead-tags", "POST /v1/orgs/o1/leads/tags"}));
    // Checked inside the loop, so each case has to announce its own change exactly once.
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["leads"])"});
  }

  Json answer = this->answer("tag_companies", {{"companyIds", {"c1"}}, {"add", {"Champion"}}});
  EXPECT_EQ(answer.dump(), R"({"tagged":1,"missing":[]})");
  EXPECT_EQ(posted(), R"({"ids":["c1"],"add":["t2"],"remove":[]})");
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /v1/orgs/o1/company-tags", "POST /v1/orgs/o1/companies/tags"}));
  // Tagging companies announces the leads as well as the companies, in this order, where tagging
  // leads announced the leads alone.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["leads"])", R"(["companies"])"}));
}

// Refusals come in two stages, and the `sent` column shows which: an empty list means the change
// was refused by itself, a GET means the tag list was needed to find the fault. No POST follows in
// either.
TEST_F(TaggingTools, refuse_a_change_that_cannot_be_sent_and_announce_nothing) {
  struct Case {
    Json arguments;
    const char* sentence;
    std::vector<std::string> sent;  // the tag list is read only once the change itself is sound
  };
  const std::vector<std::string> listed{"GET /v1/orgs/o1/lead-tags"};
  // "Champion" spelled the same in both lists is caught without asking the server, but " CHAMPION"
  // against "champion" is seen to be one tag only after both resolve to t2. In the "Budget" case
  // "Champion " matches once trimmed, and `add` is reported before `remove`: the unknown "Nope" is
  // not mentioned.
  const Case cases[] = {
      {{{"leadIds", {"l1"}}, {"set", Json::array()}, {"add", {"Champion"}}},
       "give either the tags to set, or those to add and remove, not both", {}},
      {{{"leadIds", {"l1"}}, {"set", nullptr}}, "name the tags to add or remove, or those to set", {}},
      {{{"leadIds", {"l1"}}, {"add", {"Champion"}}, {"remove", {"x", "Champion"}}},
       R"("Champion" is both added and removed)", {}},
      {{{"leadIds", {"l1"}}, {"add", {"Champion ", "Budget"}}, {"remove", {"Nope"}}},
       R"(no lead tag named "Budget"; the lead tags are "Decision maker", "Champion")", listed},
      // One tag both added and removed under two spellings goes no further than the list either.
      {{{"leadIds", {"l1"}}, {"add", {"Decision maker", " CHAMPION"}}, {"remove", {"champion"}}},
       R"(" CHAMPION" is both added and removed)", listed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure("tag_leads", c.arguments), c.sentence) << c.arguments.dump();
    EXPECT_EQ(sent(), c.sent) << c.arguments.dump();
  }

  // Routing a method and path again replaces the earlier reply, which is how this test moves from
  // one server answer to the next.
  fake().route("GET", "/v1/orgs/o1/company-tags", Reply::refusal(403, "Only admins can see tags."));
  EXPECT_EQ(failure("tag_companies", {{"companyIds", {"c1"}}, {"add", {"Champion"}}}), "Only admins can see tags.");
  fake().route("GET", "/v1/orgs/o1/company-tags", Reply::json(200, lead_tags));
  // A 200 is not enough by itself: a negative count here, and a missing `missing` list below, are
  // both refused as an unexpected shape.
  fake().route("POST", "/v1/orgs/o1/companies/tags", Reply::json(200, R"({"tagged":-1,"missing":[]})"));
  EXPECT_EQ(failure("tag_companies", {{"companyIds", {"c1"}}, {"add", {"Champion"}}}),
            "the server answered 200 OK in an unexpected shape");
  fake().route("POST", "/v1/orgs/o1/companies/tags", Reply::json(200, R"({"tagged":1})"));
  EXPECT_EQ(failure("tag_companies", {{"companyIds", {"c1"}}, {"add", {"Champion"}}}),
            "the server answered 200 OK in an unexpected shape");
  // Holds even for the two POSTs the server answered with 200: an answer that cannot be read is
  // not announced as a change.
  EXPECT_TRUE(announced().empty());
}

// Walks listing, adding, updating and removing over both sets. The same 404 is read in two ways:
// for an update it is a failure, for a removal it is the answer that nothing was removed.
TEST_F(TaggingTools, keep_the_two_sets_through_the_subject_tag_use_cases) {
  fake().route("GET", "/v1/orgs/o1/company-tags", Reply::json(200, R"({"tags":[]})"));
  fake().route("POST", "/v1/orgs/o1/company-tags", Reply::json(201, champion));
  // The id "t/2" has its slash encoded as %2F, so that it stays one segment of the path.
  fake().route("PUT", "/v1/orgs/o1/lead-tags/t%2F2", Reply::json(200, champion));
  fake().route("PUT", "/v1/orgs/o1/company-tags/t2", Reply::refusal(404, "Not found"));
  fake().route("DELETE", "/v1/orgs/o1/company-tags/t1", Reply::refusal(404, "Not found"));
  fake().route("DELETE", "/v1/orgs/o1/lead-tags/t1", Reply::no_content());

  EXPECT_EQ(answer("list_subject_tags", {{"subject", "lead"}}).dump(), lead_tags);
  EXPECT_EQ(answer("list_subject_tags", {{"subject", "company"}}).dump(), R"({"tags":[]})");
  EXPECT_EQ(failure("add_subject_tag", {{"subject", "company"}, {"name", " "}, {"description", ""}}),
            "a tag needs a name");
  // These are the two listings; the blank name added no third request.
  EXPECT_EQ(sent().size(), 2u);
  EXPECT_EQ(announced_since(), std::vector<std::string>{});

  EXPECT_EQ(answer("add_subject_tag", {{"subject", "company"}, {"name", " Champion "}, {"description", "Pushes"}}).dump(),
            champion);
  // The name is checked trimmed but sent with its spaces. Nothing has been forgotten since the
  // listings, yet this is the only POST so far.
  EXPECT_EQ(posted(), R"({"name":" Champion ","description":"Pushes"})");
  // One change makes two announcements, the leads first. The second names the companies besides
  // the tags because the tag belongs to the company set; for a lead tag, below, it names the tags
  // alone.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["leads"])", R"(["tags","companies"])"}));
  EXPECT_EQ(answer("update_subject_tag", {{"subject", "lead"}, {"id", "t/2"}, {"name", "Champion"}, {"description", "P"}})
                .dump(),
            champion);
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["leads"])", R"(["tags"])"}));
  EXPECT_EQ(failure("update_subject_tag", {{"subject", "company"}, {"id", "t2"}, {"name", "C"}, {"description", "P"}}),
            "no such company tag");
  EXPECT_EQ(answer("remove_subject_tag", {{"subject", "company"}, {"id", "t1"}}).dump(), R"({"removed":false})");
  // Covers two calls, the update refused with 404 and the removal that found nothing: neither
  // changed anything, so neither is announced.
  EXPECT_EQ(announced_since(), std::vector<std::string>{});
  EXPECT_EQ(answer("remove_subject_tag", {{"subject", "lead"}, {"id", "t1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["leads"])", R"(["tags"])"}));
}

}  // namespace
}  // namespace quorvel::mcp
