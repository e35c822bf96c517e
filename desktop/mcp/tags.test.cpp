// The activity tag tools and the two that set one activity's tags and importance, as the main
// catalogue registers them, called as the MCP server calls them against the fake API server.

#include "mcp/tags.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "core/review.hpp"
#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

const std::string org = "/v1/orgs/o1";

// The priority defaults to null, which is how an unranked tag is written; 0 is the highest rank,
// so it cannot stand for "none".
Json tag(const std::string& id, const std::string& name, Json priority = nullptr) {
  return {{"id", id}, {"name", name}, {"description", "About " + name}, {"priority", std::move(priority)},
          {"createdAt", 1}};
}

Reply tags_reply(const Json& tags) { return Reply::json(200, Json{{"tags", tags}}.dump()); }

// The id goes into the url as it is, while request paths carry it encoded. The record may have
// members that are left out here, hence written() below.
Json card(const std::string& id) {
  Json activity = {{"id", id},
                   {"leadId", "l1"},
                   {"leadUrl", "https://www.linkedin.com/in/ada"},
                   {"kind", "post"},
                   {"url", "https://www.linkedin.com/feed/update/" + id},
                   {"text", "Hello"},
                   {"media", {{"images", Json::array()}}},
                   {"tags", {"Job post"}},
                   {"importance", "low"},
                   {"createdAt", 1}};
  return {{"activity", activity},
          {"schedules", Json::array()},
          {"engagements", Json::array()},
          {"responses", Json::array()}};
}

// The card as the tools write it back: every member of the record, in its order.
Json written(const Json& sent) {
  // Reading the card and writing it again gives the expected answer the same members and order as
  // the tool's, which a comparison with the raw reply would not.
  return Json::parse(core::json::write_text(core::json::read<core::review::ActivityCard>(sent).value()));
}

class TagTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  // Goes through the main catalogue and not tags_tools() directly, so a tool left out of the
  // registration fails here.
  TagTools() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Every request since the last call, as "METHOD target" and its body.
  std::vector<std::pair<std::string, std::string>> sent() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : fake().requests()) out.emplace_back(r.method + " " + r.target, r.body);
    // Without this, a later check in the same test would see the earlier requests again.
    fake().forget_requests();
    return out;
  }
};

TEST_F(TagTools, list_and_rank_answer_the_servers_tags_in_its_order) {
  // The two replies are served in turn: the first listing gets the empty list, the second the two
  // tags.
  fake().route("GET", org + "/tags", {tags_reply(Json::array()), tags_reply({tag("t1", "Job post"), tag("t2", "Funding", 0)})});
  EXPECT_EQ(answer("list_tags", Json::object()).dump(), R"({"tags":[]})");
  // The unknown argument is ignored, where a tool with a closed record would refuse it.
  EXPECT_EQ(answer("list_tags", {{"anything", 1}}), (Json{{"tags", {tag("t1", "Job post"), tag("t2", "Funding", 0)}}}));
  EXPECT_TRUE(announced().empty());
  // Drops the two listings, so that the comparison further down sees the PUTs alone.
  sent();

  // The ids go as given, repeats and unknown ones included; the answer keeps the server's order,
  // not the ranks'.
  const Json ranked = {tag("t1", "Job post", 1), tag("t2", "Funding", 0), tag("t3", "Launch")};
  fake().route("PUT", org + "/tags/priority", tags_reply(ranked));
  EXPECT_EQ(answer("set_priority_tags", {{"tagIds", {"t2", "t9", "t2", "t1"}}}), (Json{{"tags", ranked}}));
  EXPECT_EQ(answer("set_priority_tags", {{"tagIds", Json::array()}}), (Json{{"tags", ranked}}));
  EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{
                        {"PUT " + org + "/tags/priority", R"({"ids":["t2","t9","t2","t1"]})"},
                        {"PUT " + org + "/tags/priority", R"({"ids":[]})"}}));
  // Ranking announces the leads, once for each call, even when the list of ids was empty.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["leads"])", R"(["leads"])"}));
}

