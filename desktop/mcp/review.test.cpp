/*
 * Drives the review tools through the main tool router against a fake API. A test first gives the
 * fake its replies, then calls a tool by name and compares three things: the answer, the requests
 * the fake recorded, and the announcements made. Announcements pile up over a whole test, while
 * recorded requests can be forgotten between the cases of a loop. The snooze tests also replace
 * the zone and time of a clock that outlives the fixture, so it is reset after each test.
 */
#include "mcp/review.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_router.hpp"
#include "state/review.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

// The `o1` in these paths is the org that SetUp signs in with; the two have to change together.
constexpr auto cards_path = "/v1/orgs/o1/review/cards";
constexpr auto look_up_path = "/v1/orgs/o1/activities/cards";

// An activity as the server sends it, with only its required members and a text of its own.
Json activity(const std::string& id, const std::string& text = "") {
  // The id goes into `url` as well as `id`, so it adds to a card's length twice.
  return {{"id", id},       {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"}, {"url", "https://www.linkedin.com/feed/update/" + id},
          {"text", text},   {"media", {{"images", Json::array()}}}, {"tags", Json::array()}, {"createdAt", 1}};
}

// Leaves out `proposal`, which acted() sends as null. card_of_bytes calls value() on the result of
// reading this form, so a card without that member has to be readable.
Json card(const std::string& id, const std::string& text = "") {
  return {{"activity", activity(id, text)},
          {"schedules", Json::array()},
          {"engagements", Json::array()},
          {"responses", Json::array()}};
}

// A card whose compact JSON, as the tools write it, is exactly `bytes` long.
Json card_of_bytes(const std::string& id, std::size_t bytes) {
  // Reads the card into its type and writes it again instead of dumping the JSON as sent, because
  // the page budget is measured on what the tools write.
  const auto written = [&](const Json& sent) {
    return core::json::write_text(core::json::read<core::review::ActivityCard>(sent).value()).size();
  };
  // The padding is plain `x`, one byte each and never escaped, so every character adds exactly one
  // byte: a bare card of 400 bytes asked to be 1000 gets 600 of them. `bytes` must be at least the
  // bare length, since the subtraction is unsigned and would wrap.
  const std::size_t bare = written(card(id));
  return card(id, std::string(bytes - bare, 'x'));
}

// An action's answer: the activity's members at the top, beside the card's others.
Json acted(const std::string& id) {
  // The tools' answers hold the activity under `activity`, so the tests that use this reply also
  // check that the flat form is regrouped.
  Json out = activity(id);
  out["proposal"] = nullptr;
  out["schedules"] = Json::array();
  out["engagements"] = Json::array();
  out["responses"] = Json::array();
  return out;
}

// `next` is Json and not a string so that a case can send null, the mark of the last page.
Reply shelf_reply(std::vector<Json> cards, Json next) {
  return Reply::json(200, Json{{"cards", std::move(cards)}, {"next", std::move(next)}}.dump());
}

// Reads a tool's page, whose list is called `activities`, not the server's reply, where it is
// `cards`. A missing member makes at() throw, which fails the test.
std::vector<std::string> ids_of(const Json& page) {
  std::vector<std::string> out;
  for (const auto& c : page.at("activities")) out.push_back(c.at("activity").at("id"));
  return out;
}

// Each entry holds the method and the full target with its query, so one comparison of lists
// checks the number of requests, their order and their addresses.
std::vector<std::string> targets(const std::vector<Recorded>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) out.push_back(r.method + " " + r.target);
  return out;
}

class ReviewToolsTest : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ReviewToolsTest() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
  // state::snooze_clock() hands out state shared by the process. Without the reset, a zone and a
  // fixed time set by one test would still hold in the next.
  void TearDown() override { state::snooze_clock() = {}; }
};

// --- The shelves ---

