/*
 * Calls the run tools through a router cut from the main catalogue, with a fake API answering in
 * the server's place, and checks both the requests sent and the answers given. Each test routes
 * the paths it needs, then uses the harness's answer for a success or failure for an error
 * sentence. Scrapes are built to an exact byte size so that the page cut can be checked at its
 * edge. The fixture's start supplies a token and the organisation "o", which is why the expected
 * paths begin with /v1/orgs/o.
 */
#include "mcp/runs.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_router.hpp"
#include "mcp/router.hpp"
#include "transport/answer_limit.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;
namespace scrapes = quorvel::core::scrapes;

// Built on the first call and shared by the tests after it; the fixture passes this function's
// address, not a router.
const Router& run_router() {
  static const Router router = testing::tools_named(main_tool_router(), {"get_run", "list_run_checks", "run_now"});
  return router;
}

// A failed scrape whose compact JSON is exactly `bytes` long, its error padded to fit.
scrapes::Scrape scrape_of(int n, std::size_t bytes) {
  // `bytes` must be at least the JSON size with an empty error: the padding is an unsigned
  // difference, so a smaller value would wrap to a huge length.
  scrapes::Scrape s;
  s.id = "s" + std::to_string(n);
  s.run_id = "r1";
  s.lead_id = "l" + std::to_string(n);
  s.status = scrapes::Status::failed;
  s.error = "";
  s.started_at = 1;
  s.finished_at = 2;
  // Measured with the error still empty, so its key and quotes are counted already; an x needs no
  // escaping and adds exactly one byte.
  s.error = std::string(bytes - core::json::write_text(s).size(), 'x');
  return s;
}

std::string page_of(const std::vector<scrapes::Scrape>& scrapes, const char* next) {
  return core::json::write_text(scrapes::CheckPage{scrapes, next ? std::optional<std::string>(next) : std::nullopt});
}

// Ids run from s1 to s<count>, so after a cut that keeps 40 the first scrape left out is s41.
std::vector<scrapes::Scrape> scrapes_of(int count, std::size_t bytes) {
  std::vector<scrapes::Scrape> out;
  for (int i = 1; i <= count; ++i) out.push_back(scrape_of(i, bytes));
  return out;
}

class RunTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  RunTools() : ToolHarness(&run_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o"})"); }

  std::string last_target() { return fake().requests().back().target; }
};

TEST_F(RunTools, publish_their_schemas) {
  Json all = Json::object();
  // The ordered JSON keeps the routes' order, so the golden text depends on that order as well as
  // on the schemas.
  for (const auto& route : run_router().routes())
    all[route.tool.name] = {{"input", *route.tool.input_schema}, {"output", *route.tool.output_schema}};
  testing::expect_golden("desktop/golden/mcp.run_schemas.json", all.dump(2) + "\n");
}

TEST_F(RunTools, ask_for_fifty_checks_unless_told_and_keep_the_limit_within_one_to_a_hundred) {
  fake().route("GET", "/v1/orgs/o/runs/r%201/scrapes", Reply::json(200, page_of({}, nullptr)));
  struct Row {
    Json arguments;
    const char* target;
  };
  // No limit gives 50, 0 is raised to 1 and 500 lowered to 100. The space is encoded as %20 both
  // in the path and in the cursor, which travels as `from`.
  for (const auto& row : {
           Row{{{"runId", "r 1"}}, "/v1/orgs/o/runs/r%201/scrapes?limit=50"},
           Row{{{"runId", "r 1"}, {"limit", 0}}, "/v1/orgs/o/runs/r%201/scrapes?limit=1"},
           Row{{{"runId", "r 1"}, {"limit", 500}, {"cursor", "s 7"}}, "/v1/orgs/o/runs/r%201/scrapes?from=s%207&limit=100"},
       }) {
    answer("list_run_checks", row.arguments);
    EXPECT_EQ(last_target(), row.target) << row.arguments.dump();
  }
}

