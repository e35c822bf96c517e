/*
 * Checks the router's three promises: lookup by exact name in sorted order, refusal of a repeated
 * name, and one shared instance for all connections. Small routers made of renamed copies of a
 * real route cover the first two; the process's own routers cover the last.
 */
#include "mcp/router.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "mcp/annotations.hpp"
#include "mcp/assets.hpp"
#include "mcp/companies.hpp"
#include "mcp/content.hpp"
#include "mcp/github.hpp"
#include "mcp/issues.hpp"
#include "mcp/main_router.hpp"
#include "mcp/pages.hpp"
#include "mcp/projects.hpp"
#include "mcp/publications.hpp"
#include "mcp/pulls.hpp"
#include "mcp/refs.hpp"
#include "mcp/skills.hpp"
#include "mcp/stages.hpp"
#include "mcp/strategy.hpp"
#include "mcp/tagging.hpp"
#include "mcp/visits.hpp"
#include "mcp/zezarir.hpp"

namespace quorvel::mcp {
namespace {

// Only the name matters to these tests, so the rest is borrowed from a page tool. `read_page` must
// exist in page_tools(), as the result of find is dereferenced directly.
Route named(std::string name) {
  Route route = *page_tools().find("read_page");
  route.tool.name = std::move(name);
  return route;
}

std::string refusal_of(const std::function<void()>& build) {
  try {
    build();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  // Returned when nothing was thrown, so a build that succeeds can be compared like a message.
  // Exceptions other than std::logic_error pass through.
  return "(built)";
}

TEST(Router, finds_each_tool_by_its_exact_name) {
  Router router{named("b"), named("a"), named("ab")};
  ASSERT_NE(router.find("ab"), nullptr);
  EXPECT_EQ(router.find("ab")->tool.name, "ab");
  // Each miss lands somewhere else in the search: "" and "A" at "a", "aa" at "ab", "ab " at "b",
  // and "c" past the end.
  for (const char* missing : {"", "A", "aa", "c", "ab "}) EXPECT_EQ(router.find(missing), nullptr) << missing;
  std::vector<std::string> names;
  for (const Route& route : router.routes()) names.push_back(route.tool.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "ab", "b"}));
}

TEST(Router, refuses_a_tool_name_given_twice_when_it_is_built_or_merged) {
  // The two `x` are apart as given, so this also depends on the sort before the check.
  EXPECT_EQ(refusal_of([] { Router{named("x"), named("read_page"), named("x")}; }),
            "the MCP tool `x` is registered twice");
  EXPECT_EQ(refusal_of([] { Router::merge({page_tools(), Router{named("y")}, Router{named("grep_page")}}); }),
            "the MCP tool `grep_page` is registered twice");
  EXPECT_EQ(refusal_of([] { Router::merge({page_tools(), Router{named("y")}}); }), "(built)");
}

TEST(Router, every_connection_shares_the_routers_built_once_for_the_process) {
  Server first = Server::create(nullptr);
  Server second = Server::create(nullptr);
  // Addresses are compared, not contents: two equal copies would fail.
  EXPECT_EQ(&first.tool_router(), &second.tool_router());
  EXPECT_EQ(&first.extension_router(), &second.extension_router());
  EXPECT_EQ(&first.tool_router(), &general_router());
  EXPECT_EQ(&first.router_for("quorvel-extension"), &extension_router());
  EXPECT_EQ(&first.router_for("claude-ai"), &general_router());
  // Names are unique, so the merged size is the exact sum of the parts. A catalogue added to
  // compose_general_router has to be added here too.
  EXPECT_EQ(general_router().size(), main_tool_router().size() + page_tools().size() + skills_tool_router().size() +
                                         companies_tool_router().size() + tagging_tool_router().size() +
                                         stages_tool_router().size() + visits_tool_router().size() +
                                         strategy_tool_router().size() + content_tool_router().size() +
                                         assets_tool_router().size() + refs_tool_router().size() +
                                         issues_tool_router().size() + projects_tool_router().size() +
                                         publications_tool_router().size() + zezarir_tool_router().size() +
                                         github_tool_router().size() + pulls_tool_router().size() +
                                         annotations_tool_router().size());
}

}  // namespace
}  // namespace quorvel::mcp
