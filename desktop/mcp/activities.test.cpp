// The activity feed tools and the media tool, as the main catalogue registers them, called as the
// MCP server calls them against the fake API server, which also serves the posts' pictures (the
// fetch seam lets the assistant's fetches reach its address, and no other on this computer).

#include "mcp/activities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "core/json/codec.hpp"
#include "integrations/post_pictures.hpp"
#include "knowledge/fetch.hpp"
#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Has to name the org of the session that ActivityTools::SetUp starts (`o1`), since the requests
// the tools send are expected under that org's path.
const std::string org = "/v1/orgs/o1";

// A test passes just the part it is about. The default `media` has an empty image list and no
// `card` key at all.
Json activity(const std::string& id, const std::string& text = "", Json media = {{"images", Json::array()}}) {
  return {{"id", id},       {"leadId", "l1"}, {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"}, {"url", "https://www.linkedin.com/feed/update/" + id},
          {"text", text},   {"media", std::move(media)}, {"tags", Json::array()}, {"createdAt", 1}};
}

// An activity whose compact JSON, as the tools write it, is exactly `bytes` long.
Json activity_of_bytes(const std::string& id, std::size_t bytes) {
  // Measures the record after a trip through the typed Activity, not the fixture's own dump, since
  // that is the form the tools write. Each 'x' then adds one byte, as it needs no escape: were the
  // bare record 200 bytes, asking for 1000 would add 800. `bytes` must not be below the bare size,
  // or the unsigned subtraction wraps round to a huge length.
  const auto bare =
      core::json::write_text(core::json::read<core::activities::Activity>(activity(id)).value()).size();
  return activity(id, std::string(bytes - bare, 'x'));
}

// `next` is the cursor of the following page, or null when the feed ends with this one.
Reply feed_reply(const std::vector<Json>& activities, Json next) {
  return Reply::json(200, Json{{"activities", activities}, {"next", std::move(next)}}.dump());
}

// Signed in to org o1, with the whole main catalogue to call. The fake server records the
// requests, and reading them through targets() also empties the record, so each case sees just its
// own.
class ActivityTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ActivityTools() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
  // The seam is kept outside the fixture object, so one set by ActivityMedia, which inherits this
  // TearDown, would carry over into later tests if it were not cleared.
  void TearDown() override { knowledge::testing::set_fetch_seam(std::nullopt); }

  std::vector<std::string> targets() { return fake().take_targets(); }
};

