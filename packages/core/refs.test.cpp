/*
 * Checks how the ref and post records are read from and written to JSON, and the rules of
 * check_post_urn and page_part. Schemas are gathered into one object per group and held against a
 * golden text. Reading tests call json::read directly or through why, which folds the outcome into
 * one string. Several tests write the value read back out, which pins key order and explicit nulls
 * too. Each test builds its own values and shares only constant text, so their order doesn't
 * matter.
 */
#include "core/refs.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::refs;

TEST(RefRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Kind"] = json::schema_for<Kind>();
  // Both enums are called Kind, so this one needs a key of its own: a second all["Kind"] would
  // overwrite the first.
  all["AssetKind"] = json::schema_for<quorvel::core::assets::Kind>();
  all["Posted"] = json::schema_for<Posted>();
  all["Counts"] = json::schema_for<Counts>();
  all["Author"] = json::schema_for<Author>();
  all["Media"] = json::schema_for<Media>();
  all["RefFile"] = json::schema_for<RefFile>();
  all["Ref"] = json::schema_for<Ref>();
  all["Post"] = json::schema_for<Post>();
  quorvel::testing::expect_golden("packages/core/golden/refs.schemas.json", all.dump(2) + "\n");
}

// Gives "ok" for a text that reads as T and the error's message otherwise, so both outcomes
// compare as plain strings. The value read is dropped. T can't be deduced from the argument and
// has to be named in the call.
template <class T>
std::string why(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? "ok" : r.error().message;
}

TEST(RefRecords, refuse_members_their_closed_parts_do_not_list) {
  // Two known names are joined by `or`; from three on, as in the next case, they are listed after
  // `one of`. The texts here are pinned in full, so adding a member to a closed record changes its
  // message.
  EXPECT_EQ(why<Posted>(R"({"at": 1, "precision": 2, "zone": "UTC"})"),
            "unknown field `zone`, expected `at` or `precision`");
  EXPECT_EQ(why<Counts>(R"({"likes": 1})"),
            "unknown field `likes`, expected one of `reactions`, `comments`, `reposts`");
  EXPECT_EQ(why<Author>(R"({"name": "Ada", "title": "CTO"})"),
            "unknown field `title`, expected one of `name`, `url`, `pictureUrl`, `headline`");
  EXPECT_EQ(why<RefFile>(R"({"name": "a.png", "kind": "image", "mime": "image/png", "bytes": 1, "path": "/x"})"),
            "unknown field `path`, expected one of `name`, `kind`, `mime`, `bytes`");
  // The kind picks the variant first and the other members are then held against that variant
  // alone, which is why the expected names are those of an image and `kind` is not among them.
  EXPECT_EQ(why<Media>(R"({"kind": "image", "url": "u", "width": 5})"),
            "unknown field `width`, expected one of `url`, `alt`, `assetId`");
  EXPECT_EQ(why<Media>(R"({"kind": "photo", "url": "u"})"),
            "unknown variant `photo`, expected one of `image`, `video`, `document`");
  EXPECT_EQ(why<Media>(R"({"kind": "image", "alt": "a"})"), "missing field `url`");
  // The kinds of a file are not the kinds of a Media: `document` is a variant there but is refused
  // here, where `file` stands in its place.
  EXPECT_EQ(why<RefFile>(R"({"name": "a", "kind": "document", "mime": "m", "bytes": 1})"),
            "unknown variant `document`, expected one of `image`, `video`, `file`");
}

TEST(RefRecords, read_missing_nullable_members_as_null_and_write_them_back) {
  auto image = json::read<Media>(R"({"kind": "image", "url": "u"})");
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(json::write_text(*image), R"({"kind":"image","url":"u","alt":null,"assetId":null})");
  // A video needs nothing but its kind. It has a nullable coverUrl where an image has a required
  // url.
  auto video = json::read<Media>(R"({"kind": "video"})");
  ASSERT_TRUE(video);
  EXPECT_EQ(json::write_text(*video), R"({"kind":"video","coverUrl":null,"assetId":null})");
  auto counts = json::read<Counts>(R"({"reactions": 12})");
  ASSERT_TRUE(counts);
  EXPECT_EQ(json::write_text(*counts), R"({"reactions":12,"comments":null,"reposts":null})");
}

