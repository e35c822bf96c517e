/*
 * Holds the argument records of the tools to one contract: each reads its own JSON form, writes it
 * back unchanged, lists a closed schema and refuses an unknown key. A table names one filled
 * example for each record, and row() turns the record's type into a check that a single loop can
 * run. The tests after the table cover what it can't show: words outside a list, missing fields,
 * and the bounds of a page by cursor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "core/json/tool.hpp"
#include "mcp/account.hpp"
#include "mcp/activities.hpp"
#include "mcp/extension.hpp"
#include "mcp/keys.hpp"
#include "mcp/knowledge.hpp"
#include "mcp/leads.hpp"
#include "mcp/logs.hpp"
#include "mcp/records.hpp"
#include "mcp/tags.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

// One argument record with arguments that fill every field it names: it must read them, write
// them back unchanged, and refuse them with one key more.
struct RecordCase {
  const char* name;
  Json arguments;
  // Hides the record's type behind one signature, so that rows for different records can stand in
  // one vector.
  std::function<void(const Json&)> check;
};

// Args can't be deduced, so each row names its record. The name is passed as well because it is
// what SCOPED_TRACE prints when a check fails.
template <class Args>
RecordCase row(const char* name, Json arguments) {
  return {name, std::move(arguments), [](const Json& given) {
            // The result holds a pointer to the schema, so the first star below opens the result
            // and the second follows the pointer.
            auto input = core::json::input_schema(core::json::ops_of<Args>());
            ASSERT_TRUE(input) << input.error().message;
            EXPECT_EQ((**input)["additionalProperties"], false);
            EXPECT_FALSE((**input).contains("title"));
            auto read = core::json::read_arguments<Args>(&given);
            ASSERT_TRUE(read) << read.error().message;
            // ordered_json compares objects with their key order, so a row has to list its fields
            // in the order the record writes them. A field that is written as null when empty has
            // to stand in the row as null, as `cursor` does for ArchivedLeadsArgs.
            EXPECT_EQ(Json::parse(core::json::write_text(*read)), given);
            // A copy, since the row's own arguments are const. With one key added to arguments
            // that have just been read, the extra key is the sole ground for the refusal.
            Json more = given;
            more["extra"] = 1;
            auto refused = core::json::read_arguments<Args>(&more);
            ASSERT_FALSE(refused);
            EXPECT_TRUE(refused.error().message.starts_with(core::json::deserialize_prefix));
          }};
}

TEST(ToolArgumentRecords, read_their_own_form_and_refuse_a_key_they_do_not_name) {
  // The values are chosen to pass the reader, edges among them: a limit of 0, empty lists, an
  // empty key and null for optional text. A new argument record needs a row here to be held to the
  // contract.
  const std::vector<RecordCase> cases{
      row<ActivityItemArgs>("ActivityItemArgs", {{"activityId", "a/1"}}),
      row<CursorArgs>("CursorArgs", {{"cursor", "r9"}, {"limit", 20}}),
      row<LeadArgs>("LeadArgs", {{"leadId", "l1"}}),
      row<ProposalArgs>("ProposalArgs", {{"proposalId", "p1"}}),
      row<account::PictureArgs>("PictureArgs", {{"path", "/home/maya/Pictures/me.jpg"}}),
      row<account::OrgArgs>("OrgArgs", {{"orgId", "o1"}}),
      row<activities::ActivityArgs>(
          "ActivityArgs",
          {{"kind", "comment"}, {"leadIds", {"l1", "l2"}}, {"importance", "high"}, {"cursor", "a9"}, {"limit", 7}}),
      row<activities::CountActivityArgs>("CountActivityArgs", {{"kind", "post"}, {"leadIds", Json::array()}}),
      row<leads::LeadActivitiesArgs>("LeadActivitiesArgs", {{"leadId", "l1"}, {"cursor", "a1"}, {"limit", 0}}),
      row<leads::FindLeadArgs>("FindLeadArgs", {{"profile", "linkedin.com/in/maya"}}),
      row<leads::RemoveLeadArgs>("RemoveLeadArgs", {{"lead", "l1"}}),
      row<leads::RemoveLeadsArgs>("RemoveLeadsArgs", {{"leads", {"l1", "linkedin.com/in/maya"}}}),
      row<leads::ArchivedLeadsArgs>("ArchivedLeadsArgs", {{"search", "cairo"}, {"cursor", nullptr}, {"limit", 500}}),
      row<leads::AddLeadsArgs>("AddLeadsArgs",
                               {{"profiles", {"linkedin.com/in/maya"}},
                                {"details",
                                 {{{"profile", "linkedin.com/in/maya"},
                                   {"name", "Maya"},
                                   {"headline", nullptr},
                                   {"location", "Cairo, Egypt"},
                                   {"pictureUrl", nullptr}}}}}),
      row<leads::BlockArgs>("BlockArgs", {{"profiles", Json::array()}}),
      row<leads::AssignLeadsArgs>("AssignLeadsArgs", {{"leads", {"l1"}}, {"owner", "u2"}}),
      row<event_log::LogsArgs>("LogsArgs", {{"limit", 30}, {"level", "warn"}}),
      row<keys::TokenArgs>("TokenArgs", {{"token", "apify_api_x"}}),
      row<keys::ZezarirKeyArgs>("ZezarirKeyArgs", {{"key", ""}}),
      row<keys::PlatformArgs>("PlatformArgs", {{"platformId", "linkedin-Xk3b9Qm2Lp"}}),
      row<knowledge_sources::InstructionsArgs>("InstructionsArgs", {{"text", "Write short."}}),
      row<knowledge_sources::FolderArgs>("FolderArgs", {{"path", "/home/maya/Notes"}}),
      row<knowledge_sources::IdArgs>("IdArgs", {{"id", "k1"}}),
      row<knowledge_sources::FileNameArgs>("FileNameArgs", {{"name", "bio.md"}}),
      row<knowledge_sources::LinkArgs>("LinkArgs", {{"url", "example.com/about"}}),
      row<knowledge_sources::FileArgs>("FileArgs", {{"name", "bio.md"}, {"text", "Maya writes."}}),
      row<tags::TagArgs>("TagArgs", {{"name", "Job post"}, {"description", "A job they share"}}),
      row<tags::TagEditArgs>("TagEditArgs", {{"tagId", "t1"}, {"name", "Jobs"}, {"description", "Hiring"}}),
      row<tags::PriorityTagsArgs>("PriorityTagsArgs", {{"tagIds", {"t2", "t1"}}}),
      row<tags::TagIdArgs>("TagIdArgs", {{"tagId", "t1"}}),
      row<tags::ActivityImportanceArgs>("ActivityImportanceArgs", {{"activityId", "a1"}, {"importance", "low"}}),
      row<tags::ActivityTagsArgs>("ActivityTagsArgs", {{"activityId", "a1"}, {"tags", Json::array()}}),
      row<browser::CheckExtensionArgs>("CheckExtensionArgs", {{"version", "0.2.0"}}),
      row<browser::LaunchArgs>("LaunchArgs", {{"enabled", true}}),
  };
  // The ASSERT macros in a check return from that check alone, so one failing record doesn't keep
  // the rest from being tried.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(c.arguments);
  }
}

TEST(ToolArgumentRecords, refuse_words_outside_their_lists_and_missing_fields) {
  // The keys and their types are right and just the word is not in the list, so the refusal comes
  // from the value. `low` reads in the table above.
  const Json medium_word = {{"activityId", "a1"}, {"importance", "urgent"}};
  EXPECT_FALSE(core::json::read_arguments<tags::ActivityImportanceArgs>(&medium_word));
  // The same arguments read in the table once `description` is there, so leaving it out is what is
  // refused.
  const Json no_description = {{"tagId", "t1"}, {"name", "Jobs"}};
  EXPECT_FALSE(core::json::read_arguments<tags::TagEditArgs>(&no_description));
  const Json no_enabled = Json::object();
  EXPECT_FALSE(core::json::read_arguments<browser::LaunchArgs>(&no_enabled));
  const Json level = {{"level", "debug"}};
  EXPECT_FALSE(core::json::read_arguments<event_log::LogsArgs>(&level));
  // The rule reaches into nested records: `profiles` is fine, but an item of `details` must name
  // its profile, even when it gives a name.
  const Json item_without_profile = {{"profiles", {"linkedin.com/in/maya"}}, {"details", {{{"name", "Maya"}}}}};
  EXPECT_FALSE(core::json::read_arguments<leads::AddLeadsArgs>(&item_without_profile));
  // `details` as a whole may be left out, and then reads as an empty list rather than as a
  // failure.
  const Json without_details = {{"profiles", {"linkedin.com/in/maya"}}};
  auto read = core::json::read_arguments<leads::AddLeadsArgs>(&without_details);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->details.empty());
}

TEST(ToolArgumentRecords, a_page_by_cursor_may_name_nothing) {
  const Json nothing = Json::object();
  auto read = core::json::read_arguments<CursorArgs>(&nothing);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->cursor, std::nullopt);
  EXPECT_EQ(read->limit, std::nullopt);
  // The limit must fit 32 bits without a sign: -1 is below the range, and 4294967296 is 2 to the
  // power 32, one past the largest value, 4294967295. A number is not turned into text for the
  // cursor.
  for (const Json& wrong : {Json{{"limit", -1}}, Json{{"limit", 4294967296}}, Json{{"cursor", 3}}}) {
    SCOPED_TRACE(wrong.dump());
    EXPECT_FALSE(core::json::read_arguments<CursorArgs>(&wrong));
  }
}

}  // namespace
}  // namespace quorvel::mcp
