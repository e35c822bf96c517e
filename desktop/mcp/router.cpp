/*
 * Builds sorted lists of tools, joins the catalogues' lists into one, and picks the list a
 * connection is offered. Sorting when a router is built serves both the check for repeated names
 * and the binary search in find. The two shared routers are function-local statics, so each Server
 * only points at them.
 */
#include "mcp/router.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "mcp/annotations.hpp"
#include "mcp/assets.hpp"
#include "mcp/chats.hpp"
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

bool by_name(const Route& a, const Route& b) { return a.tool.name < b.tool.name; }

}  // namespace

Router::Router(std::vector<Route> rows) : rows_(std::move(rows)) {
  std::ranges::sort(rows_, by_name);
  // adjacent_find sees only neighbours, so the sort must come first: x, read_page, x becomes
  // read_page, x, x, and the pair is found.
  auto repeat = std::ranges::adjacent_find(rows_, {}, [](const Route& r) -> const std::string& { return r.tool.name; });
  if (repeat != rows_.end()) throw std::logic_error("the MCP tool `" + repeat->tool.name + "` is registered twice");
}

Router::Router(std::initializer_list<Route> rows) : Router(std::vector<Route>(rows)) {}

Router Router::merge(std::initializer_list<Router> parts) {
  std::vector<Route> rows;
  // The parts are copied, then the constructor sorts and checks the whole, which catches a name
  // shared by two parts.
  for (const Router& part : parts) std::ranges::copy(part.rows_, std::back_inserter(rows));
  return Router(std::move(rows));
}

const Route* Router::find(std::string_view name) const {
  // lower_bound gives the first name not less than the one asked for, which may be another tool or
  // the end, so both are checked. The pointer returned points into `rows_` and lasts no longer
  // than the router.
  auto it = std::ranges::lower_bound(rows_, name, {}, [](const Route& r) -> std::string_view { return r.tool.name; });
  return it != rows_.end() && it->tool.name == name ? &*it : nullptr;
}

// The catalogues' routers, one line each; a catalogue joins the build by adding its line here: the
// main catalogue first, then the modules', then the page tools.
Router compose_general_router() {
  return Router::merge({
      Router(main_tool_routes()),
      content_tool_router(),
      skills_tool_router(),
      companies_tool_router(),
      refs_tool_router(),
      tagging_tool_router(),
      stages_tool_router(),
      visits_tool_router(),
      strategy_tool_router(),
      assets_tool_router(),
      issues_tool_router(),
      projects_tool_router(),
      publications_tool_router(),
      zezarir_tool_router(),
      github_tool_router(),
      pulls_tool_router(),
      annotations_tool_router(),
      page_tools(),
  });
}

const Router& general_router() {
  // C++ runs this initialiser once even when several threads arrive together. If it throws, the
  // next call tries again.
  static const Router router = compose_general_router();
  return router;
}

// The chat tools, which only the browser extension is offered, join after the general ones.
const Router& extension_router() {
  static const Router router = Router::merge({
      general_router(),
      chat_tool_router(),
  });
  return router;
}

Server Server::create(std::shared_ptr<AppState> state) {
  Server server;
  server.state_ = std::move(state);
  server.tool_router_ = &general_router();
  // Inside the class the bare name would mean the member extension_router, so `mcp::` is needed to
  // reach the free function.
  server.extension_router_ = &mcp::extension_router();
  return server;
}

const Router& Server::router_for(const std::optional<std::string>& client) const {
  return client && *client == extension_client ? *extension_router_ : *tool_router_;
}

}  // namespace quorvel::mcp