// Adding and updating share the same checks, so each case goes through both tools and must get the
// same result from them.
TEST_F(TagTools, check_a_new_or_changed_tag_before_sending_anything) {
  const std::string forty(40, 'a');
  // Each é takes two bytes in UTF-8, so a limit counted in bytes would refuse this name at 40
  // characters.
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "é";  // 80 bytes
  const std::string no_name = "a tag needs a name";
  const std::string too_long = "a tag's name is at most 40 characters; say more in its description";
  const std::string no_description = "a tag needs a description: what an activity must be about to get it";
  struct Case {
    std::string name;
    std::string description;
    std::string refused;  // empty: sent as given
  };
  // Blanks at the ends do not count towards the limit: two spaces, 40 letters and the wide space
  // U+3000 make 43 characters and pass, yet go out untrimmed. The no-break space U+00A0 and the em
  // space U+2003 count as blank too. The name is checked first, so with both texts blank the
  // missing name is reported.
  const std::vector<Case> cases{
      {forty, "Jobs.", ""},
      {accented, "Jobs.", ""},
      {"  " + forty + "\u3000", "  Jobs. ", ""},
      {forty + "a", "Jobs.", too_long},
      {accented + "é", "Jobs.", too_long},
      {" \t\u00a0", "Jobs.", no_name},
      {"  ", "  ", no_name},
      {"Jobs", "\n\u2003", no_description},
  };
  fake().route("POST", org + "/tags", Reply::json(200, tag("t1", "Jobs").dump()));
  // The slash of the id "t/1" is encoded in the path.
  fake().route("PUT", org + "/tags/t%2F1", Reply::json(200, tag("t/1", "Jobs").dump()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.description);
    const Json body = {{"name", c.name}, {"description", c.description}};
    const Json added = {{"name", c.name}, {"description", c.description}};
    const Json edited = {{"tagId", "t/1"}, {"name", c.name}, {"description", c.description}};
    if (!c.refused.empty()) {
      EXPECT_EQ(failure("add_tag", added), c.refused);
      EXPECT_EQ(failure("update_tag", edited), c.refused);
      EXPECT_TRUE(sent().empty());
      EXPECT_TRUE(announced_since().empty());
      continue;
    }
    // The reply is the same for each accepted case; what the case gave is checked in the request
    // instead.
    EXPECT_EQ(answer("add_tag", added), tag("t1", "Jobs"));
    EXPECT_EQ(answer("update_tag", edited), tag("t/1", "Jobs"));
    // The update's body is the same as the add's: the tag's id travels in the path and is not
    // repeated in it.
    EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{{"POST " + org + "/tags", body.dump()},
                                                                         {"PUT " + org + "/tags/t%2F1", body.dump()}}));
    // Defining or editing a tag announces the tags, whereas ranking or removing one announces the
    // leads.
    EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["tags"])", R"(["tags"])"}));
  }
}

// A name can pass the local checks and still be refused by the server, as with a duplicate; the
// server's own sentence is then what the assistant reads.
TEST_F(TagTools, the_servers_refusal_reaches_the_assistant_and_announces_nothing) {
  fake().route("POST", org + "/tags", Reply::refusal(409, "A tag of that name exists."));
  EXPECT_EQ(failure("add_tag", {{"name", "Jobs"}, {"description", "Jobs."}}), "A tag of that name exists.");
  fake().route("PUT", org + "/tags/priority", Reply::refusal(403, "Only admins rank tags."));
  EXPECT_EQ(failure("set_priority_tags", {{"tagIds", {"t1"}}}), "Only admins rank tags.");
  EXPECT_TRUE(announced().empty());
}

TEST_F(TagTools, remove_tag_answers_whether_the_server_had_it_and_announces_leads_either_way) {
  // The first removal gets the success and the second the 404. The space in "t 1" is encoded as
  // %20.
  fake().route("DELETE", org + "/tags/t%201", {Reply::no_content(), Reply::refusal(404, "No such tag.")});
  EXPECT_EQ(answer("remove_tag", {{"tagId", "t 1"}}).dump(), R"({"changed":true})");
  EXPECT_EQ(answer("remove_tag", {{"tagId", "t 1"}}).dump(), R"({"changed":false})");
  // The second call changed nothing on the server but is still announced, unlike
  // remove_subject_tag, which stays silent then.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["leads"])", R"(["leads"])"}));
  fake().route("DELETE", org + "/tags/t2", Reply::refusal(500, "down"));
  EXPECT_FALSE(failure("remove_tag", {{"tagId", "t2"}}).empty());
  // announced() does not forget what it has shown, so this is still the two from before: the 500
  // failed the call and added none.
  EXPECT_EQ(announced().size(), 2u);
}

