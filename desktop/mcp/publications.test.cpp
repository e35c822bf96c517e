/*
 * Drives the publication tools from their arguments to the HTTP requests they send, and holds the
 * answers, refusals and request bodies to exact text. The time helpers and the tool listing are
 * checked directly; the rest goes through a fixture that starts the app state with a session for
 * org o1 and a fake API. A test first routes the replies it needs, then calls a tool, then reads
 * what the fake recorded. `answer` takes a tool's result, `failure` the sentence of a call that
 * failed in words, and `ask` is used where the arguments themselves are refused with a code. The
 * fake's record lasts across the calls of a test, so the tests take or forget it before they count
 * again or expect nothing sent.
 */
#include "mcp/publications.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "core/times.hpp"
#include "state/publications.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;
namespace pub = publications;

constexpr std::int64_t oct_27_06h = 1793080800000;  // 2026-10-27T06:00:00Z
// The tail of the refusal for either end of a period; a test puts the refused text in front of it.
// schedule_publication has another example time, so its refusals can't be compared with this one.
constexpr const char* period_refusal = " isn't a time: write it in ISO 8601 with its offset, like 2026-10-26T00:00:00+03:00";

// Rows that name one moment in different spellings share one expected value, so a change to the
// parser that breaks a spelling fails on that row alone.
TEST(PublicationTimes, read_rfc3339_times_with_their_offset_to_milliseconds) {
  struct Row {
    const char* text;
    std::int64_t ms;
  };
  // The offset is subtracted: 09:00 at +03:00 and 05:30 at -00:30 are both 06:00Z. A lower-case
  // `t` or `z` and a space for the `T` are read too. The fraction is cut, not rounded, so .1239
  // gives 123 ms and not 124. A second before 1970 is -1000, which means a negative result is a
  // time and can't serve as a sign of failure.
  for (auto [text, ms] : {
           Row{"2026-10-27T09:00:00+03:00", oct_27_06h},
           Row{"2026-10-27T06:00:00Z", oct_27_06h},
           Row{"2026-10-27T06:00:00z", oct_27_06h},
           Row{"2026-10-27t06:00:00Z", oct_27_06h},
           Row{"2026-10-27 06:00:00Z", oct_27_06h},
           Row{"2026-10-27T05:30:00-00:30", oct_27_06h},
           Row{"2026-10-27T06:00:00.5Z", oct_27_06h + 500},
           Row{"2026-10-27T06:00:00.1239Z", oct_27_06h + 123},
           Row{"1969-12-31T23:59:59Z", -1000},
       })
    EXPECT_EQ(pub::read_time(text, pub::schedule_example).value(), ms) << text;

  // What is refused: no offset, no time of day, an offset without its colon, plain words, a blank
  // on either side (nothing is trimmed), and a day the calendar lacks, such as 30 February.
  for (const char* text : {"2026-10-27T09:00:00", "2026-10-27", "2026-10-27T09:00:00+0300", "tomorrow",
                           " 2026-10-27T09:00:00Z", "2026-10-27T09:00:00Z ", "2026-02-30T09:00:00Z"}) {
    auto read = pub::read_time(text, pub::schedule_example);
    ASSERT_FALSE(read) << text;
    // The refused text is quoted exactly as it came, blanks included, and the example is the one
    // the caller passed in.
    EXPECT_EQ(read.error().message, std::string(text) +
                                        " isn't a time: write it in ISO 8601 with its offset, like "
                                        "2026-10-27T09:00:00+03:00");
  }
}

// Leaving a period out is a success that holds no span, apart from the failure of giving half of
// one; callers have to tell the two results apart.
TEST(PublicationTimes, a_period_is_both_ends_or_none_and_is_never_compared) {
  using Text = std::optional<std::string>;
  EXPECT_EQ(pub::read_span(std::nullopt, std::nullopt).value(), std::nullopt);
  // The end that is given reads well in both pairs, so the refusal can come only from the other
  // one being absent.
  for (auto [after, before] : {std::pair<Text, Text>{"2026-10-26T00:00:00+03:00", std::nullopt},
                               std::pair<Text, Text>{std::nullopt, "2026-10-26T00:00:00+03:00"}})
    EXPECT_EQ(pub::read_span(after, before).error().message, "give `after` and `before` together");

  // Both unreadable: the sentence names `after`.
  EXPECT_EQ(pub::read_span("2026-10-26", "nope").error().message, std::string("2026-10-26") + period_refusal);
  // With `after` readable the refusal moves on to `before`, which shows that both ends are read
  // and in which order.
  EXPECT_EQ(pub::read_span("2026-10-26T00:00:00Z", "nope").error().message, std::string("nope") + period_refusal);

  // Backwards, and 90 days long: passed on as they are.
  auto backwards = pub::read_span("2026-10-26T00:00:00Z", "2026-07-28T00:00:00Z").value();
  ASSERT_TRUE(backwards);
  // 28 July to 26 October is 90 days, and the difference is positive because `after` is the later
  // end here: the ends were neither swapped nor refused.
  EXPECT_EQ(backwards->after - backwards->before, 90LL * 86'400'000);
}

