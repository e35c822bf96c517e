#include "core/attachments.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"

namespace {

namespace json = quorvel_core::json;
using quorvel_core::messages::AttachmentKind;

TEST(AttachmentKinds, read_the_eight_words_only) {
  for (auto word : {"idea", "publication", "lead", "asset", "channel", "member", "setting", "strategy"}) {
    auto kind = json::read_any<AttachmentKind>(json::Value(word));
    ASSERT_TRUE(kind) << word;
    EXPECT_EQ(json::to_word(*kind), word);
  }
  EXPECT_EQ(json::read_any<AttachmentKind>(json::Value("issue")).error().message,
            "unknown variant `issue`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, `member`, "
            "`setting`, `strategy`");
  EXPECT_EQ(json::schema_for<AttachmentKind>().dump(),
            R"({"type":"string","enum":["idea","publication","lead","asset","channel","member","setting","strategy"],)"
            R"("title":"quorvel_core::messages::AttachmentKind","$schema":"https://json-schema.org/draft/2020-12/schema"})");
}

}  // namespace