// A ref with most of its nullable members left out, author and counts present but empty, and one
// member, unknownToUs, that Ref has no place for. The raw literals join into a single text.
constexpr std::string_view link_ref =
    R"({"id": "r1", "kind": "link", "url": "https://example.com/a", "author": {}, "media": [],)"
    R"( "counts": {}, "tags": [], "savedBy": "u1", "createdAt": 1, "updatedAt": 2, "pageLength": 12400,)"
    R"( "unknownToUs": {"x": 1}})";

// Unlike its closed parts, Ref accepts an unknown member; the value is lost, as the text written
// back shows.
TEST(RefRecords, read_an_open_ref_and_drop_what_it_does_not_know) {
  auto ref = json::read<Ref>(link_ref);
  ASSERT_TRUE(ref) << ref.error().message;
  EXPECT_FALSE(ref->urn || ref->posted || ref->note);
  // Keys come out in the record's order, not the input's: pageLength moves ahead of tags. The
  // empty author and counts gain all their members as nulls.
  EXPECT_EQ(json::write_text(*ref),
            R"({"id":"r1","kind":"link","urn":null,"url":"https://example.com/a","assetId":null,"file":null,)"
            R"("source":null,"author":{"name":null,"url":null,"pictureUrl":null,"headline":null},"context":null,)"
            R"("text":null,"media":[],"counts":{"reactions":null,"comments":null,"reposts":null},"posted":null,)"
            R"("title":null,"site":null,"imageUrl":null,"pageLength":12400,"pageUrl":null,"activityId":null,)"
            R"("note":null,"tags":[],"savedBy":"u1","createdAt":1,"updatedAt":2})");
  for (const char* member : {"media", "counts", "author", "tags"}) {
    // Parsed anew in each round because erase changes the value; otherwise the second round would
    // lack two members and could report the wrong one. An empty list or object is fine for these
    // four, leaving them out is not.
    auto value = json::Value::parse(link_ref);
    value.erase(member);
    EXPECT_EQ(json::read<Ref>(value).error().message, "missing field `" + std::string(member) + "`");
  }
}

// Sets just the two members the checks below vary; the rest of the post keeps its defaults.
Post post_with(std::string urn, std::optional<Posted> posted = std::nullopt) {
  Post post;
  post.urn = std::move(urn);
  post.posted = posted;
  return post;
}

TEST(PostChecks, refuse_what_is_no_post_urn_or_has_no_precision) {
  // The message opens with the refused URN exactly as given, so for an empty URN it is this suffix
  // alone, leading space included.
  const std::string suffix = " is not a LinkedIn post: give its URN, e.g. urn:li:activity:7254391836542640128";
  struct Row {
    std::string urn;
    std::string said;
  };
  // Accepted are the activity, ugcPost and share prefixes followed by digits, a single one being
  // enough. The match is exact: no digits, a letter among them, a leading blank or other letter
  // case is refused, so `ugcpost` fails where `ugcPost` passes.
  for (const auto& [urn, said] : std::initializer_list<Row>{
           {"urn:li:activity:7254391836542640128", "ok"},
           {"urn:li:ugcPost:7254391836542640128", "ok"},
           {"urn:li:share:7", "ok"},
           {"urn:li:activity:", "urn:li:activity:" + suffix},
           {"urn:li:activity:72543918365426401a8", "urn:li:activity:72543918365426401a8" + suffix},
           {" urn:li:activity:7254391836542640128", " urn:li:activity:7254391836542640128" + suffix},
           {"URN:LI:ACTIVITY:7254391836542640128", "URN:LI:ACTIVITY:7254391836542640128" + suffix},
           {"urn:li:ugcpost:1", "urn:li:ugcpost:1" + suffix},
           {"urn:li:comment:1", "urn:li:comment:1" + suffix},
           {"", suffix},
       }) {
    auto r = check_post_urn(post_with(urn));
    EXPECT_EQ(r ? "ok" : r.error().message, said) << urn;
  }
  const std::string urn = "urn:li:activity:1";
  // The URN is valid here, so only the time can be refused. A precision must be above zero: 0 and
  // -1000 fail, 60000 passes, and a post without any time passes as well.
  EXPECT_EQ(check_post_urn(post_with(urn, Posted{1, 0})).error().message,
            "the post's time has no precision: give the unit it is rounded to");
  EXPECT_FALSE(check_post_urn(post_with(urn, Posted{1, -1000})));
  EXPECT_TRUE(check_post_urn(post_with(urn, Posted{1, 60000})));
  EXPECT_TRUE(check_post_urn(post_with(urn)));
}

