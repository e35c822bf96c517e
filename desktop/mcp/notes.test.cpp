/*
 * Runs the lead note tools through the main tool router against a fake API, checking the requests
 * sent, the answers given and the changes announced. Each test scripts the server's replies by
 * method and path before it calls the tools that need them.
 */
#include "mcp/notes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

Json note(const std::string& id, const std::string& text) {
  return {{"id", id}, {"leadId", "l/1"}, {"text", text}, {"createdAt", 1}};
}

class LeadNoteTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  LeadNoteTools() : ToolHarness(&main_tool_router) {}
  // The org given here is the one in every path scripted below, so the two change together.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
};

// Ids go percent-encoded in their path segment; texts go as given, blank or not.
TEST_F(LeadNoteTools, read_and_write_a_leads_notes_announcing_leads_after_each_write) {
  fake().route("GET", "/v1/orgs/o1/leads/l%2F1/notes",
               Reply::json(200, Json{{"notes", {note("n1", "Keep it short"), note("n0", "Reply in Arabic")}}}.dump()));
  fake().route("GET", "/v1/orgs/o1/leads/l2/notes", Reply::json(200, R"({"notes":[]})"));
  fake().route("POST", "/v1/orgs/o1/leads/l%2F1/notes", Reply::json(201, note("n2", "").dump()));
  fake().route("PUT", "/v1/orgs/o1/notes/n%201", Reply::json(200, note("n 1", "  ").dump()));

  // Both notes carry the same createdAt and n1 comes before n0, so sorting by id would fail here.
  EXPECT_EQ(answer("get_lead_notes", {{"leadId", "l/1"}}),
            (Json{{"notes", {note("n1", "Keep it short"), note("n0", "Reply in Arabic")}}}))
      << "in the server's order";
  EXPECT_EQ(answer("get_lead_notes", {{"leadId", "l2"}}), Json::parse(R"({"notes":[]})"));
  EXPECT_EQ(announced_since(), std::vector<std::string>{});

  EXPECT_EQ(answer("add_lead_note", {{"leadId", "l/1"}, {"text", ""}}), note("n2", ""));
  // Holds the add's announcement alone; the update's check below expects one entry again, not two.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["leads"])"});
  EXPECT_EQ(answer("update_lead_note", {{"noteId", "n 1"}, {"text", "  "}}), note("n 1", "  "));
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["leads"])"});

  const auto sent = fake().requests();
  // Two reads, then the POST at index 2 and the PUT at 3; a wrong count stops the test before
  // those are indexed.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].body, R"({"text":""})");
  EXPECT_EQ(sent[3].body, R"({"text":"  "})");
}

TEST_F(LeadNoteTools, remove_a_note_announcing_leads_whether_or_not_the_server_had_it) {
  struct Case {
    const char* id;
    Reply reply;
    bool changed;
  };
  // A 404 is an answer here, not a failure: it gives changed as false. Any body will do for a
  // removal, none or an empty object.
  const Case cases[] = {
      {"n1", Reply::no_content(), true},
      {"n2", Reply::json(200, "{}"), true},
      {"gone", Reply::refusal(404, "No such note."), false},
  };
  for (const auto& c : cases) {
    fake().route("DELETE", std::string("/v1/orgs/o1/notes/") + c.id, c.reply);
    EXPECT_EQ(answer("remove_lead_note", {{"noteId", c.id}}), (Json{{"changed", c.changed}})) << c.id;
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["leads"])"}) << c.id;
  }
}

TEST_F(LeadNoteTools, fail_without_announcing_when_the_server_refuses_or_answers_another_shape) {
  fake().route("POST", "/v1/orgs/o1/leads/unknown/notes", Reply::refusal(404, "No such lead."));
  // A 200 whose note lacks leadId and createdAt, so the update fails on the answer's shape rather
  // than its status.
  fake().route("PUT", "/v1/orgs/o1/notes/n1", Reply::json(200, R"({"id":"n1","text":"t"})"));
  fake().route("GET", "/v1/orgs/o1/leads/l1/notes", Reply::json(200, R"({"items":[]})"));
  // Unlike the 404 of a note already gone, a 403 makes the removal fail.
  fake().route("DELETE", "/v1/orgs/o1/notes/n2", Reply::refusal(403, "Not yours."));
  struct Case {
    const char* tool;
    Json arguments;
  };
  const Case cases[] = {
      {"add_lead_note", {{"leadId", "unknown"}, {"text", "Keep it short"}}},
      {"update_lead_note", {{"noteId", "n1"}, {"text", "t"}}},
      {"get_lead_notes", {{"leadId", "l1"}}},
      {"remove_lead_note", {{"noteId", "n2"}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(failure(c.tool, c.arguments).empty()) << c.tool;
  EXPECT_EQ(announced(), std::vector<std::string>{});

  // Drops the requests of the four calls above, so the last check speaks only for the call below.
  // A missing text is refused before anything is sent, while an empty one, as in the first test,
  // goes to the server.
  fake().forget_requests();
  auto refused = ask("add_lead_note", {{"leadId", "l1"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "failed to deserialize parameters: missing field `text`");
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
