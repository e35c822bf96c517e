/*
 * Drives the skill tools from the outside, as an MCP client would, and checks what comes back and
 * what leaves the application. The listing tests read the routers directly. The others go through
 * the `SkillTools` fixture, which starts the application against a fake API and a fake GitHub,
 * sends a `tools/call` request through `handle_request` and then looks at three traces: the tool's
 * result, the requests the fake API received and the changes announced. A refusal is checked by
 * its sentence and, where it must come early, by the absence of API requests.
 */
#include "mcp/skills.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "mcp/info.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "skills/archive.hpp"
#include "skills/github.hpp"
#include "state/shared.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/fake_github.hpp"
#include "support/golden.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Compares the whole listing as text, so a changed description, schema or order of members fails
// until the golden file is changed with it.
TEST(SkillToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(skills_tool_router());
  testing::expect_golden("desktop/golden/mcp.skill_tools.json", listed.dump(2) + "\n");
}

TEST(SkillToolListing, is_served_by_both_routers) {
  for (const Router* router : {&general_router(), &extension_router()})
    for (const char* name : {"list_skills", "use_skill", "read_skill_file", "create_skill", "update_skill",
                             "import_skill", "set_skill_enabled", "remove_skill"})
      EXPECT_NE(router->find(name), nullptr) << name;
}

class SkillTools : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Points GitHub at the fake's origin before the application starts, then sets fixed API answers:
  // the list stays empty even after a create, and an upload is answered with `skill_json` whatever
  // it holds.
  void SetUp() override {
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) { parts.github_origin = github.origin(); });
    fake().route("GET", "/v1/orgs/o1/skills", Reply::json(200, R"({"skills":[]})"));
    fake().route("POST", "/v1/orgs/o1/skills", Reply::json(201, skill_json));
  }
  // The resolve override is set through a free function and would outlast the fixture, so it is
  // cleared here even when a test stops early.
  void TearDown() override { quorvel::skills::github::testing::set_resolve(std::nullopt); }

  // Runs one tool call on a new server over the same application state. A tool that refuses still
  // gives an ok result, with `isError` true. Only a protocol error fails the expectation here, and
  // the caller then gets a null Json.
  Json call(std::string name, Json arguments) {
    Server server = Server::create(state());
    Request request{"tools/call", Json{{"name", std::move(name)}, {"arguments", std::move(arguments)}}, std::nullopt};
    // For this peer, arguments that do not read come back as a tool result with `isError`, which
    // the refusal test below relies on.
    auto result = testing::run_task(app().executor(), handle_request(server, request, Peer{"claude-ai", "2025-06-18"}));
    EXPECT_TRUE(result.ok()) << result.error().message;
    return result ? result->as_value() : Json();
  }
  static std::string text_of(const Json& result) { return result["content"][0]["text"].get<std::string>(); }

  // The SKILL.md of the one archive uploaded since the last look.
  std::string uploaded_skill_md() {
    std::string text;
    for (auto& r : fake().requests()) {
      // Skips the requests that carry no archive, such as a GET of the skill list.
      if (r.method != "POST") continue;
      auto unpacked = quorvel::skills::unzip(r.body);
      EXPECT_TRUE(unpacked.ok()) << unpacked.error().message;
      if (!unpacked) continue;
      for (auto& f : unpacked->files)
        if (f.path == "SKILL.md") text = f.bytes;
    }
    // Without this the next look would unpack the earlier upload as well. When nothing was
    // uploaded the text stays empty.
    fake().forget_requests();
    return text;
  }

  const std::string skill_json =
      R"({"id":"sk1","name":"brand-carousel","description":"d","license":null,"compatibility":null,"source":"written",)"
      R"("sourceUrl":null,"enabled":true,"scripts":false,"version":"v1","bytes":1,"createdBy":"u","updatedBy":"u",)"
      R"("createdAt":1,"updatedAt":1})";
  testing::FakeGithub github;
};

