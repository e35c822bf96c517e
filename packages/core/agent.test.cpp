/*
 * Compares two agent schemas with a golden file and checks the exact text written for an
 * installation.
 */
#include "core/agent.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::agent;

TEST(AgentRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["ClaudeCode"] = json::schema_for<ClaudeCode>();
  all["Guide"] = json::schema_for<Guide>();
  quorvel::testing::expect_golden("packages/core/golden/agent.schemas.json", all.dump(2) + "\n");
}

TEST(AgentRecords, a_missing_version_is_written_as_null) {
  EXPECT_EQ(json::write_text(ClaudeCode{}), R"({"version":null,"signedIn":false})");
  ClaudeCode found{"2.1.3 (Claude Code)", true};
  // The `j` delimiter is needed because the version ends in `)"`, which would close a plain raw
  // string early.
  EXPECT_EQ(json::write_text(found), R"j({"version":"2.1.3 (Claude Code)","signedIn":true})j");
}

}  // namespace