TEST(PublicationTimes, the_default_insights_period_is_the_30_days_up_to_now) {
  // 2,592,000,000 is 30 times 86,400,000, so the start is counted in milliseconds and not in
  // calendar days.
  EXPECT_EQ(pub::last_30_days(1793080800000), (pub::Span{1793080800000 - 2592000000, 1793080800000}));
  // A clock before 1970 is raised to 0 first and the 30 days are taken off after that. The start
  // is therefore negative while the period keeps its full length.
  EXPECT_EQ(pub::last_30_days(-5), (pub::Span{-2592000000, 0}));
}

TEST(PublicationToolListing, is_pinned_with_its_descriptions_and_schemas) {
  const Router tools = publications_tool_router();
  EXPECT_EQ(tools.size(), 15u);
  // The whole listing is compared as text, indented by two and closed by a newline. A changed
  // description, schema or order of tools fails here until the golden file is changed along with
  // it.
  testing::expect_golden("desktop/golden/mcp.publication_tools.json", list_tools(tools).dump(2) + "\n");
}

// The change is read as the whole record but listed with fewer keys. This test guards the listed
// half; the refusal of a text that is given all the same is tested with the update calls below.
TEST(PublicationToolListing, lists_only_the_three_parts_update_publication_changes) {
  const Router tools = publications_tool_router();
  const Route* update = tools.find("update_publication");
  ASSERT_NE(update, nullptr);
  // The schema is listed under the record's name, PublicationChange, although the argument's C++
  // type is ListedChange.
  const Json& change = (*update->tool.input_schema)["$defs"]["PublicationChange"];
  std::vector<std::string> keys;
  for (const auto& [key, schema] : change["properties"].items()) {
    keys.push_back(key);
    EXPECT_EQ(schema.dump(), R"({"type":["array","null"],"items":{"type":"string"},"default":null})");
  }
  // Json here is the ordered kind, so the comparison covers the order of the keys as well as which
  // ones are listed. `content` and `firstComment` must be absent.
  EXPECT_EQ(keys, (std::vector<std::string>{"channels", "refIds", "tagIds"}));
  EXPECT_EQ(change["additionalProperties"], false);
  // With nothing required, an empty change is a valid call, and one is sent further down.
  EXPECT_FALSE(change.contains("required"));
}

// Two sorts of default are kept apart: a text left out is null, while a list left out is an empty
// list. Both go into the request body as they are, so a changed default here changes what a draft
// sends.
TEST(PublicationToolListing, a_draft_shows_the_default_of_each_key_it_may_leave_out) {
  const Router tools = publications_tool_router();
  const Route* draft = tools.find("draft_publication");
  ASSERT_NE(draft, nullptr);
  const Json& made = *draft->tool.input_schema;
  EXPECT_EQ(made["properties"]["firstComment"].dump(), R"({"type":["string","null"],"default":null})");
  EXPECT_EQ(made["properties"]["ideaId"].dump(), R"({"type":["string","null"],"default":null})");
  for (const char* list : {"refIds", "tagIds", "assetIds"}) EXPECT_EQ(made["properties"][list]["default"], Json::array()) << list;
  EXPECT_EQ(made["required"], Json::array({"content", "channels"}));
}

// The harness is given the general router, so calls find the publication tools by name through it
// and not through their own catalogue.
class PublicationTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  PublicationTools() : ToolHarness(&general_router) {}
  // The session's org is where the `o1` in the routed paths comes from. Being virtual, this step
  // can be replaced by a fixture that starts with no session.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Gives the request lines without their bodies and empties the fake's record, so that a later
  // check sees only the calls made since.
  std::vector<std::string> targets() { return fake().take_targets(); }
};

// A publication as the server might send it, with scheduledAt, firstComment, ideaId and createdBy
// left out on purpose: the tools have to fill those in as null. `extra` goes over it last,
// replacing a key in its place or adding it at the end.
Json publication(const std::string& id, Json extra = Json::object()) {
  Json p = {{"id", id},           {"status", "draft"}, {"content", "Hiring is a team sport."},
            {"channels", {"linkedin-Xk3pQ9rTzA"}}, {"media", Json::array()}, {"posts", Json::array()},
            {"refIds", Json::array()}, {"tags", Json::array()}};
  for (auto& [key, value] : extra.items()) p[key] = value;
  return p;
}

