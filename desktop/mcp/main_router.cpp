#include "mcp/main_router.hpp"

#include <iterator>
#include <utility>

#include "mcp/main_tools.hpp"

namespace quorvel::mcp {

std::vector<Route> main_tool_routes() {
  std::vector<Route> routes = setup_tools();
  std::vector<Route> rest = work_tools();
  routes.insert(routes.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  return routes;
}

const Router& main_tool_router() {
  static const Router router(main_tool_routes());
  return router;
}

}  // namespace quorvel::mcp