TEST_F(RunTools, cut_a_page_at_forty_thousand_bytes_and_name_the_first_scrape_left_out) {
  struct Row {
    const char* name;
    std::vector<scrapes::Scrape> page;
    const char* server_next;
    std::size_t kept;
    Json next;
  };
  // The first row lands on the edge: 40 scrapes of 1000 bytes make 40000 and stay, the 41st would
  // pass it, so s41 replaces the server's s51. A first scrape is kept whatever its size, or the
  // page would be empty and the caller could not move on.
  const Row rows[] = {
      {"fifty of 1000 bytes", scrapes_of(50, 1000), "s51", 40, "s41"},
      {"a first scrape over the budget alone", scrapes_of(3, 40001), nullptr, 1, "s2"},
      {"the last page alone over the budget", scrapes_of(1, 50000), nullptr, 1, nullptr},
      {"a page that fits keeps the server's next", scrapes_of(4, 10000), "s5", 4, "s5"},
      {"a last page that fits", scrapes_of(39, 1000), nullptr, 39, nullptr},
  };
  for (const auto& row : rows) {
    fake().route("GET", "/v1/orgs/o/runs/r1/scrapes", Reply::json(200, page_of(row.page, row.server_next)));
    auto page = answer("list_run_checks", {{"runId", "r1"}, {"limit", 100}});
    ASSERT_EQ(page["scrapes"].size(), row.kept) << row.name;
    EXPECT_EQ(page["next"], row.next) << row.name;
    EXPECT_EQ(page["scrapes"].back()["id"], "s" + std::to_string(row.kept)) << row.name;
    std::size_t bytes = 0;
    for (const auto& s : page["scrapes"]) bytes += s.dump().size();
    // A scrape kept alone may exceed the budget by itself, so the sum is checked just for longer
    // pages.
    if (row.kept > 1) {
      EXPECT_LE(bytes, checks_answer_bytes) << row.name;
    }
  }
  // Passed back as the cursor, the next page starts at the scrape left out.
  answer("list_run_checks", {{"runId", "r1"}, {"cursor", "s41"}});
  EXPECT_EQ(last_target(), "/v1/orgs/o/runs/r1/scrapes?from=s41&limit=50");
}

TEST_F(RunTools, tell_a_run_or_why_not) {
  fake().route("GET", "/v1/orgs/o/runs/r%201",
               Reply::json(200, R"({"id":"r 1","trigger":"manual","status":"succeeded","startedAt":1,"finishedAt":2})"));
  // Both scrapes are failed ones, which gives the two checks and the two failures expected in the
  // details.
  fake().route("GET", "/v1/orgs/o/runs/r%201/scrapes", Reply::json(200, page_of(scrapes_of(2, 300), nullptr)));
  auto details = answer("get_run", {{"runId", "r 1"}});
  EXPECT_EQ(details["checks"], 2);
  EXPECT_EQ(details["report"]["failed"], 2);
  EXPECT_TRUE(details["report"]["planned"].is_null());
  EXPECT_EQ(details["run"]["id"], "r 1");

  // A 404 becomes the tool's own sentence, with the id's trailing space kept; the 403 and 400
  // below pass on the server's words.
  fake().route("GET", "/v1/orgs/o/runs/Gone%20", Reply::refusal(404, "No such run."));
  EXPECT_EQ(failure("get_run", {{"runId", "Gone "}}), "no run with id Gone ");
  fake().route("GET", "/v1/orgs/o/runs/mine", Reply::refusal(403, "Not your organisation."));
  EXPECT_EQ(failure("get_run", {{"runId", "mine"}}), "Not your organisation.");
  fake().route("GET", "/v1/orgs/o/runs/mine/scrapes", Reply::refusal(400, "Bad cursor."));
  EXPECT_EQ(failure("list_run_checks", {{"runId", "mine"}, {"cursor", "?"}}), "Bad cursor.");
}

// A record's answer past the answer limit reaches the caller as the client's sentence.
TEST_F(RunTools, a_run_whose_answer_is_too_large_is_refused_with_the_sentence) {
  // The limit is shared by the whole process, so the old value is put back before the sentence is
  // checked. The 1 MiB reply is far past the 64 KiB set here.
  const auto saved = cloud::limits::answer_limit().exchange(std::size_t(64) << 10);
  Reply large;
  large.streamed = std::size_t(1) << 20;
  fake().route("GET", "/v1/orgs/o/runs/r1", large);
  fake().route("GET", "/v1/orgs/o/runs/r1/scrapes", large);
  const std::string sentence = failure("get_run", {{"runId", "r1"}});
  cloud::limits::answer_limit().store(saved);
  EXPECT_EQ(sentence, "the server's answer passed 64 KiB, more than Quorvel reads in one answer");
}

// The start and its sentences are the use-case's (the run commands' tests): the tool hands its
// refusal back unchanged. The tool harness's state has no monitor, which reads as a run in progress.
TEST_F(RunTools, hand_back_what_keeps_a_run_from_starting) {
  EXPECT_EQ(failure("run_now", Json::object()), "a run is already in progress");
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