TEST_F(TagTools, set_activity_tags_sends_the_ids_of_the_names_it_matches_or_names_those_it_cannot) {
  const Json defined = {tag("t1", "Job post"), tag("t2", "Hiring "), tag("t3", "İstanbul")};
  // The refusal quotes the defined names as stored, including the trailing space of "Hiring ".
  const std::string listed = R"(the tags are "Job post", "Hiring ", "İstanbul")";
  struct Case {
    Json defined;
    Json names;
    Json ids;             // sent when the names all match
    std::string refused;  // else the sentence
  };
  // Repeats survive the lookup, three spellings of "Job post" giving t1 three times. A refusal
  // gathers all the names that did not match, trimmed, and leaves out those that did: of " nope ",
  // "Job post" and "Other" it names the first and the last. With no tags defined the sentence says
  // so instead of ending in an empty list.
  const std::vector<Case> cases{
      {defined, {"  job POST ", "JOB post", "Job post"}, {"t1", "t1", "t1"}, ""},
      // Full lower-casing: the capital dotted I lowers to "i" and a combining dot.
      {defined, {"i\u0307stanbul", "Job post"}, {"t3", "t1"}, ""},
      {defined, Json::array(), Json::array(), ""},
      {Json::array(), Json::array(), Json::array(), ""},
      // The given name is trimmed, the tag's is not.
      {defined, {"Hiring"}, nullptr, R"(no tag named "Hiring"; )" + listed},
      {defined, {" nope ", "Job post", "Other"}, nullptr, R"(no tag named "nope", "Other"; )" + listed},
      {Json::array(), {"Jobs"}, nullptr, R"(no tag named "Jobs"; the user has defined no tags)"},
  };
  fake().route("PUT", org + "/activities/a%2F1/tags", Reply::json(200, card("a/1").dump()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.dump());
    // Replaces the previous case's tag list, so each case meets its own.
    fake().route("GET", org + "/tags", tags_reply(c.defined));
    const Json arguments = {{"activityId", "a/1"}, {"tags", c.names}};
    if (c.refused.empty()) {
      EXPECT_EQ(answer("set_activity_tags", arguments), written(card("a/1")));
      // The tag list is fetched first even when there are no names to look up; the PUT then
      // carries ids and not names.
      EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{
                            {"GET " + org + "/tags", ""},
                            {"PUT " + org + "/activities/a%2F1/tags", Json{{"tagIds", c.ids}}.dump()}}));
      EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["activities"])"});
    } else {
      EXPECT_EQ(failure("set_activity_tags", arguments), c.refused);
      // One unmatched name stops the whole call: the names that did match are not sent either.
      EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{{"GET " + org + "/tags", ""}}));
      EXPECT_TRUE(announced_since().empty());
    }
  }
}

TEST_F(TagTools, set_activity_importance_sends_the_word_and_answers_the_card) {
  fake().route("PUT", org + "/activities/a%201/importance", Reply::json(200, card("a 1").dump()));
  EXPECT_EQ(answer("set_activity_importance", {{"activityId", "a 1"}, {"importance", "low"}}), written(card("a 1")));
  EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{
                        {"PUT " + org + "/activities/a%201/importance", R"({"importance":"low"})"}}));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["activities"])"});

  // The importance words are matched exactly, unlike tag names, so "LOW" is as wrong as "urgent".
  // They fail while the arguments are read, before the use-case runs.
  for (const Json& word : {Json("LOW"), Json("urgent"), Json(nullptr), Json(1)}) {
    SCOPED_TRACE(word.dump());
    auto refused = ask("set_activity_importance", {{"activityId", "a 1"}, {"importance", word}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, -32602);
  }
  fake().route("PUT", org + "/activities/gone/importance", Reply::refusal(404, "No such activity."));
  EXPECT_FALSE(failure("set_activity_importance", {{"activityId", "gone"}, {"importance", "high"}}).empty());
  // Since the list is read first, its failure ends the call although [] needs no lookup, and the
  // PUT is not sent.
  fake().route("GET", org + "/tags", Reply::refusal(500, "down"));
  EXPECT_FALSE(failure("set_activity_tags", {{"activityId", "a 1"}, {"tags", Json::array()}}).empty());
  EXPECT_EQ(fake().count("PUT", org + "/activities/a%201/tags"), 0u);
  // The one announcement is from the successful change at the start; the refused words, the 404
  // and the failed listing added none.
  EXPECT_EQ(announced().size(), 1u);
}

}  // namespace
}  // namespace quorvel::mcp
