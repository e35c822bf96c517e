/*
 * Checks how read_item turns actor items into activities, by feeding it small JSON texts for one
 * fixed lead and bound. The first tests cover posts, reposts and their engagement, the next ones
 * comments and reactions, and a closing table covers the reasons for dropping an item beside near
 * cases that are kept. The schema of FoundActivity is pinned to a golden file.
 */
#include "core/apify.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::apify;
using quorvel::core::activities::Kind;
using quorvel::core::activities::ReactionCount;
using quorvel::core::activities::Target;
using quorvel::core::engagements::Reaction;

// Already in normalised form, as read_item expects; the items below spell it in other ways.
constexpr const char* lead = "https://www.linkedin.com/in/ada";
// In milliseconds, so a time of 999 is too old and 1000 is not.
constexpr std::int64_t bound = 1'000;

json::Value parse(const char* text) { return json::Value::parse(text); }

quorvel::core::Result<FoundActivity, Dropped> read(Kind kind, const char* item, std::int64_t at = bound) {
  return read_item(kind, parse(item), lead, at);
}

TEST(ActorItems, pin_the_found_activitys_schema) {
  json::Value all = json::Value::object();
  all["FoundActivity"] = json::schema_for<FoundActivity>();
  quorvel::testing::expect_golden("packages/core/golden/apify.schemas.json", all.dump(2) + "\n");
}

TEST(ActorItems, a_post_of_the_lead_gives_its_details_and_is_written_in_the_eight_fields) {
  // The author's address differs from `lead` in scheme, letter case, trailing slash and query, yet
  // must be recognised as the same profile. `unread` is a member that PostItem does not describe.
  const char* item = R"({"id":"7001","linkedinUrl":"https://www.linkedin.com/posts/ada_1","content":"Hello",
    "author":{"name":"Ada","linkedinUrl":"http://LinkedIn.com/in/ada/?utm=x","picture":{"url":"p.jpg"},
    "info":"  Builder  ","position":"CEO"},"postedAt":{"timestamp":5000},"unread":{"kept":true}})";
  auto found = read(Kind::post, item);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, "https://www.linkedin.com/posts/ada_1");
  EXPECT_EQ(found->text, "Hello");
  EXPECT_EQ(found->occurred_at, 5000);
  // Only a repost, a comment or a reaction points at another post.
  EXPECT_FALSE(found->target);
  EXPECT_FALSE(found->engagement);
  EXPECT_EQ(found->lead_name, "Ada");
  EXPECT_EQ(found->lead_picture, "p.jpg");  // only `picture`, no `avatar`
  // `info` wins over `position` and loses its surrounding spaces.
  EXPECT_EQ(found->lead_headline, "Builder");
  // The whole item is kept, `unread` included.
  EXPECT_EQ(found->raw, parse(item));
  // The three lead details are set on the activity but must not appear in its JSON, while the
  // empty target and engagement appear as null.
  EXPECT_EQ(json::write_text(*found),
            R"({"kind":"post","externalId":"7001","url":"https://www.linkedin.com/posts/ada_1","text":"Hello",)"
            R"("occurredAt":5000,"target":null,"engagement":null,"raw":)" +
                parse(item).dump() + "}");
}

TEST(ActorItems, a_post_by_someone_else_is_kept_without_lead_details) {
  // Also has no time, which does not count as too old.
  auto found = read(Kind::post, R"({"id":"1","linkedinUrl":"u","author":{"name":"Bob","linkedinUrl":"https://www.linkedin.com/in/bob"}})");
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->lead_name);
  EXPECT_FALSE(found->lead_picture);
  EXPECT_FALSE(found->lead_headline);
}

