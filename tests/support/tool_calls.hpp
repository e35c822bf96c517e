#pragma once
// The tools of one router called in process as the MCP server calls them, on the state the app
// harness started: their arguments read by the tools' own rules, their answers as call results.

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mcp/router.hpp"
#include "support/app_harness.hpp"

namespace quorvel::testing {

class ToolHarness : public AppHarness {
 public:
  explicit ToolHarness(const mcp::Router& (*router)()) : router_(router) {}

  // The call's result as a tree, as a client reads the text the session sends.
  quorvel::core::Result<nlohmann::ordered_json, mcp::CallError> ask(std::string_view name,
                                                                   nlohmann::ordered_json arguments);
  // The structured answer of a call that succeeded.
  nlohmann::ordered_json answer(std::string_view name, nlohmann::ordered_json arguments);
  // The sentence of a call that answered an error result.
  std::string failure(std::string_view name, nlohmann::ordered_json arguments);

 private:
  const mcp::Router& (*router_)();
};

// The named tools as `from` registers them, for a test of one group of a catalogue's tools.
mcp::Router tools_named(const mcp::Router& from, std::initializer_list<std::string_view> names);

}  // namespace quorvel::testing
