#include "mcp/main_tools.hpp"

namespace quorvel::mcp {

std::vector<Route> work_tools() { return {}; }

}  // namespace quorvel::mcp
