#pragma once
// What the issue and project tools' tests share: the tools called as the server calls them, signed
// in to organisation o1 of the fake API server, and the tables of what each call sent or why it was
// refused.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp::testing_issues {

using Json = nlohmann::ordered_json;
using quorvel::testing::Reply;

inline const std::string org = "/v1/orgs/o1";

class OrgTools : public ::testing::Test, protected quorvel::testing::ToolHarness {
 protected:
  OrgTools() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  void route(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    fake().route(method, org + path, std::move(replies));
  }
  void route(const std::string& method, const std::string& path, Reply reply) {
    fake().route(method, org + path, std::move(reply));
  }

  // The requests since the last look: method, target and the body when there is one.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    fake().forget_requests();
    return out;
  }

  struct Sent {
    const char* tool;
    Json arguments;
    std::string request;  // method, target and body as the server read them
  };
  void expect_each_sends(const std::vector<Sent>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
      auto result = ask(c.tool, c.arguments);
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ((*result)["isError"], false) << result->dump();
      EXPECT_EQ(sent(), std::vector<std::string>{c.request});
    }
  }

  struct Refused {
    const char* tool;
    Json arguments;
    const char* names;  // what the reader's reason names
  };
  // Each refused as arguments that do not read, before anything is sent or announced.
  void expect_each_refused(const std::vector<Refused>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
      auto result = ask(c.tool, c.arguments);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().code, -32602);
      EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
      EXPECT_NE(result.error().message.find(c.names), std::string::npos) << result.error().message;
    }
    EXPECT_TRUE(fake().requests().empty());
    EXPECT_TRUE(announced_since().empty());
  }

  struct Edit {
    const char* name;
    const char* id;
    Json edits;
    std::string written;   // the PUT's body, or "" when nothing may be written
    std::string sentence;  // the refusal, when nothing is written
  };
  // The edit flow on each case: a read, then either the description written alone and the hunks
  // answered with the tool's topics, or the refusal with nothing written or announced.
  void expect_each_edit(const char* tool, const char* key, const std::string& path, const char* topics,
                        const std::vector<Edit>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string target = org + path + c.id;
      if (c.sentence.empty()) {
        auto answered = answer(tool, {{key, c.id}, {"edits", c.edits}});
        EXPECT_EQ(answered.size(), 1u) << answered.dump();
        EXPECT_TRUE(answered["hunks"].is_array());
        EXPECT_EQ(sent(), (std::vector<std::string>{"GET " + target, "PUT " + target + " " + c.written}));
        EXPECT_EQ(announced_since(), std::vector<std::string>{topics});
      } else {
        EXPECT_EQ(failure(tool, {{key, c.id}, {"edits", c.edits}}), c.sentence);
        EXPECT_EQ(sent(), std::vector<std::string>{"GET " + target});
        EXPECT_TRUE(announced_since().empty());
      }
    }
  }
};

}  // namespace quorvel::mcp::testing_issues
