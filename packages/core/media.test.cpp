/*
 * Pins how pictures, cards and their media are read from JSON and written back, down to the exact
 * text and the exact error messages. The tests pass literals to json::read, then look at the value
 * or at the message of the error; the longer ones loop over a table of rows. They share no state,
 * so a row or a test can be added without regard to order.
 */
#include "core/media.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::media;

TEST(MediaRecords, pin_their_schemas) {
  // Gathers the schemas of the two enums and three records into one text for the golden file, so a
  // changed word, field or description in media.hpp shows up here.
  json::Value all = json::Value::object();
  all["ImageKind"] = json::schema_for<ImageKind>();
  all["Image"] = json::schema_for<Image>();
  all["CardKind"] = json::schema_for<CardKind>();
  all["Card"] = json::schema_for<Card>();
  all["Media"] = json::schema_for<Media>();
  quorvel::testing::expect_golden("packages/core/golden/media.schemas.json", all.dump(2) + "\n");
}

TEST(MediaRecords, read_an_image_without_size_as_null_and_write_it_back) {
  auto image = json::read<Image>(R"({"kind": "photo", "url": "https://media.licdn.com/a"})");
  ASSERT_TRUE(image) << image.error().message;
  // An optional tests true when it holds a value, whatever the value, so this checks that both
  // sizes are absent; a width of 0 would fail it.
  EXPECT_FALSE(image->width || image->height);
  // Absent sizes are written as null, not left out, so the written object has the same four keys
  // for any image.
  EXPECT_EQ(json::write_text(*image), R"({"kind":"photo","url":"https://media.licdn.com/a","width":null,"height":null})");
}

TEST(MediaRecords, refuse_sizes_and_kinds_they_cannot_hold) {
  struct Row {
    const char* text;
    const char* reason;
  };
  // Messages are compared whole, so their wording is part of what is pinned. -1 and 4294967296 lie
  // just outside the u32 range and are refused for their value, while 1.5 is refused for its type.
  // The word document belongs to cards, so a picture refuses it.
  for (auto [text, reason] : {
           Row{R"({"kind": "photo", "url": "u", "width": -1})", "invalid value: integer `-1`, expected u32"},
           Row{R"({"kind": "photo", "url": "u", "width": 1.5})", "invalid type: floating point `1.5`, expected u32"},
           Row{R"({"kind": "photo", "url": "u", "height": 4294967296})",
               "invalid value: integer `4294967296`, expected u32"},
           Row{R"({"kind": "document", "url": "u"})", "unknown variant `document`, expected one of `photo`, `video`, `page`"},
       }) {
    auto r = json::read<Image>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason);
  }
  // Both ends of the range, 4294967295 and 0, are still accepted.
  EXPECT_TRUE(json::read<Image>(R"({"kind": "page", "url": "u", "width": 4294967295, "height": 0})"));
  EXPECT_EQ(json::read<Card>(R"({"kind": "photo", "title": "t"})").error().message,
            "unknown variant `photo`, expected one of `article`, `job`, `document`");
}

TEST(MediaRecords, read_a_card_with_only_its_kind_and_title) {
  EXPECT_EQ(json::read<Card>(R"({"kind": "job"})").error().message, "missing field `title`");
  // The keys come in another order than the record lists them, and the unknown key extra is
  // skipped.
  auto card = json::read<Card>(R"({"title": "Staff Engineer", "kind": "job", "extra": true})");
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->subtitle || card->url || card->image);
  Media media{{Image{ImageKind::video, "v", 640, 360}}, card.value()};
  EXPECT_EQ(json::write_text(media),
            R"({"images":[{"kind":"video","url":"v","width":640,"height":360}],)"
            R"("card":{"kind":"job","title":"Staff Engineer","subtitle":null,"url":null,"image":null}})");
  // The card may be missing, but the images may not, not even when there are none.
  EXPECT_EQ(json::read<Media>(R"({})").error().message, "missing field `images`");
}

TEST(MediaRecords, read_a_kind_as_its_word_or_as_an_object_of_the_word_holding_null) {
  struct Row {
    const char* kind;
    bool read;
  };
  // read_kind takes an object with exactly one member holding null, then reads that member's key
  // as the word. So `{}` and the two-member row fail on size, `{"job": {}}` on its value, and
  // `{"Job": null}` passes the shape check but fails as a word, case being significant. The rows
  // null and `["job"]` are not objects and go straight to the enum's reader, which refuses them.
  for (auto [kind, read] : {
           Row{R"("job")", true},
           Row{R"({"job": null})", true},
           Row{R"({"job": null, "article": null})", false},
           Row{R"({})", false},
           Row{R"({"job": {}})", false},  // only an action's answer may hold it so
           Row{R"({"job": "job"})", false},
           Row{R"({"Job": null})", false},
           Row{R"("Job")", false},
           Row{R"(null)", false},
           Row{R"(["job"])", false},
       }) {
    // The kind is spliced in as raw JSON, which is why the rows carry their own quotes and braces.
    auto card = json::read<Card>(std::string(R"({"kind": )") + kind + R"(, "title": "Staff Engineer"})");
    ASSERT_EQ(bool(card), read) << kind;
    // Both accepted forms are written as the plain word, so the object form does not survive a
    // round trip.
    if (read) {
      EXPECT_EQ(json::write_text(card->kind), R"("job")") << kind;
    }
  }
  // The first picture's object form is accepted inside the list, and the error comes from the
  // second. The message does not say which picture failed.
  auto image = json::read<Media>(R"({"images": [{"kind": {"video": null}, "url": "v"}, {"kind": "gif", "url": "g"}]})");
  EXPECT_EQ(image.error().message, "unknown variant `gif`, expected one of `photo`, `video`, `page`");
  EXPECT_EQ(json::write_text(json::read<Image>(R"({"kind": {"page": null}, "url": "p"})").value()),
            R"({"kind":"page","url":"p","width":null,"height":null})");
}

TEST(MediaRecords, refuse_what_breaks_a_reading_rule_of_an_image) {
  struct Row {
    const char* text;
    const char* reason;
  };
  // The rules hold unchanged inside a Media, with the same messages as for an image alone. Null
  // does not pass for an empty list or a string, a second url is refused instead of replacing the
  // first, and 2.0 is refused though it is a whole number.
  for (auto [text, reason] : {
           Row{R"({"images": null})", "invalid type: null, expected a sequence"},
           Row{R"({"images": [{"kind": "photo", "url": "u", "url": "v"}]})", "duplicate field `url`"},
           Row{R"({"images": [{"kind": "photo", "url": "u", "width": 4294967296}]})",
               "invalid value: integer `4294967296`, expected u32"},
           Row{R"({"images": [{"kind": "photo", "url": "u", "width": 2.0}]})",
               "invalid type: floating point `2.0`, expected u32"},
           Row{R"({"images": [], "card": {"kind": "document", "title": null}})", "invalid type: null, expected a string"},
       }) {
    auto r = json::read<Media>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
  // The largest width is kept, the unknown key alt is skipped and does not come back, and the
  // missing card is written as null.
  auto media = json::read<Media>(R"({"images": [{"kind": "photo", "url": "u", "width": 4294967295, "alt": "x"}]})");
  ASSERT_TRUE(media) << media.error().message;
  EXPECT_EQ(json::write_text(*media),
            R"({"images":[{"kind":"photo","url":"u","width":4294967295,"height":null}],"card":null})");
}

}  // namespace