TEST_F(ReviewToolsTest, each_shelf_is_asked_for_with_its_keys_in_order_and_the_page_size_kept_within_1_to_100) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* query;
  };
  // The query's order is fixed as shelf, importance, from, limit, whatever order the arguments
  // come in, as the third row shows. The tool's `cursor` is sent as `from`, percent-encoded. A
  // null argument counts as an absent one, and a limit is moved to the nearest bound: 0 becomes 1,
  // 500 becomes 100, and so does the largest u32.
  const Case cases[] = {
      {"review", Json::object(), "shelf=waiting&limit=50"},
      {"review", {{"importance", nullptr}, {"cursor", nullptr}, {"limit", nullptr}}, "shelf=waiting&limit=50"},
      {"review", {{"limit", 0}, {"cursor", "a b"}, {"importance", "high"}}, "shelf=waiting&importance=high&from=a%20b&limit=1"},
      {"review", {{"importance", "low"}, {"limit", 500}}, "shelf=waiting&importance=low&limit=100"},
      {"review", {{"limit", 4294967295u}}, "shelf=waiting&limit=100"},
      {"list_snoozed", Json::object(), "shelf=snoozed&limit=50"},
      {"list_snoozed", {{"cursor", "a9"}, {"limit", 7}}, "shelf=snoozed&from=a9&limit=7"},
      {"list_archived", {{"cursor", "a9"}}, "shelf=archived&from=a9&limit=50"},
  };
  // Given without a query, this route serves every case, so a wrong query shows up in the recorded
  // target and not as a missing route.
  fake().route("GET", cards_path, shelf_reply({card("a2"), card("a1")}, "a0"));
  for (const auto& c : cases) {
    fake().forget_requests();
    auto page = answer(c.tool, c.arguments);
    EXPECT_EQ(ids_of(page), (std::vector<std::string>{"a2", "a1"})) << c.tool;
    EXPECT_EQ(page.at("next"), "a0") << c.tool;
    EXPECT_EQ(targets(fake().requests()), std::vector<std::string>{std::string("GET ") + cards_path + "?" + c.query})
        << c.tool << " " << c.arguments.dump();
  }
  // The text item is the page as compact JSON would write it, escapes and all.
  fake().route("GET", cards_path, shelf_reply({card("a1", "Gr\u00fc\u00dfe, \"Ada\"\n\u0001 \U0001F642")}, "a0"));
  auto result = ask("review", Json::object());
  ASSERT_TRUE(result.ok());
  const std::string text = (*result)["content"][0]["text"];
  EXPECT_EQ(Json::parse(text), (*result)["structuredContent"]);
  // Comparing parsed values would let other spacing or escapes pass; comparing the dump with the
  // text pins the exact bytes.
  EXPECT_EQ((*result)["structuredContent"].dump(), text);
  // The last page's next is null, and is written.
  fake().route("GET", cards_path, shelf_reply({}, nullptr));
  EXPECT_EQ(answer("list_archived", Json::object()), (Json{{"activities", Json::array()}, {"next", nullptr}}));
  // Reading a shelf changes nothing, so it must not announce anything.
  EXPECT_TRUE(announced().empty());
}