// An insights reply with the given ends and next to nothing counted. Its one best time is null, to
// show that a null from the server is kept as a key.
Json insights_answer(std::int64_t after, std::int64_t before) {
  return {{"after", after},
          {"before", before},
          {"publications", 0},
          {"posts", 0},
          {"weeks", Json::array()},
          {"bestTimes", {{{"channel", "linkedin-a1"}, {"counted", 3}, {"best", nullptr}}}},
          {"whatWorks", {{"formats", Json::array()}, {"tags", Json::array()}, {"lengths", Json::array()},
                         {"sources", Json::array()}}},
          {"top", {{"byInteractions", Json::array()}, {"byRate", Json::array()}}}};
}

// Reads the number after `key=`; stoll stops at the `&` or at the end of the target. The key has
// to be in the target, since a failed find isn't checked.
std::int64_t query_value(const std::string& target, const std::string& key) {
  auto at = target.find(key + "=");
  return std::stoll(target.substr(at + key.size() + 1));
}

TEST_F(PublicationTools, insights_cover_the_given_period_or_the_30_days_up_to_the_call) {
  // The reply's ends, 1 and 2, lie far from the periods asked for, so an answer built from the
  // request instead of the reply would show at once.
  fake().route("GET", "/v1/orgs/o1/insights", Reply::json(200, insights_answer(1, 2).dump()));

  auto given = answer("get_content_insights",
                      {{"after", "2026-09-01T00:00:00+03:00"}, {"before", "2026-10-26T00:00:00+03:00"}});
  // Midnight at +03:00 is 21:00Z the day before: 1 September becomes 31 August 21:00Z, or
  // 1788210000000.
  EXPECT_EQ(targets(), std::vector<std::string>{"GET /v1/orgs/o1/insights?after=1788210000000&before=1792962000000"});
  // The server's ends are answered, never the ones asked for; absent values stay as null keys.
  EXPECT_EQ(given["after"], 1);
  EXPECT_EQ(given["bestTimes"][0].dump(), R"({"channel":"linkedin-a1","counted":3,"best":null})");

  using namespace std::chrono;
  // Three ways to name no period: no arguments at all, an empty object, and both ends given as
  // null. They must lead to the same default.
  for (const Json& none : {Json(nullptr), Json::object(), Json{{"after", nullptr}, {"before", nullptr}}}) {
    SCOPED_TRACE(none.dump());
    // The default period here ends at the real time of the call, so the test takes the time just
    // before and just after and expects the sent end to lie between the two.
    const auto from = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    answer("get_content_insights", none);
    const auto to = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto sent = targets();
    ASSERT_EQ(sent.size(), 1u);
    const std::int64_t before = query_value(sent[0], "before");
    EXPECT_GE(before, from);
    EXPECT_LE(before, to);
    // The distance is exact even though the end isn't known beforehand, because the start is
    // worked out from the same reading of the clock.
    EXPECT_EQ(query_value(sent[0], "after"), before - 2592000000);
  }

  // An end given as null counts as left out, so this is half a period and not an unreadable time.
  EXPECT_EQ(failure("get_content_insights", {{"after", "2026-09-01T00:00:00Z"}, {"before", nullptr}}),
            "give `after` and `before` together");
  EXPECT_EQ(failure("get_content_insights", {{"after", "2026-09-01"}, {"before", "2026-09-02"}}),
            std::string("2026-09-01") + period_refusal);
  // The arguments are a closed record, so an unknown key is refused as invalid params (-32602 in
  // JSON-RPC) before the tool runs, and not with one of the tool's own sentences.
  auto refused = ask("get_content_insights", {{"days", 30}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, -32602);
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationTools, list_publications_sends_the_status_period_and_cursor_in_order) {
  fake().route("GET", "/v1/orgs/o1/publications", Reply::json(200, R"({"publications":[],"next":null})"));
  struct Case {
    Json arguments;
    const char* target;
  };
  // The query keeps its own order whatever the order of the arguments: in the third case the
  // cursor comes first but is sent last, as `from`, with its slash encoded. The fourth period runs
  // backwards by three hours and half a second, and the fifth is 89 days and 23.5 hours long, past
  // the 62 days the description names. Both are sent on, which leaves judging the period to the
  // server.
  for (const auto& c : std::vector<Case>{
           {nullptr, "/v1/orgs/o1/publications"},
           {{{"status", nullptr}, {"after", nullptr}, {"before", nullptr}, {"cursor", nullptr}},
            "/v1/orgs/o1/publications"},
           {{{"cursor", "n/2"}, {"status", "pending"}}, "/v1/orgs/o1/publications?status=pending&from=n%2F2"},
           {{{"status", "partially-published"},
             {"after", "2026-10-26t09:00:00.5Z"},
             {"before", "2026-10-26 09:00:00+03:00"}},
            "/v1/orgs/o1/publications?status=partially-published&after=1793005200500&before=1792994400000"},
           {{{"after", "2026-10-26T09:00:00-00:30"}, {"before", "2027-01-24T09:00:00Z"}},
            "/v1/orgs/o1/publications?after=1793007000000&before=1800781200000"},
       }) {
    SCOPED_TRACE(c.arguments.dump());
    EXPECT_EQ(answer("list_publications", c.arguments).dump(), R"({"publications":[],"next":null})");
    EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + c.target});
  }

  EXPECT_EQ(failure("list_publications", {{"after", "2026-10-26"}, {"before", "2026-10-27"}}),
            std::string("2026-10-26") + period_refusal);
  EXPECT_EQ(failure("list_publications", {{"before", "2026-10-27T00:00:00Z"}}), "give `after` and `before` together");
  // A status is matched with its case, so `Draft` is refused just like an unknown word.
  for (const Json& refused : {Json{{"status", "Draft"}}, Json{{"status", "queued"}}, Json{{"limit", 10}}}) {
    auto result = ask("list_publications", refused);
    ASSERT_FALSE(result) << refused.dump();
    EXPECT_EQ(result.error().code, -32602);
  }
  // The refusals have to help the assistant correct itself: one names the statuses that are taken,
  // the next the keys that are.
  EXPECT_NE(ask("list_publications", {{"status", "queued"}}).error().message.find("partially-published"),
            std::string::npos);
  EXPECT_NE(ask("list_publications", {{"limit", 10}}).error().message.find("`cursor`"), std::string::npos);
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationTools, a_publication_is_answered_with_its_twelve_keys_and_an_unknown_one_with_the_sentence) {
  // The blank in the id is encoded as %20 in the path, while the id in the answer stays as the
  // server wrote it.
  fake().route("GET", "/v1/orgs/o1/publications/p%201",
               Reply::json(200, publication("p 1", {{"media", {{{"id", "m1"}, {"ready", false}}}}}).dump()));
  fake().route("GET", "/v1/orgs/o1/publications/p9", Reply::refusal(404, "not found"));
  auto got = answer("get_publication", {{"publicationId", "p 1"}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : got.items()) keys.push_back(key);
  // The reply holds eight of these keys and in another order, so the order here is that of the
  // tool's own record, with the four missing ones written as null.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "status", "content", "channels", "scheduledAt", "firstComment", "media",
                                            "posts", "ideaId", "refIds", "tags", "createdBy"}));
  EXPECT_EQ(got["createdBy"], nullptr);
  // A medium inside the publication is filled in the same way: `ready` keeps its false, and the
  // keys the server left out become null.
  EXPECT_EQ(got["media"][0].dump(),
            R"({"id":"m1","assetId":null,"name":null,"kind":null,"mime":null,"ready":false})");
  EXPECT_EQ(failure("get_publication", {{"publicationId", "p9"}}),
            "there is no such publication: list_publications gives the org's");
  EXPECT_EQ(ask("get_publication", Json::object()).error().code, -32602);
}

