/*
 * Tests the `research_profile` tool from its arguments to its answer, with two fakes in place of
 * the network: one for Quorvel's own server, which gives out the Apify token and takes the record
 * of a research, and one for Apify. A typical test tells the Apify fake how the actors' runs go,
 * then calls the tool through answer() or failure(). It then looks at the answer, at the requests
 * Apify got, and at what was recorded or announced. Costs are compared with a small tolerance, as
 * they are sums of floating-point numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/research.hpp"
#include "core/times.hpp"
#include "mcp/main_router.hpp"
#include "mcp/router.hpp"
#include "state/research.hpp"
#include "state/shared.hpp"
#include "support/fake_api.hpp"
#include "support/fake_apify.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeApify;
using testing::Reply;

constexpr const char* details_actor = "harvestapi/linkedin-profile-scraper";
constexpr const char* posts_actor = "harvestapi/linkedin-profile-posts";
constexpr const char* comments_actor = "harvestapi/linkedin-profile-comments";
// The form in which the tool sends and records the profile, whether it was asked for as
// `linkedin.com/in/ada` or with a slash at the end.
constexpr const char* ada = "https://www.linkedin.com/in/ada";
// 24 × 60 × 60 × 1000 milliseconds.
constexpr std::int64_t day_ms = 86'400'000;

// Built once, on first use, with this one tool out of the main router. It is a function because
// ToolHarness is given its address.
const Router& research_router() {
  static const Router router = testing::tools_named(main_tool_router(), {"research_profile"});
  return router;
}

// The wall clock, since the tool measures its windows back from the real time and the items have
// to fall inside or outside them.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A post as the actor returns it, with its time nested under `postedAt`; a comment has it in a
// flat `createdAtTimestamp`.
Json post_item(int n, std::int64_t at) {
  return {{"id", "p" + std::to_string(n)},
          {"linkedinUrl", "https://www.linkedin.com/posts/ada_" + std::to_string(n)},
          {"content", "post " + std::to_string(n)},
          {"postedAt", {{"timestamp", at}}}};
}

// Carries the post it was made on and that post's author, which the answer gives back as `on`.
Json comment_item(int n, std::int64_t at, std::string text = "agreed") {
  return {{"id", "c" + std::to_string(n)},
          {"linkedinUrl", "https://www.linkedin.com/feed/c" + std::to_string(n)},
          {"commentary", std::move(text)},
          {"createdAtTimestamp", at},
          {"post",
           {{"linkedinUrl", "https://www.linkedin.com/posts/bo_" + std::to_string(n)},
            {"content", "Bo's post"},
            {"author", {{"name", "Bo"}, {"linkedinUrl", "https://www.linkedin.com/in/bo"}}}}}};
}

class ResearchTool : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ResearchTool() : ToolHarness(&research_router) {}
  void SetUp() override {
    // Done here and not in the constructor's call of its base: ToolHarness is built before the
    // `apify` member, whose address the state needs.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) { parts.apify_base = apify.base(); });
    // The replies for a call that goes well; a test sets a route again to change one.
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"apify-secret"})"));
    fake().route("POST", "/v1/orgs/o1/researches", Reply::json(201, "{}"));
  }

  // The actor's latest start as Apify received it: its input and its query.
  std::pair<Json, std::string> start_of(const std::string& actor) {
    // Apify writes an actor's id in a path with `~` for the slash:
    // `harvestapi/linkedin-profile-posts` becomes `harvestapi~linkedin-profile-posts`.
    std::string path = actor;
    std::replace(path.begin(), path.end(), '/', '~');
    std::pair<Json, std::string> last;
    for (const auto& request : apify.requests())
      if (request.method == "POST" && request.path.find("/acts/" + path + "/runs") != std::string::npos)
        last = {Json::parse(request.body), request.query};
    // An empty query means that no start was found, as a start carries its limits there.
    if (last.second.empty()) ADD_FAILURE() << "no run of " << actor;
    return last;
  }
  // The bodies of the researches recorded with Quorvel's server, in the order the fake lists its
  // requests.
  std::vector<Json> recorded() {
    std::vector<Json> out;
    for (const auto& request : fake().requests())
      if (request.method == "POST" && request.target == "/v1/orgs/o1/researches") out.push_back(Json::parse(request.body));
    return out;
  }

  FakeApify apify;
};

TEST_F(ResearchTool, publishes_its_schemas) {
  // Keyed by tool name, so the golden file shows which tool a changed schema belongs to.
  Json all = Json::object();
  for (const auto& route : research_router().routes())
    all[route.tool.name] = {{"input", *route.tool.input_schema}, {"output", *route.tool.output_schema}};
  testing::expect_golden("desktop/golden/mcp.research_schemas.json", all.dump(2) + "\n");
}

TEST_F(ResearchTool, refuses_before_any_run_and_records_nothing) {
  struct Case {
    const char* name;
    Json arguments;
    // None: the look-up answers with a good token.
    std::optional<Reply> token;
    const char* sentence;
  };
  // A missing token (404) gets a sentence on what to do, while a 500 passes the server's words on.
  // A count of 0 is the same as none, so with the details off nothing is left to fetch.
  for (const auto& c : {
           Case{"no token", {{"profile", "linkedin.com/in/ada"}}, Reply::refusal(404, "no secret"),
                "add your Apify API token in Settings first"},
           Case{"the token look-up failing", {{"profile", "linkedin.com/in/ada"}}, Reply::refusal(500, "vault down"), "vault down"},
           Case{"not a profile", {{"profile", "https://example.com/ada"}}, std::nullopt,
                "not a LinkedIn profile: https://example.com/ada"},
           Case{"nothing asked", {{"profile", "linkedin.com/in/ada"}, {"details", false}}, std::nullopt,
                "ask for the profile's details, its posts or its comments"},
           Case{"counts of nought", {{"profile", "linkedin.com/in/ada"}, {"details", false}, {"posts", 0}, {"comments", 0}},
                std::nullopt, "ask for the profile's details, its posts or its comments"},
       }) {
    // Set again in each round, so the refusal of one case does not carry over to the next.
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token",
                 c.token.value_or(Reply::json(200, R"({"token":"apify-secret"})")));
    EXPECT_EQ(failure("research_profile", c.arguments), c.sentence) << c.name;
  }
  // Checked once after all five cases, since none of them may have reached Apify.
  EXPECT_TRUE(apify.requests().empty());
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(ResearchTool, caps_the_counts_at_fifty_and_sends_each_window) {
  const std::int64_t now = now_ms();
  // One post is an hour old and one 40 days. The fake returns both, so the tool itself has to drop
  // the old one: a window of 30 days or less keeps 1, `any` keeps 2.
  Json posts = Json::array({post_item(1, now - 3600'000), post_item(2, now - 40 * day_ms)});
  apify.actor(posts_actor, {.start_status = "SUCCEEDED", .items = posts});
  apify.actor(comments_actor, {.start_status = "SUCCEEDED"});
  struct Case {
    Json within;
    // How far back the posts run is asked to look; none for `any`, which sends no limit date.
    std::optional<std::int64_t> window;
    Json posted_limit;
    std::size_t posts_kept;
  };
  // Null leaves `within` out of the arguments, which must act as `month`. The comments run takes a
  // word for its window, where `day` becomes `24h`, while the posts run takes a date.
  for (const auto& c : {Case{nullptr, 30 * day_ms, "month", 1}, Case{"day", day_ms, "24h", 1},
                        Case{"week", 7 * day_ms, "week", 1}, Case{"month", 30 * day_ms, "month", 1},
                        Case{"any", std::nullopt, nullptr, 2}}) {
    Json arguments = {{"profile", "linkedin.com/in/ada/"}, {"details", false}, {"posts", 80}, {"comments", 51}};
    if (!c.within.is_null()) arguments["within"] = c.within;
    auto answer = this->answer("research_profile", arguments);
    EXPECT_EQ(answer["posts"].size(), c.posts_kept) << c.within;

    auto [post_input, post_query] = start_of(posts_actor);
    EXPECT_EQ(post_input["targetUrls"], Json::array({ada}));
    EXPECT_EQ(post_input["maxPosts"], 50);
    // The cap goes out twice, in the actor's input and in the query: 80 asked becomes 50 in both.
    EXPECT_NE(post_query.find("maxItems=50"), std::string::npos) << post_query;
    EXPECT_NE(post_query.find("timeout=180"), std::string::npos) << post_query;
    EXPECT_EQ(post_query.find("maxTotalChargeUsd"), std::string::npos) << post_query;
    EXPECT_EQ(post_input.contains("postedLimitDate"), c.window.has_value()) << c.within;
    if (c.window) {
      const auto sent = core::iso_to_ms(post_input["postedLimitDate"].get<std::string>());
      ASSERT_TRUE(sent);
      // The tool reads the clock later than `now` was taken, so a minute of difference is allowed.
      EXPECT_LE(std::abs(*sent - (now - *c.window)), 60'000) << post_input["postedLimitDate"];
      EXPECT_EQ(post_input["postedLimitDate"].get<std::string>().size(), 24u);  // 2026-01-01T00:00:00.000Z
    }
    auto [comment_input, comment_query] = start_of(comments_actor);
    EXPECT_EQ(comment_input["profiles"], Json::array({ada}));
    EXPECT_EQ(comment_input["maxItems"], 50);
    EXPECT_NE(comment_query.find("maxItems=50"), std::string::npos);
    EXPECT_EQ(comment_input.contains("postedLimit"), !c.posted_limit.is_null());
    if (!c.posted_limit.is_null()) {
      EXPECT_EQ(comment_input["postedLimit"], c.posted_limit);
    }
  }
  // The details were turned off, so that actor was not started.
  EXPECT_EQ(apify.count("POST", "/v2/acts/harvestapi~linkedin-profile-scraper"), 0u);
  auto kept = recorded();
  ASSERT_EQ(kept.size(), 5u);
  const double cost = kept[0]["costUsd"].get<double>();
  EXPECT_NEAR(cost, 0.00405, 1e-9);  // two posts; the comments run returned nothing at no cost
  // Checked above with a tolerance, then blanked so that the rest can be compared as exact text.
  kept[0]["costUsd"] = nullptr;
  // The record has the capped counts, 50 and not 80 or 51. `returned` is 2 although the answer
  // kept one post: the one dropped for its age still counts, in the cost as well.
  EXPECT_EQ(kept[0].dump(),
            R"({"profileUrl":"https://www.linkedin.com/in/ada","details":false,"posts":50,"comments":50,"returned":2,)"
            R"("costUsd":null})");
}

TEST_F(ResearchTool, runs_the_three_parts_at_once) {
  for (const char* actor : {details_actor, posts_actor, comments_actor}) apify.actor(actor, {});
  // The answer comes only when the runs have ended, so it is awaited on another thread while this
  // one watches and releases them.
  auto pending = std::async(std::launch::async, [this] {
    return answer("research_profile", {{"profile", "linkedin.com/in/ada"}, {"posts", 5}, {"comments", 5}});
  });
  // Nothing has been released yet, so three open polls mean three runs under way together. Run one
  // after another, the second would not start before the first was released, and this wait would
  // fail.
  ASSERT_TRUE(apify.wait_for_open_polls(3));
  EXPECT_EQ(apify.started().size(), 3u);
  while (apify.release_next()) {
  }
  auto found = pending.get();
  EXPECT_EQ(found["failed"], Json::array());
  EXPECT_EQ(recorded().size(), 1u);
  // The token from Quorvel's server goes with each request, the polls included.
  for (const auto& request : apify.requests()) EXPECT_EQ(request.authorization, "Bearer apify-secret") << request.path;
}

// The three parts fail in three ways: a refused token, a run that ends badly and an account
// without credit. One failure does not stop the others, and the call still gives an answer.
TEST_F(ResearchTool, lists_every_failed_part_and_still_records_the_research) {
  apify.actor(details_actor, {.start = Reply::json(401, R"({"error":{"type":"token-not-valid"}})")});
  apify.actor(posts_actor, {.start_status = "FAILED"});
  apify.actor(comments_actor, {.start = Reply::json(402, R"({"error":{"type":"not-enough-usage"}})")});
  auto found = answer("research_profile", {{"profile", "linkedin.com/in/ada"}, {"posts", 3}, {"comments", 2}, {"within", "week"}});
  // The failures are listed as details, posts, comments. With no run to price, `costUsd` is null
  // and not 0.
  EXPECT_EQ(found.dump(),
            R"({"profileUrl":"https://www.linkedin.com/in/ada","details":null,"posts":[],"comments":[],"failed":[)"
            R"j("details: Apify rejected the API token (401)","posts: the actor run ended as FAILED",)j"
            R"j("comments: the Apify account is out of credit (402)"],"returned":0,"costUsd":null})j");
  ASSERT_EQ(recorded().size(), 1u);
  // The record says what was asked for, not what was found: `details` is true though that part
  // failed.
  EXPECT_EQ(recorded()[0].dump(),
            R"({"profileUrl":"https://www.linkedin.com/in/ada","details":true,"posts":3,"comments":2,"returned":0,)"
            R"("costUsd":null})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["leads"])"});
}

TEST_F(ResearchTool, joins_the_parts_prices_them_and_cuts_long_texts) {
  const std::int64_t now = now_ms();
  // The ids and the picture are to be dropped, inside `experience` as well, and the spaces around
  // the headline trimmed.
  Json details = {{"id", "x"},
                  {"linkedinId", "ada"},
                  {"headline", "  Engineer "},
                  {"profilePicture", {{"url", "p.jpg"}}},
                  {"experience", Json::array({{{"companyId", "9"}, {"title", "CTO"}}})}};
  Json posts = Json::array();
  Json comments = Json::array();
  for (int i = 1; i <= 10; ++i) posts.push_back(post_item(i, now - i * 1000));
  // The first text is one letter over the limit: 3001 letters become 3000 and an ellipsis.
  for (int i = 1; i <= 10; ++i) comments.push_back(comment_item(i, now - i * 1000, i == 1 ? std::string(3001, 'w') : "ok"));
  // No charge is reported for these runs, so the cost in the answer is the tool's own estimate.
  apify.actor(details_actor, {.start_status = "SUCCEEDED", .usage_usd = std::nullopt, .items = Json::array({details})});
  apify.actor(posts_actor, {.start_status = "SUCCEEDED", .usage_usd = std::nullopt, .items = posts});
  apify.actor(comments_actor, {.start_status = "SUCCEEDED", .usage_usd = std::nullopt, .items = comments});
  auto found = answer("research_profile", {{"profile", "linkedin.com/in/ada"}, {"posts", 10}, {"comments", 10}});

  // The fake keeps its items' keys sorted.
  EXPECT_EQ(found["details"].dump(), R"({"experience":[{"title":"CTO"}],"headline":"Engineer"})");
  auto [input, query] = start_of(details_actor);
  EXPECT_EQ(input.dump(), R"j({"profileScraperMode":"Profile details no email ($4 per 1k)","queries":["https://www.linkedin.com/in/ada"]})j");
  EXPECT_NE(query.find("maxItems=1"), std::string::npos);
  // 1 profile, 10 posts and 10 comments.
  EXPECT_EQ(found["returned"], 21);
  // 0.004 of it is the one profile; the 0.04005 left is for the posts and the comments.
  EXPECT_NEAR(found["costUsd"].get<double>(), 0.04405, 1e-9);
  ASSERT_EQ(found["posts"].size(), 10u);
  // `on` is for comments, so a post has null there; the item came without counts, so `engagement`
  // is null too.
  EXPECT_EQ(found["posts"][0].dump(),
            R"({"url":"https://www.linkedin.com/posts/ada_1","text":"post 1","at":)" + std::to_string(now - 1000) +
                R"(,"on":null,"engagement":null})");
  ASSERT_EQ(found["comments"].size(), 10u);
  EXPECT_EQ(found["comments"][0]["text"], std::string(3000, 'w') + "…");
  EXPECT_EQ(found["comments"][1]["on"].dump(),
            R"({"url":"https://www.linkedin.com/posts/bo_2","author":"Bo","authorUrl":"https://www.linkedin.com/in/bo","text":"Bo's post"})");
  EXPECT_NEAR(recorded().at(0)["costUsd"].get<double>(), 0.04405, 1e-9);
}

// The larger price is taken for each run, and the prices are then added up.
TEST_F(ResearchTool, prices_each_run_by_the_larger_of_its_estimate_and_its_charge) {
  struct Case {
    const char* name;
    std::optional<double> charged;
    Json details;
    double cost;
    Json details_found;
  };
  for (const auto& c : {
           // Without items or a charge, the details run costs nothing and the posts run 0.00105.
           // In the next case both runs are charged 0.001, less than their estimates of 0.004 and
           // 0.00105, so the sum is 0.00505; its details are null because each member of the item
           // is one that gets dropped. In the last, 0.5 beats both estimates and the sum is 1.
           Case{"no items and no charge reported", std::nullopt, Json::array(), 0.00105, nullptr},
           Case{"a charge below the estimate", 0.001, Json::array({{{"id", "1"}, {"Picture", "x"}, {"urn", "u"}}}),
                0.004 + 0.00105, nullptr},
           Case{"a charge above it", 0.5, Json::array({{{"about", "hi"}}}), 0.5 + 0.5, {{"about", "hi"}}},
       }) {
    apify.actor(details_actor, {.start_status = "SUCCEEDED", .usage_usd = c.charged, .items = c.details});
    apify.actor(posts_actor, {.start_status = "SUCCEEDED", .usage_usd = c.charged});
    auto found = answer("research_profile", {{"profile", "linkedin.com/in/ada"}, {"posts", 4}});
    EXPECT_NEAR(found["costUsd"].get<double>(), c.cost, 1e-9) << c.name;
    EXPECT_EQ(found["details"], c.details_found) << c.name;
    EXPECT_EQ(found["posts"], Json::array()) << c.name;
  }
}

// The run itself goes well, but a research that cannot be recorded is answered with the server's
// error, and no change is announced.
TEST_F(ResearchTool, answers_a_failed_record_and_announces_nothing) {
  apify.actor(details_actor, {.start_status = "SUCCEEDED"});
  // Takes the place of the 201 set in SetUp().
  fake().route("POST", "/v1/orgs/o1/researches", Reply::refusal(500, "the server is down"));
  EXPECT_EQ(failure("research_profile", {{"profile", "linkedin.com/in/ada"}}), "the server is down");
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::mcp