TEST(PostRecords, are_closed_and_need_their_page) {
  constexpr std::string_view post =
      R"({"urn": "urn:li:activity:1", "url": "u", "author": {}, "media": [], "counts": {}, "pageUrl": "p"})";
  auto read = json::read<Post>(post);
  ASSERT_TRUE(read) << read.error().message;
  auto value = json::Value::parse(post);
  // A note is a member of Ref but not of Post, which is closed.
  value["note"] = "x";
  EXPECT_NE(json::read<Post>(value).error().message.find("unknown field `note`"), std::string::npos);
  // Starts again from the original text, as the `note` added above would otherwise still be there
  // to be refused.
  value = json::Value::parse(post);
  value.erase("pageUrl");
  EXPECT_EQ(json::read<Post>(value).error().message, "missing field `pageUrl`");
}

TEST(RefSavingRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["RefPage"] = json::schema_for<RefPage>();
  all["Refs"] = json::schema_for<Refs>();
  all["RefFilter"] = json::schema_for<RefFilter>();
  all["RefsToAdd"] = json::schema_for<RefsToAdd>();
  all["NewLink"] = json::schema_for<NewLink>();
  all["NewFile"] = json::schema_for<NewFile>();
  all["RefChange"] = json::schema_for<RefChange>();
  all["PagePart"] = json::schema_for<PagePart>();
  quorvel::testing::expect_golden("packages/core/golden/refs.saving.schemas.json", all.dump(2) + "\n");
}

TEST(RefSavingRecords, read_left_out_lists_as_empty_and_refuse_nulls_and_unknown_keys) {
  // Leaves out posts and files, which then read as empty lists. A null is accepted for the note of
  // an activity, though not for a list, as the posts case below shows.
  auto some = json::read<RefsToAdd>(R"({"activities": [{"id": "a1", "note": null}], "links": [], "texts": [], "tagIds": []})");
  ASSERT_TRUE(some) << some.error().message;
  EXPECT_TRUE(some->posts.empty() && some->files.empty());
  EXPECT_EQ(some->activities.size(), 1u);
  // The first 13 characters are exactly "invalid type:"; what follows is left unpinned.
  EXPECT_EQ(why<RefsToAdd>(R"({"posts": null})").substr(0, 13), "invalid type:");
  EXPECT_EQ(why<RefsToAdd>(R"({"post": []})"),
            "unknown field `post`, expected one of `posts`, `activities`, `links`, `texts`, `files`, `tagIds`");
  // Each text hides one unknown key inside a list entry, so the entries are closed as well as the
  // outer record. The last also holds an empty post, yet the unknown key is expected to be what
  // gets reported.
  for (std::string_view wrong : {R"({"links": [{"url": "a", "why": "b"}]})", R"({"texts": [{"text": "a", "x": 1}]})",
                                 R"({"files": [{"assetId": "a", "name": "b"}]})",
                                 R"({"activities": [{"id": "a", "x": 1}]})",
                                 R"({"posts": [{"x": 1, "post": {}}]})"})
    EXPECT_NE(why<RefsToAdd>(wrong).find("unknown field"), std::string::npos) << wrong;
  EXPECT_EQ(why<RefsToAdd>(R"({"links": [{"note": "b"}]})"), "missing field `url`");
  // An entry without any member still reads as a NewFile, whereas a link without its url is
  // refused.
  EXPECT_EQ(why<RefsToAdd>(R"({"files": [{}]})"), "ok");
  EXPECT_EQ(why<RefFilter>(R"({"kind": "note"})").substr(0, 15), "unknown variant");
  EXPECT_EQ(why<RefChange>(R"({"name": "x"})"), "unknown field `name`, expected one of `title`, `url`, `source`");
}