TEST_F(ReviewToolsTest, arguments_of_another_shape_are_refused_before_any_request) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* reason;
  };
  // 4294967296 is one more than a u32 holds; 4294967295 is accepted and lowered to 100 in the test
  // above. `importance` belongs to `review` alone, so `list_archived` refuses it as unknown. For a
  // required string, a missing member and a null one give different reasons.
  const Case cases[] = {
      {"review", {{"importance", "urgent"}}, "unknown variant `urgent`, expected one of `high`, `medium`, `low`"},
      {"review", {{"limit", -1}}, "invalid value: integer `-1`, expected u32"},
      {"review", {{"limit", 4294967296}}, "invalid value: integer `4294967296`, expected u32"},
      {"list_archived", {{"importance", "high"}}, "unknown field `importance`, expected `cursor` or `limit`"},
      {"settle_activity", Json::object(), "missing field `activityId`"},
      {"delete_activity", {{"activityId", nullptr}}, "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result.ok()) << c.tool;
    // JSON-RPC's code for invalid params.
    EXPECT_EQ(result.error().code, -32602) << c.tool;
    EXPECT_EQ(result.error().message, std::string("failed to deserialize parameters: ") + c.reason) << c.tool;
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ReviewToolsTest, a_page_keeps_the_leading_cards_within_40000_bytes_and_names_the_first_left_out) {
  struct Case {
    const char* what;
    std::vector<std::size_t> sizes;
    Json server_next;
    std::size_t kept;
    Json next;
  };
  // Only the cards' own bytes count, not the commas or the page around them. In the first row
  // 15000 + 20000 = 35000 fits and 6000 more makes 41000, so the page ends there; the last card
  // would fit but is dropped too, since skipping one would lose it. The first card is kept at any
  // size, or paging could not move on. When a card is left out, its id replaces the server's
  // `next`, even a null one.
  const Case cases[] = {
      {"the first that overflows ends the page", {15000, 20000, 6000, 1000}, "z", 2, "a2"},
      {"a first card too long alone", {50000, 1000}, "z", 1, "a1"},
      {"the only card, too long", {50000}, "z", 1, "z"},
      {"exactly the budget", {20000, 15000, 5000}, "z", 3, "z"},
      {"a byte over the budget", {20000, 15000, 5001}, nullptr, 2, "a2"},
      {"the last page", {1000, 1000}, nullptr, 2, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<Json> cards;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      // The ids follow the position, so the first card left out is "a" plus the number kept, which
      // is what the `next` column names.
      cards.push_back(card_of_bytes("a" + std::to_string(i), c.sizes[i]));
      if (i < c.kept) kept.push_back("a" + std::to_string(i));
    }
    fake().route("GET", cards_path, shelf_reply(cards, c.server_next));
    auto result = ask("review", Json::object());
    ASSERT_TRUE(result.ok()) << c.what;
    const Json& page = (*result)["structuredContent"];
    EXPECT_EQ(ids_of(page), kept) << c.what;
    EXPECT_EQ(page.at("next"), c.next) << c.what;
    // The text item, made of the measured cards, is the same page in compact JSON.
    const std::string text = (*result)["content"][0]["text"];
    EXPECT_EQ(Json::parse(text), page) << c.what;
    EXPECT_EQ(Json::parse(text).dump(), text) << c.what;
  }
}

TEST_F(ReviewToolsTest, a_failed_shelf_answers_its_sentence) {
  // The two replies are used in turn, one for each call below. The second is a 200 whose card
  // lacks its required members, so the status alone does not make it a success.
  fake().route("GET", cards_path, {Reply::refusal(403, "Ask an admin first."), Reply::json(200, R"({"cards":[{}]})")});
  EXPECT_EQ(failure("review", Json::object()), "Ask an admin first.");
  EXPECT_EQ(failure("list_snoozed", Json::object()), "the server answered 200 OK in an unexpected shape");
}

// --- The count ---

TEST_F(ReviewToolsTest, counts_the_three_shelves_at_once_and_adds_each_up) {
  const auto counts = [](int high, int medium, int low) {
    Reply reply = Reply::json(200, Json{{"high", high}, {"medium", medium}, {"low", low}}.dump());
    // A held reply is kept back until its label is released, which lets the test see how many
    // requests are open at once.
    reply.hold = "counts";
    return reply;
  };
  fake().route("GET", "/v1/orgs/o1/review/counts?shelf=waiting", counts(2, 5, 1));
  fake().route("GET", "/v1/orgs/o1/review/counts?shelf=snoozed", counts(1, 2, 0));
  fake().route("GET", "/v1/orgs/o1/review/counts?shelf=archived", counts(4, 0, 0));
  // The call runs on another thread because it cannot finish until the replies are released, and
  // the release comes from this one. The unknown `ignored` argument is accepted here, unlike in
  // `list_archived`.
  auto counting = std::async(std::launch::async, [&] { return answer("count_to_review", {{"ignored", true}}); });
  // All three are under way before any is answered.
  ASSERT_TRUE(fake().wait_for_holding(3, "counts"));
  fake().release("counts");
  // `total` and `byImportance` cover the waiting shelf only: 2 + 5 + 1 = 8. The other shelves are
  // given as sums, 1 + 2 + 0 = 3 snoozed and 4 + 0 + 0 = 4 archived.
  EXPECT_EQ(counting.get(), (Json{{"total", 8},
                                  {"byImportance", {{"high", 2}, {"medium", 5}, {"low", 1}}},
                                  {"snoozed", 3},
                                  {"archived", 4}}));
  EXPECT_TRUE(announced().empty());
}

TEST_F(ReviewToolsTest, one_failed_count_fails_the_whole_without_waiting_for_the_others) {
  Reply never = Reply::json(200, R"({"high":1,"medium":1,"low":1})");
  // This label is not released in the test, so a tool that waited for all three counts before
  // reporting the refusal would hang here.
  never.hold = "never";
  fake().route("GET", "/v1/orgs/o1/review/counts?shelf=waiting", never);
  fake().route("GET", "/v1/orgs/o1/review/counts?shelf=snoozed", Reply::json(200, R"({"high":1,"medium":1,"low":1})"));
  fake().route("GET", "/v1/orgs/o1/review/counts?shelf=archived", Reply::refusal(400, "The server is busy."));
  EXPECT_EQ(failure("count_to_review", Json::object()), "The server is busy.");
}

// --- The moves of one activity ---

TEST_F(ReviewToolsTest, each_move_posts_its_word_with_an_empty_object_and_answers_the_card) {
  struct Case {
    const char* tool;
    const char* word;
  };
  // The word in the path is not always the tool's own: `delete_activity` posts `remove`.
  const Case cases[] = {{"wake_activity", "wake"},           {"settle_activity", "settle"},
                        {"archive_activity", "archive"},     {"unarchive_activity", "unarchive"},
                        {"delete_activity", "remove"}};
  for (const auto& c : cases) {
    fake().forget_requests();
    // The slash in the id has to arrive as %2F; sent bare, it would split the id into two path
    // segments.
    const std::string path = std::string("/v1/orgs/o1/activities/a%2Fb/") + c.word;
    fake().route("POST", path, Reply::json(200, acted("a/b").dump()));
    auto answered = answer(c.tool, {{"activityId", "a/b"}});
    EXPECT_EQ(answered.at("activity").at("id"), "a/b") << c.tool;
    EXPECT_EQ(answered.at("proposal"), nullptr) << c.tool;
    auto requests = fake().requests();
    ASSERT_EQ(targets(requests), std::vector<std::string>{"POST " + path}) << c.tool;
    EXPECT_EQ(requests[0].body, "{}") << c.tool;
  }
  // forget_requests leaves the announcements alone, so the five moves add up to five, one each.
  EXPECT_EQ(announced(), std::vector<std::string>(5, R"(["activities"])"));
}

TEST_F(ReviewToolsTest, a_refused_move_answers_the_servers_sentence_and_announces_nothing) {
  // A 409 is an ordinary refusal for `archive_activity`; compare `settle_activity` in the next
  // test, which looks the card up instead.
  fake().route("POST", "/v1/orgs/o1/activities/a1/archive", Reply::refusal(409, "Archived already."));
  fake().route("POST", "/v1/orgs/o1/activities/a1/wake", Reply::refusal(400, "It is not snoozed."));
  fake().route("POST", "/v1/orgs/o1/activities/a1/snooze", Reply::refusal(400, "It is settled."));
  EXPECT_EQ(failure("archive_activity", {{"activityId", "a1"}}), "Archived already.");
  EXPECT_EQ(failure("wake_activity", {{"activityId", "a1"}}), "It is not snoozed.");
  EXPECT_EQ(failure("snooze_activity", {{"activityId", "a1"}}), "It is settled.");
  EXPECT_TRUE(announced().empty());
}

TEST_F(ReviewToolsTest, settling_on_a_conflict_answers_the_current_card) {
  fake().route("POST", "/v1/orgs/o1/activities/a1/settle", Reply::refusal(409, "Settled already."));
  // The look-up's replies are used in turn: the first settle finds the card, the second finds
  // none. The settle route has one reply, and it answers both calls.
  fake().route("POST", look_up_path,
               {Reply::json(200, Json{{"cards", {card("a1")}}}.dump()), Reply::json(200, R"({"cards":[]})")});
  auto answered = answer("settle_activity", {{"activityId", "a1"}});
  EXPECT_EQ(answered.at("activity").at("id"), "a1");
  EXPECT_EQ(targets(fake().requests()),
            (std::vector<std::string>{"POST /v1/orgs/o1/activities/a1/settle", std::string("POST ") + look_up_path}));
  EXPECT_EQ(fake().requests()[1].body, R"({"ids":["a1"]})");
  // A conflict that ends in a card is announced just like a move that went through.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["activities"])"});
  // No card to answer with: the activity is gone.
  EXPECT_EQ(failure("settle_activity", {{"activityId", "a1"}}), "no activity with id a1");
  // Still the one from the first call: the settle that found no card added none.
  EXPECT_EQ(announced().size(), 1u);
}

TEST_F(ReviewToolsTest, a_snooze_lasts_until_the_next_local_midnight_or_the_hour_after_it_when_it_does_not_exist) {
  struct Case {
    const char* zone;
    // Only labels a failure; the tool gets its time from `now_ms`.
    const char* local_now;
    std::int64_t now_ms;
    std::int64_t until;
  };
  // Times are milliseconds since 1970 in UTC. In the first row the two differ by 1800000, half an
  // hour: 23:30 to the moment midnight would have been, which the local clock shows as 01:00. The
  // second starts at 09:15 and ends at the same instant, 14 hours 45 minutes later. In Paris the
  // change comes two hours after midnight and must not shift the result.
  const Case cases[] = {
      // The clocks go from 23:59:59 on to 01:00 that night: tomorrow starts at 01:00.
      {"America/Santiago", "2024-09-07 23:30", 1725766200000, 1725768000000},
      {"America/Santiago", "2024-09-07 09:15", 1725714900000, 1725768000000},
      // Half an hour before an ordinary midnight, the night the clocks go forward at 02:00.
      {"Europe/Paris", "2024-03-30 23:30", 1711837800000, 1711839600000},
  };
  fake().route("POST", "/v1/orgs/o1/activities/a1/snooze", Reply::json(200, acted("a1").dump()));
  for (const auto& c : cases) {
    fake().forget_requests();
    state::snooze_clock().zone = date::locate_zone(c.zone);
    // The time is captured by value because the clock keeps this function until TearDown, after
    // `cases` is gone.
    state::snooze_clock().now_ms = [now = c.now_ms] { return now; };
    auto answered = answer("snooze_activity", {{"activityId", "a1"}});
    EXPECT_EQ(answered.at("activity").at("id"), "a1") << c.zone;
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u) << c.zone << " " << c.local_now;
    EXPECT_EQ(requests[0].body, (Json{{"until", c.until}}.dump())) << c.zone << " " << c.local_now;
  }
  EXPECT_EQ(announced().size(), 3u);
}

