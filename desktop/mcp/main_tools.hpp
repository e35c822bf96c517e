#pragma once
// The two halves of the main catalogue, each in its order of registration: the status, account,
// lead, activity, run, update, key, knowledge, tag, extension and spending tools, then the setting,
// run limit, proposal, engagement, channel, review, schedule, response and lead note tools.
// main_router.cpp joins them.

#include <vector>

#include "mcp/tool.hpp"

namespace quorvel::mcp {

std::vector<Route> setup_tools();  // tools 1 to 62, in setup_tools.cpp
std::vector<Route> work_tools();   // tools 63 to 120, in work_tools.cpp

}  // namespace quorvel::mcp
