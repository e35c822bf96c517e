/*
 * Checks how the metrics records, a Connection and an Owner pass through JSON. Schemas and sample
 * records go to golden files; the other tests read literal text, then compare members, the text
 * written back or the exact error message. A read that ought to pass is asserted before its result
 * is dereferenced, so a failed one ends its test there instead of touching an absent value.
 */
#include "core/metrics.hpp"

#include <gtest/gtest.h>

#include "core/channel_owners.hpp"
#include "core/json/codec.hpp"
#include "core/zezarir.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::metrics;
using quorvel::core::channels::MemberOwned;
using quorvel::core::channels::OrgOwned;
using quorvel::core::channels::Owner;
using quorvel::core::channels::Platform;
using quorvel::core::zezarir::Connection;

// Turns a read into one comparable string, "ok" or the error's message, so a test that expects a
// refusal fails with a plain "ok" when the text is accepted.
template <class T>
std::string why(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? std::string("ok") : r.error().message;
}

TEST(MetricRecords, pin_their_schemas_and_json) {
  // All seven schemas go under their type names into one object, so a single golden file pins them
  // together.
  json::Value schemas = json::Value::object();
  schemas["Metrics"] = json::schema_for<Metrics>();
  schemas["Unmeasured"] = json::schema_for<Unmeasured>();
  schemas["PostMetrics"] = json::schema_for<PostMetrics>();
  schemas["Connection"] = json::schema_for<Connection>();
  schemas["Owner"] = json::schema_for<Owner>();
  schemas["PublicationMetrics"] = json::schema_for<PublicationMetrics>();
  schemas["ChannelStats"] = json::schema_for<ChannelStats>();
  quorvel::testing::expect_golden("packages/core/golden/metrics.schemas.json", schemas.dump(2) + "\n");

  json::Value records = json::Value::object();
  // The values follow the declaration order: impressions, reach, reactions, comments, reposts,
  // then quotes and saves as none. All seven members share one type, so reordering them in Metrics
  // would still compile here and quietly move the numbers to other keys.
  Metrics figures{15420, 8234, 456, 89, 23, std::nullopt, std::nullopt};
  records["PostMetrics"] = json::write(PostMetrics{"linkedin-a1b2c3", Platform::linkedin,
                                                   "https://www.linkedin.com/feed/update/urn:li:activity:1/", figures,
                                                   std::nullopt});
  records["Connection"] = json::write(Connection{"linkedin-a1b2c3", "Ada Lovelace", "ada", std::nullopt,
                                                 "https://www.linkedin.com/in/ada", "active"});
  // Both forms of the owner are pinned, since each alternative of the variant is written with its
  // own keys.
  records["Owner org"] = json::write(Owner{OrgOwned{}});
  records["Owner member"] = json::write(Owner{MemberOwned{"u1"}});
  records["ChannelStats"] = json::write(ChannelStats{"linkedin-a1b2c3", Platform::linkedin, 1200,
                                                     Metrics{15420, 8234, 456, 89, 23, std::nullopt, std::nullopt},
                                                     std::nullopt});
  quorvel::testing::expect_golden("packages/core/golden/metrics.records.json", records.dump(2) + "\n");
}

TEST(MetricRecords, keep_a_missing_figure_null_and_a_zero_zero) {
  auto only = json::read<Metrics>(R"({"impressions": 0})");
  ASSERT_TRUE(only) << only.error().message;
  // An optional equals 0u only when it holds a value, so this checks at once that the figure is
  // present and that it is zero.
  EXPECT_EQ(only->impressions, 0u);
  EXPECT_EQ(json::write_text(*only),
            R"({"impressions":0,"reach":null,"reactions":null,"comments":null,"reposts":null,"quotes":null,"saves":null})");
  // This is 2^64 - 1, the largest std::uint64_t. Passing through a double on the way would round
  // it to 2^64 and change the digits.
  auto big = json::read<Metrics>(R"({"reach": 18446744073709551615})");
  ASSERT_TRUE(big);
  // The 48 characters are 20 up to and including the first comma, 8 for the reach key with its
  // colon, and 20 digits; the null keys that follow are left out of the comparison.
  EXPECT_EQ(json::write_text(*big).substr(0, 48), R"({"impressions":null,"reach":18446744073709551615)");
  EXPECT_EQ(why<Metrics>(R"({"reach": -1})"), "invalid value: integer `-1`, expected u64");
}

TEST(MetricRecords, read_a_post_not_yet_out_as_unmeasured) {
  auto post = json::read<PostMetrics>(R"({"channel": "linkedin-1", "platform": "linkedin", "unmeasured": "not-out"})");
  ASSERT_TRUE(post) << post.error().message;
  // Keys left out of the text read as none, and the comparison below shows them written back as
  // explicit nulls.
  EXPECT_FALSE(post->metrics || post->link);
  EXPECT_EQ(post->unmeasured, Unmeasured::not_out);
  EXPECT_EQ(json::write_text(*post),
            R"({"channel":"linkedin-1","platform":"linkedin","link":null,"metrics":null,"unmeasured":"not-out"})");
}

