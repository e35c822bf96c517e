#pragma once
// The main catalogue of MCP tools: status, account, runs, leads, activities, proposals,
// engagements, schedules, settings, knowledge, tags and analytics. It comes first of the routers the
// general and the extension's routers are merged from.

#include <span>
#include <vector>

#include "mcp/router.hpp"

namespace quorvel::mcp {

struct Listed;

// The catalogue's order, `main_order`: each tool with the domain whose rows hold it (main_tools.hpp).
std::span<const Listed> catalogue_order();

// Its routes in their order of registration.
std::vector<Route> main_tool_routes();

// Its router. Built at its first use, then shared by the process.
const Router& main_tool_router();

}  // namespace quorvel::mcp