TEST_F(ReviewToolsTest, without_a_tomorrow_a_snooze_sends_nothing) {
  // Noon of the calendar's last countable day, 32766-12-31.
  state::snooze_clock().zone = date::locate_zone("UTC");
  // 971859384000000 ms divided by 86400000 ms a day is 11248372.5 days since 1970, the half being
  // noon. The failure has to come before the request, so the fake must see none.
  state::snooze_clock().now_ms = [] { return std::int64_t{971859384000000}; };
  EXPECT_EQ(failure("snooze_activity", {{"activityId", "a1"}}), "no tomorrow to snooze until");
  EXPECT_TRUE(fake().requests().empty());
}

class SignedOutReviewToolsTest : public ::testing::Test, protected testing::ToolHarness {
 protected:
  SignedOutReviewToolsTest() : ToolHarness(&main_tool_router) {}
  // Starts without an account, so each tool has to stop before it builds a request.
  void SetUp() override { start(std::nullopt); }
};

TEST_F(SignedOutReviewToolsTest, every_tool_answers_so_and_sends_nothing) {
  for (const char* tool : {"review", "list_snoozed", "list_archived", "count_to_review"})
    EXPECT_EQ(failure(tool, Json::object()), "You're signed out. Sign in again.") << tool;
  // These get a valid `activityId`, so that the sentence comes from being signed out and not from
  // a refused argument.
  for (const char* tool : {"snooze_activity", "wake_activity", "settle_activity", "archive_activity",
                           "unarchive_activity", "delete_activity"})
    EXPECT_EQ(failure(tool, {{"activityId", "a1"}}), "You're signed out. Sign in again.") << tool;
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