TEST(MetricRecords, keep_a_connections_members_and_skip_the_services_others) {
  auto c = json::read<Connection>(
      R"({"platformId": "linkedin-9", "platform": "linkedin", "displayName": "Ada", "connectionStatus": "reconnect_required"})");
  ASSERT_TRUE(c) << c.error().message;
  // The input's platform key is gone, as Connection does not keep it, while the username and the
  // two URLs that the input lacks come back as null. Unknown keys are thus passed over here,
  // unlike in the metrics records, which refuse them.
  EXPECT_EQ(json::write_text(*c),
            R"({"platformId":"linkedin-9","displayName":"Ada","username":null,"profileImageUrl":null,)"
            R"("profileUrl":null,"connectionStatus":"reconnect_required"})");
  EXPECT_EQ(why<Connection>(R"({"displayName": "Ada"})"), "missing field `platformId`");
}

TEST(MetricRecords, write_a_channel_without_figures_with_every_key_null) {
  auto stats = json::read<ChannelStats>(R"({"channel": "x-1", "platform": "twitter"})");
  ASSERT_TRUE(stats) << stats.error().message;
  // Reading does not insist on a reason: a channel with no followers, no totals and no unmeasured
  // is accepted, and each none becomes a null key.
  EXPECT_EQ(json::write_text(*stats),
            R"({"channel":"x-1","platform":"twitter","followers":null,"totals":null,"unmeasured":null})");
  // An empty posts array is a valid answer; leaving the key out is not, as the next test shows.
  auto empty = json::read<PublicationMetrics>(R"({"id": "g1", "posts": []})");
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(json::write_text(*empty), R"({"id":"g1","posts":[]})");
}

TEST(MetricRecords, refuse_a_whole_answer_for_one_fault_anywhere_inside_it) {
  struct Case {
    const char* text;
    bool publication;  // else a channel's stats
  };
  // Each text has a single fault: an unknown, missing or repeated key, a negative, fractional or
  // quoted number, an unknown word, or text after the value. The nested cases show that an extra
  // key inside one post's metrics fails the whole publication instead of dropping that post.
  const Case cases[] = {
      {R"({"channel": "l-1", "platform": "linkedin", "extra": 1})", false},
      {R"({"channel": "l-1", "platform": "linkedin", "totals": {"reach": 1, "extra": 1}})", false},
      {R"({"platform": "linkedin"})", false},
      {R"({"channel": "l-1"})", false},
      {R"({"channel": "l-1", "platform": "linkedin", "followers": -1})", false},
      {R"({"channel": "l-1", "platform": "linkedin", "followers": 1.5})", false},
      {R"({"channel": "l-1", "platform": "linkedin", "followers": "12"})", false},
      {R"({"channel": "l-1", "platform": "myspace"})", false},
      {R"({"channel": "l-1", "platform": "linkedin", "unmeasured": "later"})", false},
      {R"({"channel": "l-1", "channel": "l-2", "platform": "linkedin"})", false},
      {R"({"channel": "l-1", "platform": "linkedin"} {})", false},
      {R"({"id": "g1", "posts": [], "extra": 1})", true},
      {R"({"id": "g1", "posts": [{"channel": "l-1", "platform": "linkedin", "extra": 1}]})", true},
      {R"({"id": "g1", "posts": [{"channel": "l-1", "platform": "linkedin", "metrics": {"saves": 1, "extra": 1}}]})", true},
      {R"({"id": "g1", "posts": [{"channel": "l-1", "platform": "linkedin", "metrics": {"saves": 0.5}}]})", true},
      {R"({"posts": []})", true},
      {R"({"id": "g1"})", true},
  };
  for (const auto& c : cases) {
    // The two reads give results of different types, so each is made a bool before the conditional
    // can join them.
    const bool read = c.publication ? bool(json::read<PublicationMetrics>(c.text)) : bool(json::read<ChannelStats>(c.text));
    EXPECT_FALSE(read) << c.text;
  }
  // The posts keep the server's order, and a figure's 0 and null stay apart.
  auto ok = json::read<PublicationMetrics>(
      R"({"id": "g1", "posts": [{"channel": "m-2", "platform": "mastodon", "metrics": {"impressions": null, "reactions": 0}},)"
      R"( {"channel": "l-1", "platform": "linkedin", "unmeasured": "not-out"}]})");
  ASSERT_TRUE(ok) << ok.error().message;
  // Asserted, not just expected, because the indexing below has no bounds check.
  ASSERT_EQ(ok->posts.size(), 2u);
  EXPECT_EQ(ok->posts[0].channel, "m-2");
  EXPECT_EQ(ok->posts[0].metrics->reactions, 0u);
  EXPECT_FALSE(ok->posts[0].metrics->impressions);
  EXPECT_EQ(ok->posts[1].unmeasured, Unmeasured::not_out);
}

TEST(ChannelOwners, read_the_org_form_openly_and_the_member_form_strictly) {
  // The org form has no memberId, so the key is read past and is missing from the text written
  // back.
  auto org = json::read<Owner>(R"({"kind": "org", "memberId": "u1"})");
  ASSERT_TRUE(org) << org.error().message;
  EXPECT_TRUE(std::holds_alternative<OrgOwned>(*org));
  EXPECT_EQ(json::write_text(*org), R"({"kind":"org"})");
  // Here memberId stands before kind, so the form has to be found wherever kind is in the object,
  // not from its first key.
  auto member = json::read<Owner>(R"({"memberId": "u1", "kind": "member"})");
  ASSERT_TRUE(member) << member.error().message;
  EXPECT_EQ(std::get<MemberOwned>(*member).member_id, "u1");
  EXPECT_EQ(json::write_text(*member), R"({"kind":"member","memberId":"u1"})");
}

}  // namespace
