/*
 * Checks how the publication records read and write JSON, and how a channel id is placed on a
 * platform. Two tests compare schemas with golden files, one for what the API answers and one for
 * requests and the check; the others read short texts and compare the result, the text written
 * back or the refusal. Tables of rows carry most of the edge cases, and a failing row prints its
 * input. The tests share one constant text and nothing that changes.
 */
#include "core/publications.hpp"

#include <gtest/gtest.h>

#include "core/channels.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::publications;
using quorvel::core::channels::from_zezarir_id;
using quorvel::core::channels::Platform;
using quorvel::core::ideas::ContentTag;

TEST(PublicationRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Status"] = json::schema_for<Status>();
  all["MediumKind"] = json::schema_for<MediumKind>();
  // Platform and ContentTag are declared outside publications.hpp but are held by its records, so
  // a change to either shows here as well.
  all["Platform"] = json::schema_for<Platform>();
  all["Medium"] = json::schema_for<Medium>();
  all["ChannelPost"] = json::schema_for<ChannelPost>();
  all["Publication"] = json::schema_for<Publication>();
  all["Listed"] = json::schema_for<Listed>();
  all["ContentTag"] = json::schema_for<ContentTag>();
  quorvel::testing::expect_golden("packages/core/golden/publications.schemas.json", all.dump(2) + "\n");
}

// The smallest publication that still reads: the optional members are left out, in the publication
// and in its file, while the four lists stay even where they are empty.
constexpr std::string_view draft = R"({"id":"pg1","status":"partially-published","content":"Hi","channels":["linkedin-1"],)"
                                   R"("media":[{"id":"m1","ready":true}],"posts":[],"refIds":[],"tags":[]})";

TEST(PublicationRecords, read_missing_nullable_members_as_none_and_write_them_as_null) {
  auto p = json::read<Publication>(draft);
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->status, Status::partially_published);
  EXPECT_FALSE(p->scheduled_at || p->first_comment || p->idea_id || p->created_by);
  EXPECT_FALSE(p->media[0].asset_id);
  EXPECT_EQ(json::write_text(*p),
            R"({"id":"pg1","status":"partially-published","content":"Hi","channels":["linkedin-1"],"scheduledAt":null,)"
            R"("firstComment":null,"media":[{"id":"m1","assetId":null,"name":null,"kind":null,"mime":null,"ready":true}],)"
            R"("posts":[],"ideaId":null,"refIds":[],"tags":[],"createdBy":null})");
  // Reading the written text and writing it again must change nothing, which shows that the nulls
  // are read the same way as the missing members.
  auto again = json::read<Publication>(json::write_text(*p));
  ASSERT_TRUE(again);
  EXPECT_EQ(json::write_text(*again), json::write_text(*p));
}

TEST(PublicationRecords, refuse_a_missing_list_or_an_unknown_status) {
  for (const char* list : {"posts", "media", "refIds", "tags"}) {
    // Parsed afresh for each list, so exactly one member is missing at a time and the message can
    // name it.
    auto value = json::Value::parse(draft);
    value.erase(list);
    auto r = json::read<Publication>(value);
    ASSERT_FALSE(r) << list;
    EXPECT_EQ(r.error().message, "missing field `" + std::string(list) + "`");
  }
  auto value = json::Value::parse(draft);
  // The C++ spelling with an underscore, which is not the JSON word.
  value["status"] = "partially_published";
  EXPECT_EQ(json::read<Publication>(value).error().message,
            "unknown variant `partially_published`, expected one of `draft`, `scheduled`, `pending`, `processing`, "
            "`published`, `partially-published`, `failed`");
}

TEST(PublicationRecords, list_a_publication_with_a_count_of_its_files) {
  auto listed = json::read<Listed>(
      R"({"id":"pg2","status":"draft","content":"","channels":[],"media":0,"createdAt":1,"updatedAt":2,"tags":[]})");
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(listed->media, 0u);
  EXPECT_EQ(json::write_text(*listed),
            R"({"id":"pg2","status":"draft","content":"","channels":[],"scheduledAt":null,"media":0,)"
            R"("createdAt":1,"updatedAt":2,"ideaId":null,"tags":[]})");
}

