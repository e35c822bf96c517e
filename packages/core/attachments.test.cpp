/*
 * Checks the words for kinds of attachment and the JSON of the snapshots that travel with them.
 * The first test takes every word from JSON to the enum and back, and pins the error and schema as
 * text. The second writes each snapshot to a golden file, then reads them through Attached, a
 * small tagged variant that puts a snapshot's members next to its kind.
 */
#include "core/attachments.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "core/json/codec.hpp"
#include "core/messages.hpp"
#include "support/golden.hpp"

namespace fixture {

namespace json = quorvel::core::json;
using namespace quorvel::core::messages;

// Stands for a message's attachment: each kind carries its snapshot's members beside `kind`.
struct Attached : std::variant<IdeaSnapshot, PublicationSnapshot, Snapshot> {
  using variant::variant;
  // Maps three words to the three snapshot types. The order matters to the schema check below,
  // which finds the strategy branch at index 2.
  static constexpr auto describe() {
    return json::tagged<Attached>("kind", "", json::kind<IdeaSnapshot>("idea"),
                                  json::kind<PublicationSnapshot>("publication"), json::kind<Snapshot>("strategy"));
  }
};
QV_JSON(Attached);
// The codec is declared and defined side by side here, where the library's types split the two
// between header and source.
QV_JSON_DEFINE(Attached)

}  // namespace fixture

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::messages;

TEST(AttachmentKinds, read_the_eight_words_only) {
  for (auto word : {"idea", "publication", "lead", "asset", "channel", "member", "setting", "strategy"}) {
    auto kind = json::read_any<AttachmentKind>(json::Value(word));
    ASSERT_TRUE(kind) << word;
    // Going back to the word shows that each one maps to its own enumerator, not merely that it is
    // accepted.
    EXPECT_EQ(json::to_word(*kind), word);
  }
  EXPECT_EQ(json::read_any<AttachmentKind>(json::Value("issue")).error().message,
            "unknown variant `issue`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, `member`, "
            "`setting`, `strategy`");
  // Compared as text, so the order of the schema's keys counts as well. The title spells the
  // namespace `quorvel_core`, unlike the C++ one.
  EXPECT_EQ(json::schema_for<AttachmentKind>().dump(),
            R"({"type":"string","enum":["idea","publication","lead","asset","channel","member","setting","strategy"],)"
            R"("title":"quorvel_core::messages::AttachmentKind","$schema":"https://json-schema.org/draft/2020-12/schema"})");
}

TEST(MessageSnapshots, pin_their_json_and_stand_inline_in_an_attachment) {
  json::Value records = json::Value::object();
  records["IdeaSnapshot"] = json::write(IdeaSnapshot{"i1", "# Why\nwe hire slowly", {"Hiring"}, 1792000000000});
  records["PublicationSnapshot"] =
      json::write(PublicationSnapshot{"p1", quorvel::core::publications::Status::draft, "We are hiring.", {"linkedin-1"},
                                      std::nullopt, std::nullopt, {}, {}, 1792000000000});
  records["Snapshot"] =
      json::write(Snapshot{"voice.tone", "Voice › Tone", json::Value::array({"warm", "plain"}), 1792000000000});
  quorvel::testing::expect_golden("packages/core/golden/snapshots.records.json", records.dump(2) + "\n");
  EXPECT_EQ(records["PublicationSnapshot"]["scheduledAt"], nullptr);
  EXPECT_EQ(records["PublicationSnapshot"]["firstComment"], nullptr);
  // A publication without files carries an empty list, not null.
  EXPECT_EQ(records["PublicationSnapshot"]["files"], json::Value::array());

  auto strategy = json::read<fixture::Attached>(
      R"({"kind": "strategy", "id": "voice.tone", "title": "Voice › Tone", "data": ["warm", "plain"], "takenAt": 1})");
  ASSERT_TRUE(strategy) << strategy.error().message;
  // The snapshot's data is kept as plain JSON, so the array comes back unchanged.
  EXPECT_EQ(std::get<Snapshot>(*strategy).data, json::Value::array({"warm", "plain"}));
  // The snapshot stays closed inside the variant. Its `kind` is taken as the tag: it is neither
  // refused as unknown nor named among the expected fields.
  EXPECT_EQ(json::read<fixture::Attached>(R"({"kind": "idea", "id": "i", "body": "b", "tags": [], "takenAt": 1, "x": 1})")
                .error()
                .message,
            "unknown field `x`, expected one of `id`, `body`, `tags`, `takenAt`");
  auto schema = json::schema_for<fixture::Attached>();
  // The snapshot's schema must stand inside its branch, not as a shared definition. $defs may be
  // missing altogether, so its presence is tested before it is looked into.
  EXPECT_FALSE(schema.contains("$defs") && schema["$defs"].contains("Snapshot"));
  EXPECT_EQ(schema["oneOf"][2]["properties"]["kind"], json::Value::parse(R"({"type": "string", "const": "strategy"})"));
  // With additional properties barred, the branch must list `kind` among its own properties, or
  // the schema would refuse the very tag that selects it.
  EXPECT_EQ(schema["oneOf"][2]["additionalProperties"], false);
}

}  // namespace