// Each row is one call and the exact request it must become. The fake finds its route by the path
// alone, so a single `/feed` route serves every row and the query is checked through targets().
TEST_F(ActivityTools, get_activity_and_count_activity_ask_the_feed_for_what_the_call_names) {
  fake().route("GET", org + "/feed", feed_reply({}, nullptr));
  struct Case {
    Json arguments;
    std::string target;
  };
  // A limit out of range is clamped, not refused: 0 becomes 1, 500 becomes 100, and none gives 50.
  // Null arguments and an empty `leadIds` stay out of the query, yet an empty `cursor` is still
  // sent, as `from=`. The last row shows that the query keeps its own order whatever the
  // arguments' order, and that ids are joined before they are encoded: `l 1` and `l2` become
  // `l%201%2Cl2`.
  const std::vector<Case> pages{
      {Json::object(), "/feed?limit=50"},
      {{{"limit", 0}}, "/feed?limit=1"},
      {{{"limit", 500}}, "/feed?limit=100"},
      {{{"leadIds", Json::array()}, {"kind", nullptr}, {"cursor", nullptr}}, "/feed?limit=50"},
      {{{"cursor", ""}}, "/feed?from=&limit=50"},
      {{{"kind", "reaction"}, {"leadIds", {"l 1", "l2"}}, {"importance", "high"}, {"cursor", "a/9"}, {"limit", 7}},
       "/feed?kind=reaction&leads=l%201%2Cl2&importance=high&from=a%2F9&limit=7"},
  };
  for (const auto& c : pages) {
    SCOPED_TRACE(c.arguments.dump());
    EXPECT_EQ(answer("get_activity", c.arguments).dump(), R"({"activities":[],"next":null})");
    EXPECT_EQ(targets(), std::vector<std::string>{"GET " + org + c.target});
  }

  // 9000000000 does not fit in 32 bits, so a count narrowed on its way through would show.
  const Json counts = {{"high", 3}, {"medium", 9000000000}, {"low", 0}};
  fake().route("GET", org + "/feed/counts", Reply::json(200, counts.dump()));
  // Counting sends no limit, and with nothing to filter by there is no question mark either.
  const std::vector<Case> counted{
      {Json::object(), "/feed/counts"},
      {{{"leadIds", Json::array()}}, "/feed/counts"},
      {{{"kind", "post"}, {"leadIds", {"a", "b c"}}}, "/feed/counts?kind=post&leads=a%2Cb%20c"},
  };
  for (const auto& c : counted) {
    SCOPED_TRACE(c.arguments.dump());
    EXPECT_EQ(answer("count_activity", c.arguments), counts);
    EXPECT_EQ(targets(), std::vector<std::string>{"GET " + org + c.target});
  }

  // Wrong types and unknown values are refused as invalid parameters (-32602 in JSON-RPC), unlike
  // a limit of 500, which is clamped. 4294967296 is one more than 32 unsigned bits hold, `High`
  // fails on its case, and `from` is the API's name for what the tool calls `cursor`.
  for (const Json& wrong : {Json{{"kind", "video"}}, Json{{"limit", -1}}, Json{{"limit", 1.5}},
                            Json{{"limit", 4294967296}}, Json{{"leadIds", "l1"}}, Json{{"importance", "High"}},
                            Json{{"from", "a1"}}}) {
    SCOPED_TRACE(wrong.dump());
    auto refused = ask("get_activity", wrong);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, -32602);
  }
  // `importance` filters get_activity but is no argument of count_activity. The empty targets()
  // below covers the refusals of the loop as well: none of them reached the API.
  auto refused = ask("count_activity", {{"importance", "high"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, -32602);
  EXPECT_TRUE(targets().empty());
}

// The budget counts the activities' own bytes, not the commas and the wrapper: forty of 1000 bytes
// come to exactly 40,000 and all stay. The first activity is kept whatever its size, or one of
// 45,000 bytes would give an empty page whose `next` led back to itself. A page that is cut gets a
// new `next`; otherwise the feed's own stands.
TEST_F(ActivityTools, get_activity_cuts_a_page_to_forty_thousand_bytes_and_points_next_at_the_first_left_out) {
  std::vector<Json> fifty;
  for (int i = 1; i <= 50; ++i) fifty.push_back(activity_of_bytes("a" + std::to_string(i), 1000));
  struct Case {
    std::string name;
    std::vector<Json> activities;
    Json next;
    std::size_t kept;
    Json answered_next;
  };
  const std::vector<Case> cases{
      {"fifty of a thousand bytes", fifty, "a51", 40, "a41"},
      {"a first one over the budget", {activity_of_bytes("big", 45000), activity("small")}, nullptr, 1, "small"},
      {"one over the budget alone", {activity_of_bytes("big", 45000)}, "later", 1, "later"},
      {"all within", {activity("a1"), activity("a2")}, "a3", 2, "a3"},
      {"an empty page", {}, nullptr, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake().route("GET", org + "/feed", feed_reply(c.activities, c.next));
    // The highest limit there is, so that the bytes cut the page and not the count.
    auto result = ask("get_activity", {{"limit", 100}});
    ASSERT_TRUE(result);
    const Json& page = (*result)["structuredContent"];
    ASSERT_EQ(page["activities"].size(), c.kept);
    for (std::size_t i = 0; i < c.kept; ++i) EXPECT_EQ(page["activities"][i]["id"], c.activities[i]["id"]);
    EXPECT_EQ(page["next"], c.answered_next);
    // The text item is the same page, written compactly.
    EXPECT_EQ((*result)["content"][0]["text"], page.dump());
  }
}

TEST_F(ActivityTools, get_activity_item_passes_the_raw_item_through_or_says_there_is_none) {
  // Nested objects, a fraction and a null are what a typed record could drop or alter, so equality
  // shows that the item went through untouched.
  const Json raw = {{"type", "post"}, {"stats", {{"likes", 3}, {"ratio", 0.5}}}, {"author", {{"headline", nullptr}}},
                    {"images", {"https://media.test/1"}}};
  // The id is one segment of the path, so its slash and space have to be encoded: `a/1 x` is asked
  // for as `a%2F1%20x`.
  fake().route("GET", org + "/activities/a%2F1%20x/raw", Reply::json(200, raw.dump()));
  EXPECT_EQ(answer("get_activity_item", {{"activityId", "a/1 x"}}), (Json{{"item", raw}}));
  // A 404 is reworded to name the id that was asked for; the 400 below keeps the API's own
  // sentence.
  fake().route("GET", org + "/activities/gone/raw", Reply::refusal(404, "No such activity."));
  EXPECT_EQ(failure("get_activity_item", {{"activityId", "gone"}}), "no activity with id gone");
  fake().route("GET", org + "/activities/down/raw", Reply::refusal(400, "Bad id."));
  EXPECT_EQ(failure("get_activity_item", {{"activityId", "down"}}), "Bad id.");
  EXPECT_TRUE(announced().empty());
}

// Adds pictures that the fake server itself serves. The override must still call
// ActivityTools::SetUp, which starts the session, and the seam it sets is cleared by the inherited
// TearDown.
class ActivityMedia : public ActivityTools {
 protected:
  void SetUp() override {
    ActivityTools::SetUp();
    knowledge::testing::set_fetch_seam(knowledge::testing::FetchSeam{{}, "127.0.0.1:" + std::to_string(fake().port())});
  }
  std::string picture(const std::string& path) { return fake().origin() + "/pictures/" + path; }
  // Takes the content type as raw text, so a test can vary its case and parameters.
  static Reply typed(std::string type, std::string body) {
    Reply r{200, std::move(body)};
    r.headers = {{"content-type", std::move(type)}};
    return r;
  }
  static Json image(const std::string& url, Json width = nullptr, Json height = nullptr) {
    return {{"kind", "photo"}, {"url", url}, {"width", std::move(width)}, {"height", std::move(height)}};
  }
  // The media line and the pictures' types and bytes of a call that succeeded.
  struct Shown {
    Json line;
    std::vector<std::pair<std::string, std::string>> pictures;
  };
  // ASSERT_* needs a function that returns void, so a failed call is recorded with EXPECT_TRUE and
  // left by the early return before the result is read. The answer's first item is the media line
  // as JSON text, and the items after it are the pictures. Data that does not decode becomes `not
  // base64`, which then fails the caller's comparison.
  Shown shown(const std::string& id) {
    auto result = ask("view_activity_media", {{"activityId", id}});
    EXPECT_TRUE(result);
    if (!result) return {};
    EXPECT_EQ((*result)["isError"], false);
    EXPECT_FALSE(result->contains("structuredContent"));
    const Json& content = (*result)["content"];
    Shown out{Json::parse(content[0]["text"].get<std::string>()), {}};
    EXPECT_EQ(content[0]["type"], "text");
    for (std::size_t i = 1; i < content.size(); ++i) {
      EXPECT_EQ(content[i]["type"], "image");
      out.pictures.emplace_back(content[i]["mimeType"],
                                core::base64::decode(content[i]["data"].get<std::string>()).value_or("not base64"));
    }
    return out;
  }
};

TEST_F(ActivityMedia, attaches_the_pictures_that_can_be_had_and_lists_every_one) {
  const std::string exact(images::largest_picture, 'p');
  // A body of exactly the largest size is taken; `over` below has one byte more and is not. The
  // type is read without its case or parameters, so `IMAGE/PNG ; x=1` is answered as `image/png`.
  fake().route("GET", "/pictures/exact", typed("IMAGE/PNG ; x=1", exact));
  fake().route("GET", "/pictures/expired", Reply::refusal(404, "gone"));
  fake().route("GET", "/pictures/drawing", typed("image/svg+xml", "<svg/>"));
  fake().route("GET", "/pictures/over", typed("image/jpeg", exact + "p"));
  Reply hop{302, ""};
  hop.headers = {{"location", "http://127.0.0.2:" + std::to_string(fake().port()) + "/pictures/exact"}};
  fake().route("GET", "/pictures/hop", hop);
  fake().route("GET", "/pictures/cover", typed("image/webp", "webp"));
  fake().route("GET", "/pictures/card", typed("image/gif", "gif"));

  // Two of these six can be attached, `exact` and `cover`, and the card's picture makes `attached`
  // 3. The other four each fail in their own way: a 404, a type that is not taken, a body over the
  // size, a redirect. None of them fails the call or stops the ones after it, and all six stay in
  // the answered list.
  const Json images = {image(picture("exact"), 1200, 627), image(picture("expired")), image(picture("drawing")),
                       image(picture("over")), image(picture("hop")), image(picture("cover"))};
  const Json card = {{"kind", "article"}, {"title", "Why we hire slowly"}, {"subtitle", nullptr},
                     {"url", "https://example.com/hire"}, {"image", picture("card")}};
  fake().route("GET", org + "/activities/a%2F1",
               Reply::json(200, activity("a/1", "", {{"images", images}, {"card", card}}).dump()));

  const auto got = shown("a/1");
  EXPECT_EQ(got.line, (Json{{"attached", 3}, {"images", images}, {"card", card}}));
  EXPECT_EQ(got.pictures, (std::vector<std::pair<std::string, std::string>>{
                              {"image/png", exact}, {"image/webp", "webp"}, {"image/gif", "gif"}}));
  // One after another, in order, the card's picture last; the redirect off the passed address is not followed.
  std::vector<std::string> asked;
  // The record also holds the request for the activity itself, so the prefix picks out the
  // pictures; substr(4) drops `GET `.
  for (const auto& target : targets())
    if (target.starts_with("GET /pictures/")) asked.push_back(target.substr(4));
  EXPECT_EQ(asked, (std::vector<std::string>{"/pictures/exact", "/pictures/expired", "/pictures/drawing",
                                             "/pictures/over", "/pictures/hop", "/pictures/cover", "/pictures/card"}));
}

TEST_F(ActivityMedia, fetches_at_most_ten_and_the_card_only_within_them) {
  fake().route("GET", "/pictures/card", typed("image/gif", "gif"));
  const Json card = {{"kind", "job"}, {"title", "Staff Engineer"}, {"subtitle", "Veskand"}, {"url", nullptr},
                     {"image", picture("card")}};
  struct Case {
    std::string name;
    std::size_t pictures;
    Json card;
    std::size_t attached;
    bool card_fetched;
  };
  // The images and the card share the ten fetches, images first. Three images leave room for the
  // card, 4 in all; twelve use up the ten, so the card's picture is never asked for.
  const std::vector<Case> cases{
      {"text alone", 0, nullptr, 0, false},
      {"three and a card", 3, card, 4, true},
      {"a card without a picture", 1, Json{{"kind", "document"}, {"title", "Q3.pdf"}, {"subtitle", nullptr},
                                          {"url", nullptr}, {"image", nullptr}}, 1, false},
      {"twelve and a card", 12, card, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json images = Json::array();
    for (std::size_t i = 1; i <= c.pictures; ++i) {
      const std::string name = "p" + std::to_string(i);
      fake().route("GET", "/pictures/" + name, typed("image/jpeg", name));
      images.push_back(image(picture(name)));
    }
    Json media = {{"images", images}};
    if (!c.card.is_null()) media["card"] = c.card;
    fake().route("GET", org + "/activities/a1", Reply::json(200, activity("a1", "", media).dump()));
    const auto got = shown("a1");
    // The line lists all twelve images even when ten are attached, and an activity without a card
    // answers `card` as null instead of leaving it out.
    EXPECT_EQ(got.line, (Json{{"attached", c.attached}, {"images", images}, {"card", c.card}}));
    EXPECT_EQ(got.pictures.size(), c.attached);
    std::size_t fetched = 0;
    bool card_fetched = false;
    for (const auto& target : targets()) {
      if (target == "GET /pictures/card") card_fetched = true;
      else if (target.starts_with("GET /pictures/")) ++fetched;
    }
    // Every picture is served here, so the images fetched, plus one for a fetched card, add up to
    // `attached`.
    EXPECT_EQ(fetched, std::min<std::size_t>(c.pictures, 10));
    EXPECT_EQ(card_fetched, c.card_fetched);
  }
}

// The id is encoded for the path but named in the message as the caller gave it. The single target
// shows that the lookup was the only request.
TEST_F(ActivityMedia, an_unknown_activity_is_named_and_nothing_is_fetched) {
  fake().route("GET", org + "/activities/a%201", Reply::refusal(404, "No such activity."));
  EXPECT_EQ(failure("view_activity_media", {{"activityId", "a 1"}}), "no activity with id a 1");
  EXPECT_EQ(targets(), std::vector<std::string>{"GET " + org + "/activities/a%201"});
}

// Signed out, each tool answers the session's sentence before any request; a tag's own checks come
// before the session.
class SignedOutActivityTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  SignedOutActivityTools() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(std::nullopt); }
};

TEST_F(SignedOutActivityTools, answer_the_sessions_sentence_and_send_nothing) {
  const std::string signed_out = "You're signed out. Sign in again.";
  struct Case {
    const char* tool;
    Json arguments;
    std::string said;
  };
  // The first two rows break a tag's rule while signed out as well, so their answer shows which
  // check runs first. The third calls add_tag again with good values and gets as far as the
  // session.
  const std::vector<Case> cases{
      {"add_tag", {{"name", "  "}, {"description", "Jobs."}}, "a tag needs a name"},
      {"update_tag", {{"tagId", "t1"}, {"name", "Jobs"}, {"description", ""}},
       "a tag needs a description: what an activity must be about to get it"},
      {"add_tag", {{"name", "Jobs"}, {"description", "Jobs."}}, signed_out},
      {"list_tags", Json::object(), signed_out},
      {"set_activity_tags", {{"activityId", "a1"}, {"tags", Json::array()}}, signed_out},
      {"set_activity_importance", {{"activityId", "a1"}, {"importance", "high"}}, signed_out},
      {"get_importance_levels", Json::object(), signed_out},
      {"get_activity", Json::object(), signed_out},
      {"get_activity_item", {{"activityId", "a1"}}, signed_out},
      {"view_activity_media", {{"activityId", "a1"}}, signed_out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(failure(c.tool, c.arguments), c.said);
  }
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
