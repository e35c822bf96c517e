/*
 * Finds a tool in the router by name, runs its handler on the app's executor and returns the
 * result as JSON. The success and failure helpers both go through the same call and differ in the
 * error flag they expect. Wrong outcomes are recorded as test failures without stopping the test,
 * so each helper still returns a value.
 */
#include "support/tool_calls.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app_state.hpp"
#include "support/async.hpp"

namespace quorvel::testing {

using Json = nlohmann::ordered_json;

quorvel::core::Result<Json, mcp::CallError> ToolHarness::ask(std::string_view name, Json arguments) {
  mcp::Server server = mcp::Server::create(state());
  const mcp::Route* route = router_().find(name);
  // Only records the failure; the test for null below keeps the missing route from being used.
  EXPECT_NE(route, nullptr) << name;
  if (!route) return quorvel::core::fail(mcp::CallError{0, "no tool " + std::string(name)});
  auto result = run_task(state()->executor, route->handler(server, std::move(arguments)));
  if (!result) return quorvel::core::fail(std::move(result).error());
  return std::move(result).value().as_value();
}

Json ToolHarness::answer(std::string_view name, Json arguments) {
  auto result = ask(name, std::move(arguments));
  EXPECT_TRUE(result.ok()) << result.error().message;
  if (!result) return nullptr;
  // A result without the flag counts as a success.
  EXPECT_EQ(result->value("isError", false), false) << result->dump();
  return (*result)["structuredContent"];
}

std::string ToolHarness::failure(std::string_view name, Json arguments) {
  auto result = ask(name, std::move(arguments));
  EXPECT_TRUE(result.ok()) << result.error().message;
  if (!result) return {};
  EXPECT_EQ(result->value("isError", false), true) << result->dump();
  return (*result)["content"][0]["text"];
}

// The new router lists the tools in the order of names, leaving out one that is not found.
mcp::Router tools_named(const mcp::Router& from, std::initializer_list<std::string_view> names) {
  std::vector<mcp::Route> rows;
  for (std::string_view name : names) {
    const mcp::Route* route = from.find(name);
    EXPECT_NE(route, nullptr) << name;
    if (route) rows.push_back(*route);
  }
  return mcp::Router(std::move(rows));
}

}  // namespace quorvel::testing