// An id is placed by the lowercase platform word before its first hyphen, and something has to
// follow that hyphen. So linkedin and linkedin- have no platform, mastodon-abc-def has one despite
// its second hyphen, and x-123 has none because the word for that platform is twitter.
TEST(Channels, place_an_id_by_its_platform_word) {
  struct Row {
    std::string_view id;
    std::optional<Platform> platform;
  };
  for (auto [id, platform] : {
           Row{"linkedin-abc123", Platform::linkedin},
           Row{"mastodon-abc-def", Platform::mastodon},
           Row{"linkedin", std::nullopt},
           Row{"linkedin-", std::nullopt},
           Row{"-abc", std::nullopt},
           Row{"LinkedIn-abc", std::nullopt},
           Row{"x-123", std::nullopt},
           Row{"tiktok-1", Platform::tiktok},
           Row{"instagram-1", Platform::instagram},
           Row{"", std::nullopt},
       })
    EXPECT_EQ(from_zezarir_id(id), platform) << id;
  // Checked while compiling, which also proves that the function can be used in constant
  // expressions.
  static_assert(from_zezarir_id("twitter-9") == Platform::twitter);
}

TEST(PublicationRecords, pin_the_schemas_of_drafts_changes_and_the_check) {
  json::Value all = json::Value::object();
  all["Span"] = json::schema_for<Span>();
  all["NewPublication"] = json::schema_for<NewPublication>();
  all["PublicationChange"] = json::schema_for<PublicationChange>();
  all["Part"] = json::schema_for<Part>();
  all["ToCheck"] = json::schema_for<ToCheck>();
  all["Checked"] = json::schema_for<Checked>();
  quorvel::testing::expect_golden("packages/core/golden/publications.requests.schemas.json", all.dump(2) + "\n");
}

TEST(PublicationRecords, write_a_draft_with_seven_keys_and_a_change_with_five) {
  struct Row {
    std::string_view read;
    std::string_view written;  // empty: refused
  };
  // The first row shows the five defaults filled in. The refused ones are, in turn: null for a
  // list, twice, null for the text, no text at all, a key the closed record doesn't know, and the
  // same key given twice.
  for (auto [read, written] : {
           Row{R"({"content":"Hi","channels":["linkedin-1"]})",
               R"({"content":"Hi","channels":["linkedin-1"],"firstComment":null,"ideaId":null,"refIds":[],"tagIds":[],"assetIds":[]})"},
           Row{R"({"content":"","channels":[],"firstComment":null,"ideaId":"i1","refIds":["r1"],"tagIds":[],"assetIds":["a1"]})",
               R"({"content":"","channels":[],"firstComment":null,"ideaId":"i1","refIds":["r1"],"tagIds":[],"assetIds":["a1"]})"},
           Row{R"({"content":"Hi","channels":[],"refIds":null})", ""},
           Row{R"({"content":"Hi","channels":[],"assetIds":null})", ""},
           Row{R"({"content":null,"channels":[]})", ""},
           Row{R"({"channels":[]})", ""},
           Row{R"({"content":"Hi","channels":[],"scheduledAt":5})", ""},
           Row{R"({"content":"Hi","content":"Ho","channels":[]})", ""},
       }) {
    // This local hides the constant of the same name above.
    auto draft = json::read<NewPublication>(read);
    ASSERT_EQ(draft.ok(), !written.empty()) << read;
    // A refused row gets this far too, having no value to write, so the comparison has to be
    // skipped for it.
    if (draft) {
      EXPECT_EQ(json::write_text(*draft), written);
    }
  }
  // An empty string and an empty list come back as they were, apart from null, because in a change
  // they clear a part while null keeps it.
  for (auto [read, written] : {
           Row{"{}", R"({"content":null,"channels":null,"firstComment":null,"refIds":null,"tagIds":null})"},
           Row{R"({"firstComment":"","channels":[],"tagIds":null})",
               R"({"content":null,"channels":[],"firstComment":"","refIds":null,"tagIds":null})"},
           Row{R"({"ideaId":"i1"})", ""},
           Row{R"({"refIds":"r1"})", ""},
       }) {
    auto change = json::read<PublicationChange>(read);
    ASSERT_EQ(change.ok(), !written.empty()) << read;
    if (change) {
      EXPECT_EQ(json::write_text(*change), written);
    }
  }
}

TEST(PublicationRecords, read_a_span_of_whole_numbers_only) {
  // 9007199254740993 is 2^53 + 1, which a double can't hold, so this passes only if the number
  // never goes through floating point. The extra parentheses keep the comma inside the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(json::read<Span>(R"({"after":-5,"before":9007199254740993})").value(), (Span{-5, 9007199254740993}));
  // Refused in turn: a fraction, a missing end, a number given as a string, 2^63, which is one
  // more than a signed 64-bit integer holds, and an unknown key.
  for (std::string_view refused : {R"({"after":1.5,"before":2})", R"({"after":1})", R"({"after":1,"before":"2"})",
                                   R"({"after":1,"before":9223372036854775808})", R"({"after":1,"before":2,"x":3})"})
    EXPECT_FALSE(json::read<Span>(refused)) << refused;
}

}  // namespace
