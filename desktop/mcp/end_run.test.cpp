/*
 * Drives the end_run tool through the general router against a fake API and checks three things
 * together: the request it sends, the answer it gives and the topics it announces. Each test
 * routes the server's reply first, calls the tool, then reads back what the fake received.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/router.hpp"
#include "mcp/runs.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

class EndRunTool : public ::testing::Test, protected testing::ToolHarness {
 protected:
  EndRunTool() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o"})"); }
};

// The id "r/1 x" has to travel as r%2F1%20x, or its slash would split the path into another
// segment. Fields the reply leaves out, such as slot and heardAt, are answered as null.
TEST_F(EndRunTool, ends_the_run_by_its_encoded_id_and_answers_every_field_of_it) {
  // A manual run from before runs recorded what they planned: the server leaves those out.
  fake().route("POST", "/v1/orgs/o/runs/r%2F1%20x/finish",
               Reply::json(200, R"({"id":"r/1 x","trigger":"manual","status":"failed","startedAt":5,"finishedAt":9})"));
  EXPECT_EQ(answer("end_run", {{"runId", "r/1 x"}}),
            Json::parse(R"({"id":"r/1 x","trigger":"manual","slot":null,"status":"failed","planned":null,)"
                        R"("plannedTiers":null,"startedAt":5,"heardAt":null,"finishedAt":9})"));
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["runs"])"});
}

TEST_F(EndRunTool, passes_the_servers_refusal_on_and_announces_nothing) {
  fake().route("POST", "/v1/orgs/o/runs/r1/finish", Reply::refusal(409, "The run is over already."));
  EXPECT_EQ(failure("end_run", {{"runId", "r1"}}), "The run is over already.");
  fake().route("POST", "/v1/orgs/o/runs/r1/finish", Reply::refusal(403, "Only an admin can end another member's run."));
  EXPECT_EQ(failure("end_run", {{"runId", "r1"}}), "Only an admin can end another member's run.");
  EXPECT_TRUE(announced().empty());
  // A missing id, an id of the wrong type and an unknown member each give -32602, JSON-RPC's code
  // for invalid params.
  for (const Json& wrong : {Json::object(), Json{{"runId", 1}}, Json{{"runId", "r1"}, {"force", true}}}) {
    SCOPED_TRACE(wrong.dump());
    auto result = ask("end_run", wrong);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, -32602);
  }
  // These are the two refusals above: malformed arguments sent nothing to the server.
  EXPECT_EQ(fake().requests().size(), 2u);
}

}  // namespace
}  // namespace quorvel::mcp
