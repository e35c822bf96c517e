#include "mcp/publications.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;
namespace pub = publications;

constexpr std::int64_t oct_27_06h = 1793080800000;  // 2026-10-27T06:00:00Z
constexpr const char* period_refusal = " isn't a time: write it in ISO 8601 with its offset, like 2026-10-26T00:00:00+03:00";

TEST(PublicationTimes, read_rfc3339_times_with_their_offset_to_milliseconds) {
  struct Row {
    const char* text;
    std::int64_t ms;
  };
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

  for (const char* text : {"2026-10-27T09:00:00", "2026-10-27", "2026-10-27T09:00:00+0300", "tomorrow",
                           " 2026-10-27T09:00:00Z", "2026-10-27T09:00:00Z ", "2026-02-30T09:00:00Z"}) {
    auto read = pub::read_time(text, pub::schedule_example);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message, std::string(text) +
                                        " isn't a time: write it in ISO 8601 with its offset, like "
                                        "2026-10-27T09:00:00+03:00");
  }
}

TEST(PublicationTimes, a_period_is_both_ends_or_none_and_is_never_compared) {
  using Text = std::optional<std::string>;
  EXPECT_EQ(pub::read_span(std::nullopt, std::nullopt).value(), std::nullopt);
  for (auto [after, before] : {std::pair<Text, Text>{"2026-10-26T00:00:00+03:00", std::nullopt},
                               std::pair<Text, Text>{std::nullopt, "2026-10-26T00:00:00+03:00"}})
    EXPECT_EQ(pub::read_span(after, before).error().message, "give `after` and `before` together");

  // Both unreadable: the sentence names `after`.
  EXPECT_EQ(pub::read_span("2026-10-26", "nope").error().message, std::string("2026-10-26") + period_refusal);
  EXPECT_EQ(pub::read_span("2026-10-26T00:00:00Z", "nope").error().message, std::string("nope") + period_refusal);

  // Backwards, and 90 days long: passed on as they are.
  auto backwards = pub::read_span("2026-10-26T00:00:00Z", "2026-07-28T00:00:00Z").value();
  ASSERT_TRUE(backwards);
  EXPECT_EQ(backwards->after - backwards->before, 90LL * 86'400'000);
}

TEST(PublicationTimes, the_default_insights_period_is_the_30_days_up_to_now) {
  EXPECT_EQ(pub::last_30_days(1793080800000), (pub::Span{1793080800000 - 2592000000, 1793080800000}));
  EXPECT_EQ(pub::last_30_days(-5), (pub::Span{-2592000000, 0}));
}

class PublicationTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  PublicationTools() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    fake().forget_requests();
    return out;
  }
};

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

std::int64_t query_value(const std::string& target, const std::string& key) {
  auto at = target.find(key + "=");
  return std::stoll(target.substr(at + key.size() + 1));
}

TEST_F(PublicationTools, insights_cover_the_given_period_or_the_30_days_up_to_the_call) {
  fake().route("GET", "/v1/orgs/o1/insights", Reply::json(200, insights_answer(1, 2).dump()));

  auto given = answer("get_content_insights",
                      {{"after", "2026-09-01T00:00:00+03:00"}, {"before", "2026-10-26T00:00:00+03:00"}});
  EXPECT_EQ(targets(), std::vector<std::string>{"GET /v1/orgs/o1/insights?after=1788210000000&before=1792962000000"});
  // The server's ends are answered, never the ones asked for; absent values stay as null keys.
  EXPECT_EQ(given["after"], 1);
  EXPECT_EQ(given["bestTimes"][0].dump(), R"({"channel":"linkedin-a1","counted":3,"best":null})");

  using namespace std::chrono;
  for (const Json& none : {Json(nullptr), Json::object(), Json{{"after", nullptr}, {"before", nullptr}}}) {
    SCOPED_TRACE(none.dump());
    const auto from = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    answer("get_content_insights", none);
    const auto to = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto sent = targets();
    ASSERT_EQ(sent.size(), 1u);
    const std::int64_t before = query_value(sent[0], "before");
    EXPECT_GE(before, from);
    EXPECT_LE(before, to);
    EXPECT_EQ(query_value(sent[0], "after"), before - 2592000000);
  }

  EXPECT_EQ(failure("get_content_insights", {{"after", "2026-09-01T00:00:00Z"}, {"before", nullptr}}),
            "give `after` and `before` together");
  EXPECT_EQ(failure("get_content_insights", {{"after", "2026-09-01"}, {"before", "2026-09-02"}}),
            std::string("2026-09-01") + period_refusal);
  auto refused = ask("get_content_insights", {{"days", 30}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, -32602);
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationTools, metrics_are_written_with_every_key_as_the_server_gave_them) {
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
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(PublicationTools, metrics_failures_answer_their_sentences) {
  fake().route("GET", "/v1/orgs/o1/publications/p9/metrics", Reply::refusal(404, "not found"));
  fake().route("GET", "/v1/orgs/o1/channels/x-1/stats", Reply::refusal(404, "not found"));
  fake().route("GET", "/v1/orgs/o1/publications/p2/metrics",
               Reply::json(200, R"({"id":"p2","posts":[],"views":3})"));
  fake().route("GET", "/v1/orgs/o1/channels/linkedin-2/stats",
               Reply::json(200, R"({"channel":"linkedin-2","platform":"linkedin","totals":{"clicks":1}})"));
  struct Case {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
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

}  // namespace
}  // namespace quorvel::mcp
