#include "mcp/main_tools.hpp"

namespace quorvel::mcp {

std::vector<Route> setup_tools() { return {}; }

}  // namespace quorvel::mcp