TEST_F(SkillTools, create_skill_writes_its_skill_md_from_the_three_fields) {
  struct Case {
    Json arguments;
    std::string text;
  };
  // The first case shows the trimming: outer white space goes from all three fields, and the body
  // ends in one newline. The second shows the quoting: quotes, backslashes, tabs and newlines
  // inside the description are escaped, and instructions of white space alone leave no body after
  // the closing `---`.
  for (const auto& [arguments, text] : std::vector<Case>{
           {{{"name", " brand-carousel\n"}, {"description", " Lays out.\t"}, {"instructions", "\n# Steps\nDo it.\n\n"}},
            "---\nname: brand-carousel\ndescription: \"Lays out.\"\n---\n\n# Steps\nDo it.\n"},
           {{{"name", "brand-carousel"}, {"description", "Says \"hi\" \\ then\ttabs\nand lines"}, {"instructions", " \n\t "}},
            "---\nname: brand-carousel\ndescription: \"Says \\\"hi\\\" \\\\ then\\ttabs\\nand lines\"\n---\n"},
       }) {
    auto result = call("create_skill", arguments);
    ASSERT_EQ(result["isError"], false) << text_of(result);
    EXPECT_EQ(result["structuredContent"]["name"], "brand-carousel");
    EXPECT_EQ(uploaded_skill_md(), text) << arguments.dump();
  }
  // One announcement for each of the two creates.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["skills"])", R"(["skills"])"}));

  auto refused = call("create_skill", {{"name", "Brand Carousel"}, {"description", "d"}, {"instructions", ""}});
  EXPECT_EQ(refused["isError"], true);
  EXPECT_TRUE(text_of(refused).starts_with("it makes no skill: ")) << text_of(refused);
}

TEST_F(SkillTools, refuses_arguments_that_do_not_fit_before_any_use_case_runs) {
  struct Case {
    std::string tool;
    Json arguments;
    std::string reason;
  };
  // The wording follows the number of known fields: one is named alone, two are joined with "or",
  // three are listed after "expected one of".
  for (const auto& [tool, arguments, reason] : std::vector<Case>{
           {"use_skill", {{"name", "brand-carousel"}, {"enabled", true}}, "unknown field `enabled`, expected `name`"},
           {"read_skill_file", {{"name", "a"}, {"path", "b"}, {"x", 1}}, "unknown field `x`, expected `name` or `path`"},
           {"create_skill", {{"name", "a"}, {"description", "b"}, {"instructions", "c"}, {"license", "MIT"}},
            "unknown field `license`, expected one of `name`, `description`, `instructions`"},
           {"set_skill_enabled", {{"name", "brand-carousel"}}, "missing field `enabled`"},
           {"remove_skill", Json::object(), "missing field `name`"},
       }) {
    auto result = call(tool, arguments);
    EXPECT_EQ(result["isError"], true) << tool;
    EXPECT_EQ(text_of(result), "failed to deserialize parameters: " + reason) << tool;
  }
  // The string "true" is not taken for a boolean.
  auto typed = call("set_skill_enabled", {{"name", "brand-carousel"}, {"enabled", "true"}});
  EXPECT_EQ(typed["isError"], true);
  EXPECT_TRUE(text_of(typed).starts_with("failed to deserialize parameters: ")) << text_of(typed);
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(SkillTools, import_skill_refuses_a_redirect_to_the_metadata_address_without_reaching_it) {
  // The entry reads host:port:address, so `metadata.test` leads to a link-local address without
  // any DNS lookup.
  quorvel::skills::github::testing::set_resolve(std::vector<std::string>{"metadata.test:80:169.254.169.254"});
  github.answer("someone", "tools", "HEAD", testing::redirect_to("http://metadata.test/latest/meta-data/"));
  auto result = call("import_skill", {{"address", "https://github.com/someone/tools"}});
  EXPECT_EQ(result["isError"], true);
  EXPECT_EQ(text_of(result),
            "https://github.com/someone/tools makes no skill: GitHub can't be reached: the download was sent to an "
            "address that is not public");
  // The one request shows that the redirect was received, so the refusal concerns its target and
  // not the address the user gave.
  EXPECT_EQ(github.asked("someone", "tools", "HEAD"), 1u);
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
