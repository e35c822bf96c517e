#include "mcp/router.hpp"

#include "mcp/pages.hpp"

namespace quorvel::mcp {

void Router::add(Route route) {
  auto name = route.tool.name;
  routes_.insert_or_assign(std::move(name), std::move(route));
}

void Router::merge(Router other) {
  for (auto& [name, route] : other.routes_) add(std::move(route));
}

const Route* Router::find(std::string_view name) const {
  auto it = routes_.find(std::string(name));
  return it == routes_.end() ? nullptr : &it->second;
}

std::vector<const Route*> Router::routes() const {
  std::vector<const Route*> out;
  out.reserve(routes_.size());
  for (const auto& [name, route] : routes_) out.push_back(&route);
  return out;
}

namespace {

using Maker = Router (*)();

// The modules' routers in the order they are merged. Each tool module adds its constructor here
// when it joins the build; the main catalogue comes first.
constexpr Maker general_rows[] = {
    &page_tool_router,
};

Router compose() {
  Router router;
  for (Maker make : general_rows) router.merge(make());
  return router;
}

}  // namespace

Server Server::create(std::shared_ptr<AppState> state) {
  Server server;
  server.state_ = std::move(state);
  server.tool_router_ = std::make_shared<const Router>(compose());
  // The extension's router: the same modules once more, then the chat tools, which only the
  // browser extension is offered, merged last.
  Router extension = compose();
  server.extension_router_ = std::make_shared<const Router>(std::move(extension));
  return server;
}

const Router& Server::router_for(const std::optional<std::string>& client) const {
  return client && *client == extension_client ? *extension_router_ : *tool_router_;
}

}  // namespace quorvel::mcp