TEST_F(PublicationTools, a_draft_sends_its_seven_keys_and_a_change_its_five) {
  fake().route("POST", "/v1/orgs/o1/publications", Reply::json(200, publication("p1").dump()));
  fake().route("PUT", "/v1/orgs/o1/publications/p1", Reply::json(200, publication("p1").dump()));
  // A null `ideaId` is taken as one left out, and the keys not given are sent with their defaults,
  // so the body has the same seven keys whatever the call names.
  answer("draft_publication", {{"content", "Hiring."}, {"channels", {"linkedin-Xk3pQ9rTzA"}}, {"ideaId", nullptr}});
  // A `content` of null is not a text given, so it passes where a string would be refused, and
  // goes out as null like the other parts that stay.
  answer("update_publication", {{"publicationId", "p1"}, {"change", {{"tagIds", {"t1"}}, {"content", nullptr}}}});
  answer("update_publication", {{"publicationId", "p1"}, {"change", Json::object()}});
  std::vector<std::string> bodies;
  for (const auto& r : fake().requests()) bodies.push_back(r.method + " " + r.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{
                        R"(POST {"content":"Hiring.","channels":["linkedin-Xk3pQ9rTzA"],"firstComment":null,)"
                        R"("ideaId":null,"refIds":[],"tagIds":[],"assetIds":[]})",
                        R"(PUT {"content":null,"channels":null,"firstComment":null,"refIds":null,"tagIds":["t1"]})",
                        R"(PUT {"content":null,"channels":null,"firstComment":null,"refIds":null,"tagIds":null})"}));
  // Three writes, three announcements: the update with an empty change is sent and announced like
  // the others. Reading them also starts the count afresh for the check at the end.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["publications"])", R"(["publications"])",
                                                         R"(["publications"])"}));
  fake().forget_requests();

  // An empty string counts as a text given. Were it let through, an update could wipe the post's
  // text without naming any piece of it.
  for (const Json& texts : {Json{{"content", ""}}, Json{{"firstComment", "See the guide"}}}) {
    EXPECT_EQ(failure("update_publication", {{"publicationId", "p1"}, {"change", texts}}),
              "A post's text and first comment are changed with edit_publication: give only the pieces that change.");
  }
  // An unknown key inside the change, an unknown key beside it, and no change at all. These are
  // refused by the shape of the arguments, with a code, unlike the two texts above, which the
  // record knows and the tool turns down in words.
  for (const Json& refused : {Json{{"publicationId", "p1"}, {"change", {{"body", "x"}}}},
                              Json{{"publicationId", "p1"}, {"change", Json::object()}, {"status", "draft"}},
                              Json{{"publicationId", "p1"}}}) {
    EXPECT_EQ(ask("update_publication", refused).error().code, -32602) << refused.dump();
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(PublicationTools, the_media_and_the_moves_reach_the_publication_by_one_encoded_segment) {
  // The slash in the id has to travel as %2F. Sent bare, it would split `a/b` into two segments
  // and name another path.
  fake().route("POST", "/v1/orgs/o1/publications/a%2Fb/media", Reply::json(200, publication("a/b").dump()));
  fake().route("DELETE", "/v1/orgs/o1/publications/a%2Fb/media/m%201", Reply::json(200, publication("a/b").dump()));
  fake().route("POST", "/v1/orgs/o1/publications/a%2Fb/publish", Reply::json(200, publication("a/b").dump()));
  fake().route("POST", "/v1/orgs/o1/publications/a%2Fb/unschedule", Reply::json(200, publication("a/b").dump()));
  // The two replies are given in turn: the first delete succeeds with no content, the second finds
  // nothing.
  fake().route("DELETE", "/v1/orgs/o1/publications/a%2Fb", {Reply::no_content(), Reply::refusal(404, "gone")});
  answer("add_publication_medium", {{"publicationId", "a/b"}, {"assetId", "as1"}});
  answer("remove_publication_medium", {{"publicationId", "a/b"}, {"mediaId", "m 1"}});
  answer("publish_now", {{"publicationId", "a/b"}});
  answer("unschedule_publication", {{"publicationId", "a/b"}});
  EXPECT_EQ(answer("delete_publication", {{"publicationId", "a/b"}}).dump(), R"({"removed":true})");
  // A 404 on a delete is an answer, not a failure: the publication is gone either way, and
  // `removed` tells whether this call did it.
  EXPECT_EQ(answer("delete_publication", {{"publicationId", "a/b"}}).dump(), R"({"removed":false})");
  std::vector<std::string> sent;
  for (const auto& r : fake().requests()) sent.push_back(r.method + " " + r.target + " " + r.body);
  // The moves without arguments still post an empty object, while the deletes send no body, which
  // is why their lines end in a blank.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      R"(POST /v1/orgs/o1/publications/a%2Fb/media {"assetId":"as1"})",
                      "DELETE /v1/orgs/o1/publications/a%2Fb/media/m%201 ",
                      "POST /v1/orgs/o1/publications/a%2Fb/publish {}",
                      "POST /v1/orgs/o1/publications/a%2Fb/unschedule {}",
                      "DELETE /v1/orgs/o1/publications/a%2Fb ",
                      "DELETE /v1/orgs/o1/publications/a%2Fb ",
                  }));
  // Five writes announce; the delete that found nothing does not.
  EXPECT_EQ(announced_since().size(), 5u);

  fake().forget_requests();
  // A key missing, a value of the wrong type, a key too many (twice), and a wrong name for the id.
  // None may reach the server, which matters most for publish_now and delete_publication.
  for (const auto& [tool, arguments] : std::vector<std::pair<const char*, Json>>{
           {"add_publication_medium", {{"publicationId", "p1"}}},
           {"add_publication_medium", {{"publicationId", "p1"}, {"assetId", 7}}},
           {"remove_publication_medium", {{"publicationId", "p1"}, {"mediaId", "m1"}, {"assetId", "a"}}},
           {"publish_now", {{"publicationId", "p1"}, {"at", "now"}}},
           {"delete_publication", {{"id", "p1"}}},
       })
    EXPECT_EQ(ask(tool, arguments).error().code, -32602) << tool << " " << arguments.dump();
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationTools, metrics_are_written_with_every_key_as_the_server_gave_them) {
  // The first post has an impression count of 0 and no other figures; the second has no metrics
  // but says why. Zero has to stay 0 and a missing figure has to become null, or "nobody saw it"
  // and "not measured" would read alike.
  fake().route("GET", "/v1/orgs/o1/publications/p%2F1/metrics",
               Reply::json(200, R"({"id":"p/1","posts":[)"
                                R"({"channel":"linkedin-a1","platform":"linkedin","metrics":{"impressions":0}},)"
                                R"({"channel":"twitter-9","platform":"twitter","unmeasured":"not-out"}]})"));
  auto got = answer("get_publication_metrics", {{"publicationId", "p/1"}});
  EXPECT_EQ(got.dump(),
            R"({"id":"p/1","posts":[{"channel":"linkedin-a1","platform":"linkedin","link":null,"metrics":)"
            R"({"impressions":0,"reach":null,"reactions":null,"comments":null,"reposts":null,"quotes":null,)"
            R"("saves":null},"unmeasured":null},{"channel":"twitter-9","platform":"twitter","link":null,)"
            R"("metrics":null,"unmeasured":"not-out"}]})");

  fake().route("GET", "/v1/orgs/o1/channels/mastodon-3/stats",
               Reply::json(200, R"({"channel":"mastodon-3","platform":"mastodon","followers":12})"));
  EXPECT_EQ(answer("get_channel_stats", {{"channel", "mastodon-3"}}).dump(),
            R"({"channel":"mastodon-3","platform":"mastodon","followers":12,"totals":null,"unmeasured":null})");
  // These are reads, so nothing is announced; an announcement here would report a change that
  // didn't happen.
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(PublicationTools, metrics_failures_answer_their_sentences) {
  fake().route("GET", "/v1/orgs/o1/publications/p9/metrics", Reply::refusal(404, "not found"));
  fake().route("GET", "/v1/orgs/o1/channels/x-1/stats", Reply::refusal(404, "not found"));
  // A 200 is not enough: a body with a key the record doesn't know, here `views`, is refused as a
  // whole and not answered without it.
  fake().route("GET", "/v1/orgs/o1/publications/p2/metrics",
               Reply::json(200, R"({"id":"p2","posts":[],"views":3})"));
  fake().route("GET", "/v1/orgs/o1/channels/linkedin-2/stats",
               Reply::json(200, R"({"channel":"linkedin-2","platform":"linkedin","totals":{"clicks":1}})"));
  struct Case {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
  // The same 404 gets a different sentence for a publication and for a channel, each naming the
  // tool that lists the right ids.
  for (const auto& c : std::vector<Case>{
           {"get_publication_metrics", {{"publicationId", "p9"}},
            "there is no such publication: list_publications gives the org's"},
           {"get_channel_stats", {{"channel", "x-1"}}, "there is no such channel: list_channels gives the org's"},
           {"get_publication_metrics", {{"publicationId", "p2"}},
            "the server answered 200 OK in an unexpected shape"},
           {"get_channel_stats", {{"channel", "linkedin-2"}}, "the server answered 200 OK in an unexpected shape"},
       })
    EXPECT_EQ(failure(c.tool, c.arguments), c.sentence) << c.tool;

  fake().forget_requests();
  for (const auto& [tool, arguments] : std::vector<std::pair<const char*, Json>>{
           {"get_publication_metrics", Json::object()},
           {"get_publication_metrics", {{"publicationId", "p1"}, {"channel", "x"}}},
           {"get_channel_stats", {{"channel", 4}}},
       }) {
    auto result = ask(tool, arguments);
    ASSERT_FALSE(result) << tool;
    EXPECT_EQ(result.error().code, -32602);
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationTools, schedule_publication_sends_the_instant_its_time_text_names) {
  // The clock stands 24 hours before the moment being scheduled. With the real clock, the rows
  // would fall out of the allowed window as time goes by.
  state()->service<state::Publications>().set_clock([] { return oct_27_06h - 86'400'000; });
  fake().route("POST", "/v1/orgs/o1/publications/p1/schedule", Reply::json(200, publication("p1").dump()));
  struct Row {
    const char* at;
    std::int64_t ms;
  };
  for (auto [at, ms] : {Row{"2026-10-27T09:00:00+03:00", oct_27_06h}, Row{"2026-10-27T06:00:00Z", oct_27_06h},
                        Row{"2026-10-27T06:00:00z", oct_27_06h}, Row{"2026-10-27t06:00:00Z", oct_27_06h},
                        Row{"2026-10-27 06:00:00Z", oct_27_06h}, Row{"2026-10-27T06:00:00.1239Z", oct_27_06h + 123}}) {
    answer("schedule_publication", {{"publicationId", "p1"}, {"at", at}});
    auto sent = fake().requests();
    ASSERT_EQ(sent.size(), 1u) << at;
    EXPECT_EQ(sent[0].body, R"({"at":)" + std::to_string(ms) + "}") << at;
    // Without this the next row would find two requests and read the body of the first.
    fake().forget_requests();
  }
  // The time text is checked before anything is sent, and the refusal names the scheduling
  // example, 27 October at 09:00, not the one for periods.
  for (const char* at : {"2026-10-27T09:00:00", "2026-10-27", "2026-10-27T09:00:00+0300", " 2026-10-27T09:00:00Z"})
    EXPECT_EQ(failure("schedule_publication", {{"publicationId", "p1"}, {"at", at}}),
              std::string(at) +
                  " isn't a time: write it in ISO 8601 with its offset, like 2026-10-27T09:00:00+03:00");
  EXPECT_TRUE(fake().requests().empty());
}

// Starts the same harness without a session, so a call that gets as far as needing one answers
// that the user is signed out.
class SignedOutPublicationTools : public PublicationTools {
 protected:
  void SetUp() override { start(std::nullopt); }
};

// The window is the use-case's, checked before the session is taken: its sentences come even while
// signed out, and a time inside it reaches the scope's refusal.
TEST_F(SignedOutPublicationTools, the_schedule_window_is_answered_before_the_session_is_asked_for) {
  constexpr std::int64_t now = oct_27_06h;
  state()->service<state::Publications>().set_clock([] { return now; });
  struct Row {
    std::int64_t at;
    const char* sentence;
  };
  // Both edges of the window are inside it: exactly 60,000 ms ahead and exactly 365 days
  // (31,536,000,000 ms) ahead pass on to the session check, while one millisecond less or more is
  // refused. The present moment counts as passed, with a sentence of its own.
  for (auto [at, sentence] : {
           Row{now, "That time has passed: pick one ahead"},
           Row{-86'400'000, "That time has passed: pick one ahead"},
           Row{now + 59'999, "Pick a time at least a minute ahead"},
           Row{now + 60'000, "You're signed out. Sign in again."},
           Row{now + 31'536'000'000, "You're signed out. Sign in again."},
           Row{now + 31'536'000'001, "Pick a time within a year"},
       }) {
    // The text has to carry the milliseconds. Cut to whole seconds, the last row would fall back
    // to exactly 365 days and get the signed-out sentence instead.
    const std::string text = core::ms_to_utc_text(at);
    EXPECT_EQ(failure("schedule_publication", {{"publicationId", "p1"}, {"at", text}}), sentence) << text;
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationTools, edit_publication_writes_back_only_the_edited_text_or_nothing) {
  using Edits = std::vector<Json>;
  // Leaves `all` out unless it is set, so most cases also run the default for a missing key.
  auto edit = [](const char* old_text, const char* new_text, bool all = false) {
    Json e = {{"old", old_text}, {"new", new_text}};
    if (all) e["all"] = true;
    return e;
  };
  struct Case {
    const char* part;
    Json comment;  // the stored first comment
    Edits edits;
    Json written;  // the text sent in place of the part's, or the sentence
    std::size_t hunks = 0;
  };
  // Lower-case `team` is in this twice, in "team sport" and in "teams"; the capital in "Teams"
  // keeps that one from matching.
  const std::string content = "Hiring is a team sport.\nTeams hire teams.";
  // An empty old text is allowed only while the text itself is empty, and a null comment counts as
  // empty. Edits build on each other: once edit 1 has written "a", the empty old text of edit 2 is
  // refused. One failing edit drops them all, as in the case where the third of three fails. A
  // result of blanks alone is sent as an empty text, and an empty list of edits writes the text
  // back as it was, with no hunks.
  const std::vector<Case> cases{
      {"first-comment", nullptr, {edit("", "Guide: https://x.io")}, "Guide: https://x.io", 1},
      {"first-comment", nullptr, {edit("", "a"), edit("", "b")},
       "Edit 2's old text is empty, but the text isn't: name the piece to change."},
      {"content", nullptr, {edit("", "x")}, "Edit 1's old text is empty, but the text isn't: name the piece to change."},
      {"content", nullptr, {edit("Hiring", "Growing"), edit("sport", "game"), edit("league", "club")},
       "Edit 3's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"content", nullptr, {edit("team", "crew")},
       "Edit 1's old text is in it 2 times: give more of the text around it, or set all."},
      {"content", nullptr, {edit("team", "crew", true)}, "Hiring is a crew sport.\nTeams hire crews.", 2},
      {"content", nullptr, {edit("league", "club", true)},
       "Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"first-comment", "Read more", {edit("Read more", " \n\t")}, "", 1},
      {"content", nullptr, {edit(content.c_str(), "")}, "", 1},
      {"content", nullptr, {}, content, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + Json(c.edits).dump());
    // The stored comment differs from case to case, so the read is routed anew each round, and the
    // record is cleared to count this case's requests alone.
    fake().route("GET", "/v1/orgs/o1/publications/p1",
                 Reply::json(200, publication("p1", {{"content", content}, {"firstComment", c.comment}}).dump()));
    fake().route("PUT", "/v1/orgs/o1/publications/p1", Reply::json(200, publication("p1").dump()));
    fake().forget_requests();
    const Json arguments = {{"publicationId", "p1"}, {"part", c.part}, {"edits", c.edits}};
    // The expected text decides which way a case goes, so a case that succeeds can't have a
    // written text beginning with "Edit ".
    const bool refused = c.written.get<std::string>().starts_with("Edit ");
    if (refused) {
      EXPECT_EQ(failure("edit_publication", arguments), c.written.get<std::string>());
      // The edits are tried on the text that was read, and the write comes after all of them have
      // succeeded; a refusal therefore leaves the publication as it was.
      EXPECT_EQ(fake().count("PUT", "/v1/orgs/o1/publications/p1"), 0u);
      continue;
    }
    auto edited = answer("edit_publication", arguments);
    EXPECT_EQ(edited["hunks"].size(), c.hunks);
    auto sent = fake().requests();
    // One read and one write: the tool fetches the current text itself, because the call carries
    // only the pieces.
    ASSERT_EQ(sent.size(), 2u);
    Json change = {{"content", nullptr}, {"channels", nullptr}, {"firstComment", nullptr}, {"refIds", nullptr},
                   {"tagIds", nullptr}};
    // The part's name in the arguments, `first-comment`, differs from its key in the body,
    // `firstComment`. Setting a key that is already there keeps its place, which the comparison of
    // the dumped text relies on.
    change[std::string(c.part) == "content" ? "content" : "firstComment"] = c.written;
    EXPECT_EQ(sent[1].body, change.dump());
  }
  for (const char* part : {"first_comment", "comment"})
    EXPECT_EQ(ask("edit_publication", {{"publicationId", "p1"}, {"part", part}, {"edits", Json::array()}}).error().code,
              -32602);
}

TEST_F(PublicationTools, check_publication_answers_the_worked_example_and_the_reads_failures) {
  // 312 characters leave 3000 - 312 = 2688 on LinkedIn and 280 - 312 = -32 on X. The room goes
  // below zero, so it tells by how much a text is too long.
  const std::string text(312, 'a');
  EXPECT_EQ(answer("check_publication", {{"content", text}, {"channels", {"linkedin-Xk3pQ9rTzA", "twitter-123"}}}).dump(),
            R"({"problems":[{"platform":"twitter","says":"X takes 280 characters; this is 312"}],)"
            R"("room":[{"platform":"linkedin","takes":3000,"left":2688},{"platform":"twitter","takes":280,"left":-32}]})");
  EXPECT_EQ(answer("check_publication", nullptr).dump(), R"({"problems":[],"room":[]})");
  // No request was needed, so the platform is taken from the channel's own name, the part before
  // the dash, and not looked up.
  EXPECT_TRUE(fake().requests().empty());

  // Naming a publication or an asset makes the check read it, and a read that fails ends the check
  // with that read's sentence instead of a list of problems.
  fake().route("GET", "/v1/orgs/o1/publications/p9", Reply::refusal(404, "not found"));
  fake().route("GET", "/v1/orgs/o1/assets/a9", Reply::refusal(404, "not found"));
  EXPECT_EQ(failure("check_publication", {{"publicationId", "p9"}, {"content", "hi"}, {"channels", Json::array()},
                                          {"assetIds", Json::array()}}),
            "there is no such publication: list_publications gives the org's");
  EXPECT_EQ(failure("check_publication", {{"content", "hi"}, {"channels", {"x-1"}}, {"assetIds", {"a9"}}}),
            "there is no such asset: list_assets gives the library's");
  // The platform in a channel's name is matched with its case, so `LinkedIn-1` is not taken for
  // `linkedin-1`.
  EXPECT_EQ(failure("check_publication", {{"content", "hi"}, {"channels", {"LinkedIn-1"}}}),
            "LinkedIn-1 isn't a channel Quorvel posts on");
  EXPECT_EQ(ask("check_publication", {{"text", "hi"}}).error().code, -32602);
}

}  // namespace
}  // namespace quorvel::mcp
