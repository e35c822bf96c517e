/*
 * Pins how channel records look in JSON: their schemas against a golden file, and their text by
 * reading a channel and writing it again.
 */
#include "core/channels.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::channels;

// A changed key or description in either record shows up as a difference from the golden file,
// which must then be updated with it.
TEST(ChannelRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Channel"] = json::schema_for<Channel>();
  all["Channels"] = json::schema_for<Channels>();
  quorvel::testing::expect_golden("packages/core/golden/channels.schemas.json", all.dump(2) + "\n");
}

TEST(ChannelRecords, write_every_member_with_the_owner_in_its_tagged_form) {
  struct Row {
    const char* owner;  // as the server sends it; nullptr leaves it out
    const char* written;
  };
  // A missing owner and a null one are written alike, as null. The org row drops "since", because
  // OrgOwned is closed in its schema only.
  for (auto [owner, written] : {
           Row{nullptr, "null"},
           Row{"null", "null"},
           Row{R"({"kind":"org","since":1})", R"({"kind":"org"})"},
           Row{R"({"kind":"member","memberId":"u1"})", R"({"kind":"member","memberId":"u1"})"},
       }) {
    // Left without its closing brace, so the owner can be added before line end. "extra" must be
    // skipped, and the empty displayName must stay "" and not become null.
    std::string text = R"({"platform":"linkedin","platformId":"linkedin-1","displayName":"","extra":true)";
    if (owner) text += std::string(R"(,"owner":)") + owner;
    auto channel = json::read<Channel>(text + "}");
    ASSERT_TRUE(channel) << channel.error().message;
    EXPECT_EQ(json::write_text(*channel),
              std::string(R"({"platform":"linkedin","platformId":"linkedin-1","displayName":"","username":null,)"
                          R"("profileImageUrl":null,"profileUrl":null,"connectionStatus":null,"owner":)") +
                  written + "}")
        << text;
  }
  // Compares only the first 26 characters, up to the comma, so the rest of the message may change.
  EXPECT_EQ(json::read<Channel>(R"({"platform":"myspace","platformId":"m-1"})").error().message.substr(0, 26),
            "unknown variant `myspace`,");
  EXPECT_EQ(json::read<Channel>(R"({"platform":"linkedin"})").error().message, "missing field `platformId`");
}

}  // namespace