TEST(ActorItems, a_repost_gets_its_own_address_no_text_and_the_original_as_target) {
  // Here the id is the repost's, while the address, content and author belong to Bob's original.
  auto found = read(Kind::post, R"({"id":"42","linkedinUrl":"https://www.linkedin.com/posts/bob_9","content":"Original",
    "author":{"name":"Bob","linkedinUrl":"https://www.linkedin.com/in/bob?trk=feed#top","avatar":{"url":"bob.jpg"},"picture":{"url":"no.jpg"}},
    "repostedBy":{"name":"Ada","linkedinUrl":"https://linkedin.com/in/ada","info":"   ","position":"CEO"},
    "header":{"image":{"url":"ada.jpg"}},"postedAt":{"timestamp":2000},
    "engagement":{"likes":12,"comments":3,"shares":1}})");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, "https://www.linkedin.com/feed/update/urn:li:activity:42");
  EXPECT_FALSE(found->text);
  // Bob's `avatar` is preferred to his `picture`, and his page loses `?trk=feed#top`.
  EXPECT_EQ(found->target, (Target{"https://www.linkedin.com/posts/bob_9", "Original", "Bob", "bob.jpg",
                                   "https://www.linkedin.com/in/bob"}));
  // Missing `reactions` leave the list of kinds empty without spoiling the three counts.
  EXPECT_EQ(found->engagement, (quorvel::core::activities::Engagement{12, 3, 1, {}}));
  EXPECT_EQ(found->lead_name, "Ada");
  // Comes from the header's image, as `repostedBy` shows no picture here.
  EXPECT_EQ(found->lead_picture, "ada.jpg");
  EXPECT_FALSE(found->lead_headline);  // blank `info` does not fall back to `position`
}

TEST(ActorItems, reaction_kinds_are_mapped_filtered_and_sorted_by_count) {
  // Covers a known word, two kinds tied at 3, an unknown word and a zero count.
  auto found = read(Kind::post, R"({"id":"1","linkedinUrl":"u","engagement":{"likes":16,"comments":0,"shares":0,"reactions":[
    {"type":"EMPATHY","count":3},{"type":"LIKE","count":10},{"type":"PRAISE","count":3},{"type":"CLAP","count":5},
    {"type":"INTEREST","count":0}]}})");
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->engagement);
  // CLAP is left out although its 5 would rank second, and INTEREST because its count is 0. LIKE
  // leads with 10; EMPATHY and PRAISE tie at 3 and keep the item's order, so love comes before
  // celebrate.
  EXPECT_EQ(found->engagement->kinds,
            (std::vector<ReactionCount>{{Reaction::like, 10}, {Reaction::love, 3}, {Reaction::celebrate, 3}}));
}

TEST(ActorItems, an_engagement_that_does_not_read_leaves_it_null_and_keeps_the_post) {
  // A missing count, a value that is no record and a negative count: each fails to read as Counts.
  for (const char* engagement : {R"({"likes":1,"comments":2})", R"("lots")", R"({"likes":-1,"comments":0,"shares":0})"}) {
    SCOPED_TRACE(engagement);
    auto found = read(Kind::post, (std::string(R"({"id":"1","linkedinUrl":"u","engagement":)") + engagement + "}").c_str());
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->engagement);
  }
}

TEST(ActorItems, a_comment_reads_its_actor_as_the_lead_and_its_post_as_target) {
  // The actor has no address, so its details must be taken without comparing it with the lead. The
  // post author's address is no web address.
  auto found = read(Kind::comment, R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/feed/c1","commentary":"Agreed",
    "createdAtTimestamp":3000,"actor":{"name":"Ada L.","avatar":{"url":"a.jpg"},"position":" CTO "},
    "post":{"linkedinUrl":"https://www.linkedin.com/posts/bob_9","content":"Bob's post","author":{"name":"Bob","linkedinUrl":"not a url"}}})");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, Kind::comment);
  EXPECT_EQ(found->text, "Agreed");
  EXPECT_EQ(found->occurred_at, 3000);
  // The author's name survives; only the page that could not be parsed, and the picture that was
  // not given, are empty.
  EXPECT_EQ(found->target, (Target{"https://www.linkedin.com/posts/bob_9", "Bob's post", "Bob", std::nullopt, std::nullopt}));
  EXPECT_EQ(found->lead_name, "Ada L.");
  EXPECT_EQ(found->lead_picture, "a.jpg");
  EXPECT_EQ(found->lead_headline, "CTO");
}