TEST(RefSavingRecords, write_every_key_of_the_bulk_lists) {
  std::vector<NewActivityRef> activities{{"a1", std::nullopt}};
  std::vector<NewText> texts{{"words", std::nullopt, "why"}};
  // Empty optionals inside a list are written as nulls rather than dropped, so every entry has the
  // same keys.
  EXPECT_EQ(json::write_any_text(activities), R"([{"id":"a1","note":null}])");
  EXPECT_EQ(json::write_any_text(texts), R"([{"text":"words","url":null,"note":"why"}])");
  EXPECT_EQ(json::write_any_text(std::vector<NewText>{}), "[]");
}

// Positions, totals and the 40,000 limit count code points, while text.size() counts bytes; the
// rows use multibyte text to tell the two apart.
TEST(PageParts, cut_the_kept_text_in_characters_of_forty_thousand) {
  const std::string long_text = std::string(100'000, 'a') + "z";
  const std::string exact(40'000, 'b');
  // The accent is a code point of its own. The bytes are 1 + 2 + 2 + 4 + 3 = 12, so starting at 3
  // leaves the emoji and the CJK character, 7 bytes.
  const std::string mixed = "e\xcc\x81\xc3\xa9\xf0\x9f\x98\x80\xe6\xbc\xa2";  // e+accent, é, emoji, CJK: 5
  struct Row {
    const std::string* text;
    std::uint64_t from;
    std::size_t size;  // in bytes
    std::uint64_t total;
    std::optional<std::uint64_t> next;
  };
  const std::string empty;
  // A text that ends exactly at the limit has no next, so nobody is sent on to an empty page.
  // Starting at or past the end gives empty text with the true total. In the last row, adding
  // 40,000 to the start would wrap around to 39,994, which would look like a place inside the
  // text.
  for (const auto& [text, from, size, total, next] : std::initializer_list<Row>{
           {&long_text, 0, 40'000, 100'001, 40'000},
           {&long_text, 80'000, 20'001, 100'001, std::nullopt},
           {&exact, 0, 40'000, 40'000, std::nullopt},
           {&exact, 40'000, 0, 40'000, std::nullopt},
           {&exact, 90'000, 0, 40'000, std::nullopt},
           {&empty, 0, 0, 0, std::nullopt},
           {&mixed, 3, 7, 5, std::nullopt},
           {&exact, UINT64_MAX - 5, 0, 40'000, std::nullopt},
       }) {
    auto part = page_part(*text, from);
    EXPECT_EQ(part.text.size(), size) << from;
    EXPECT_EQ(part.from, from);
    EXPECT_EQ(part.total, total);
    EXPECT_EQ(part.next, next) << from;
  }
  EXPECT_EQ(page_part(mixed, 2).text, "\xc3\xa9\xf0\x9f\x98\x80\xe6\xbc\xa2");
  std::string emoji;
  // 40,001 emoji of 4 bytes each: the first page holds 40,000 of them, 160,000 bytes, and one is
  // left for the next.
  for (int i = 0; i < 40'001; ++i) emoji += "\xf0\x9f\x98\x80";
  auto part = page_part(emoji, 0);
  EXPECT_EQ(part.text.size(), 160'000u);
  EXPECT_EQ(part.next, 40'000u);
  // The start is given back as asked, not pulled in to the total of 3.
  EXPECT_EQ(json::write_text(page_part("abc", 5)), R"({"text":"","from":5,"total":3,"next":null})");
}

}  // namespace
