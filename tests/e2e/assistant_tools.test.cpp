// A chat turn whose engine (the fake `claude`) calls a page tool the way Claude Code does: it starts
// the command of its --mcp-config, here the real `quorvel --mcp` bridge, which joins the application's
// MCP server on its socket; the call and its result then stand in the chat as one tool message.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "agent/args.hpp"
#include "agent/assistant.hpp"
#include "app_state.hpp"
#include "headless_app.hpp"
#include "kept_pages/kept.hpp"
#include "knowledge/store.hpp"
#include "mcp/server.hpp"
#include "skills/store.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Runs one chat turn from question to answer inside the test process. The fixture builds an
// application state with knowledge and skill stores, serves MCP on a socket in a temporary home,
// and names the real executable as the engine's tool bridge. The test then scripts the fake engine
// and the API replies, runs the turn to its end, and compares what both fakes recorded. Script and
// routes must stand before the turn starts, and the recordings are read only once it has finished.
constexpr const char* org = "/v1/orgs/o1";

// As a base class, the harness is built before the members declared here and destroyed after them.
class AssistantTools : public ::testing::Test, protected AppHarness {
 protected:
  void SetUp() override {
    fs::create_directories(home.data_folder());
    // Replaces the mode instead of adding to it, so the folder ends at 0700 whatever the umask
    // left for group and others.
    fs::permissions(home.data_folder(), fs::perms::owner_all);
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.knowledge_store = knowledge::Store::open(app().executor(), folder() / "knowledge", nullptr).value();
      parts.skills_store = skills::Store::open(app().executor(), folder() / "skills", folder() / "scratch").value();
    });
    // Needs the finished state, so it follows start().
    mcp::serve(app().executor(), state());
    // Serving begins asynchronously, so the test waits until the socket answers; a fatal failure
    // in SetUp also keeps the test body from running.
    ASSERT_TRUE(listens_within(home.data_folder() / "mcp.sock", 10s));
    // The run's MCP server is the executable under test, not this test program.
    state()->assistant->mcp_config = [] {
      return quorvel::core::Result<std::string>(
          agent::mcp_config(json{{"command", quorvel_executable()}, {"args", json::array({"--mcp"})}}));
    };
    claude.on_path();
  }

  // home comes first because home_variable is built from its path; destruction in reverse order
  // ends the variable before the folder it names.
  TempHome home;
  HomeVariable home_variable{home.path()};
  FakeClaude claude{folder() / "claude"};
};

TEST_F(AssistantTools, a_page_tool_called_through_the_real_bridge_is_posted_with_its_output) {
  // The page is kept before the engine is scripted, because the tool input has to carry the id
  // that keeping it produced.
  auto kept = page::keep_page(state()->kept_pages,
                              page::Page{"https://example.com/ada", "Ada Lovelace", "<p>Notes</p>", "Ada wrote notes.", {}});
  ASSERT_TRUE(kept);
  const json input = {{"pageId", kept->id}};
  claude.run()
      .tool("toolu_1", "read_page", input)
      .line(R"({"type":"result","result":"Ada's page holds her notes."})")
      .exit(0);

  fake().route("GET", std::string(org) + "/chats/c1",
               Reply::json(200, R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":1},"messages":[],"session":null})"));
  fake().route("GET", std::string(org) + "/me/settings",
               Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                                R"("scheduling":true,"advanced":false,"timeZone":"UTC","folders":[],"instructions":null,)"
                                R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})"));
  fake().route("GET", std::string(org) + "/knowledge", Reply::json(200, R"({"files":[],"links":[]})"));
  fake().route("GET", std::string(org) + "/repositories", Reply::json(200, R"({"repositories":[]})"));
  fake().route("GET", std::string(org) + "/skills", Reply::json(200, R"({"skills":[]})"));
  // The id in this reply, t1, is the one the turn must use when it reports the tool's end to
  // /messages/t1/tool.
  fake().route("POST", std::string(org) + "/chats/c1/tools",
               Reply::json(200, R"({"id":"t1","chatId":"c1","role":"tool","text":"read_page","toolStatus":"running",)"
                                R"("images":[],"createdAt":2})"));
  fake().route("PUT", std::string(org) + "/messages/t1/tool", Reply::no_content());
  fake().route("PUT", std::string(org) + "/chats/c1/session", Reply::no_content());
  fake().route("POST", std::string(org) + "/chats/c1/messages",
               Reply::json(200, R"({"id":"m2","chatId":"c1","role":"claude","text":"","images":[],"createdAt":3})"));

  auto& assistant = state()->assistant;
  {
    // The test calls answer() directly, so it marks the chat as being answered itself. The inner
    // scope releases the lock before the turn runs.
    std::lock_guard guard(assistant->lock);
    assistant->answering_chats.insert("c1");
  }
  auto answered = run_task(app().executor(), assistant::answer(assistant, {"c1", "What is on this page?", {}, false}));
  ASSERT_TRUE(answered.ok());

  std::vector<std::string> order;
  json started, ended;
  std::string answer;
  for (const auto& r : fake().requests()) {
    // Reads are left out, so the expected order pins the writes alone and the turn may fetch its
    // settings and lists in whatever order it likes.
    if (r.method == "GET") continue;
    order.push_back(r.method + " " + r.target);
    if (r.target == std::string(org) + "/chats/c1/tools") started = json::parse(r.body);
    if (r.target == std::string(org) + "/messages/t1/tool") ended = json::parse(r.body);
    if (r.target == std::string(org) + "/chats/c1/messages") answer = json::parse(r.body)["text"];
  }
  // The tool message is opened before it is completed, and the session is stored before the answer
  // is posted.
  EXPECT_EQ(order, (std::vector<std::string>{"POST /v1/orgs/o1/chats/c1/tools", "PUT /v1/orgs/o1/messages/t1/tool",
                                             "PUT /v1/orgs/o1/chats/c1/session", "POST /v1/orgs/o1/chats/c1/messages"}));
  // ordered_json compares members in sequence, so this also pins "name" ahead of "input".
  EXPECT_EQ(started, (json{{"name", "read_page"}, {"input", input}}));
  EXPECT_EQ(ended["status"], "done");
  const auto output = ended["output"].get<std::string>();
  // The title appears in neither the tool input nor the engine's script, so finding it shows that
  // the call reached the kept page.
  EXPECT_NE(output.find("Ada Lovelace"), std::string::npos) << output;
  EXPECT_EQ(answer, "Ada's page holds her notes.");

  auto runs = claude.runs();
  ASSERT_EQ(runs.size(), 1u);
  // The value after the flag is parsed as JSON itself, not as the path of a file.
  auto config = json::parse(runs[0].argv[std::distance(runs[0].argv.begin(),
                                                        std::find(runs[0].argv.begin(), runs[0].argv.end(),
                                                                  "--mcp-config")) + 1]);
  EXPECT_EQ(config["mcpServers"]["quorvel"]["command"], quorvel_executable());
  // The bridge the fake started has ended with the run.
  EXPECT_TRUE(group_gone(runs[0].pgid));
}

}  // namespace
}  // namespace quorvel::testing