TEST(ActorItems, a_reaction_has_no_time_and_gives_no_lead_name) {
  // The 5000 is the time of the post, not of the reaction.
  auto found = read(Kind::reaction, R"({"id":"r1","actor":{"name":"Ada","picture":{"url":"a.jpg"},"info":"Builder"},
    "post":{"linkedinUrl":"https://www.linkedin.com/posts/bob_9","postedAt":{"timestamp":5000}}})");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->url, "https://www.linkedin.com/posts/bob_9");
  EXPECT_FALSE(found->text);
  // The post's time serves the age check alone and is not passed off as the reaction's.
  EXPECT_FALSE(found->occurred_at);
  // The actor does give a name here, but a reaction leaves it out while still taking picture and
  // headline.
  EXPECT_FALSE(found->lead_name);
  EXPECT_EQ(found->lead_picture, "a.jpg");
  EXPECT_EQ(found->lead_headline, "Builder");
}

TEST(ActorItems, items_are_dropped_for_age_own_post_or_unreadable) {
  struct Case {
    const char* name;
    Kind kind;
    const char* item;
    std::optional<Dropped> dropped;  // none: kept
  };
  // Cases that should fail for one reason avoid the others: the fractional time 1500.5 lies past
  // the bound, so age cannot be why it is dropped. The array form lists values in PostItem's field
  // order, with null for the optional fields that are absent. The own-post case spells the lead's
  // address without a scheme and in capitals, so it must be normalised to match.
  const Case cases[] = {
      {"post older than the bound", Kind::post, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":999}})", Dropped::older},
      {"post at the bound", Kind::post, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":1000}})", std::nullopt},
      {"post without a time", Kind::post, R"({"id":"1","linkedinUrl":"u"})", std::nullopt},
      {"post in the array form", Kind::post, R"(["1","u","text",null,{"timestamp":2000},null,null])", std::nullopt},
      {"comment older than the bound", Kind::comment,
       R"({"id":"c","linkedinUrl":"u","createdAtTimestamp":10,"post":{"linkedinUrl":"p"}})", Dropped::older},
      {"comment on the lead's own post", Kind::comment,
       R"({"id":"c","linkedinUrl":"u","post":{"linkedinUrl":"p","author":{"linkedinUrl":"linkedin.com/in/ADA/"}}})",
       Dropped::own_post},
      {"reaction to an old post", Kind::reaction,
       R"({"id":"r","post":{"linkedinUrl":"p","postedAt":{"timestamp":10}}})", Dropped::older},
      {"reaction to a post without a time", Kind::reaction, R"({"id":"r","post":{"linkedinUrl":"p"}})", std::nullopt},
      {"post without an id", Kind::post, R"({"linkedinUrl":"u"})", Dropped::unreadable},
      {"post with a fractional time", Kind::post, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":1500.5}})",
       Dropped::unreadable},
      {"post with a negative time", Kind::post, R"({"id":"1","linkedinUrl":"u","postedAt":{"timestamp":-5}})",
       Dropped::unreadable},
      {"comment without its post", Kind::comment, R"({"id":"c","linkedinUrl":"u"})", Dropped::unreadable},
      {"comment whose post does not read", Kind::comment, R"({"id":"c","linkedinUrl":"u","post":{"content":"x"}})",
       Dropped::unreadable},
      {"an item that is no record", Kind::reaction, R"("reaction")", Dropped::unreadable},
  };
  for (const auto& c : cases) {
    // Names the failing case in the output, since all of them share the same checks.
    SCOPED_TRACE(c.name);
    auto found = read(c.kind, c.item);
    if (c.dropped) {
      // Stops here if the item was kept, because the next line needs an error to look at.
      ASSERT_FALSE(found);
      EXPECT_EQ(found.error(), *c.dropped);
    } else {
      EXPECT_TRUE(found);
    }
  }
}

}  // namespace
