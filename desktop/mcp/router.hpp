#pragma once
// Tool routers and the server value of one MCP connection. Every tool module hands over a router;
// the connection's value composes them into the general router and the browser extension's.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mcp/tool.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::mcp {

// Tool name to route, one route per name; adding under a name already held replaces that route.
class Router {
 public:
  void add(Route route);
  void merge(Router other);
  const Route* find(std::string_view name) const;
  // Every route, in no particular order.
  std::vector<const Route*> routes() const;
  std::size_t size() const { return routes_.size(); }

 private:
  std::unordered_map<std::string, Route> routes_;
};

// The client name that chooses the extension's router.
inline constexpr std::string_view extension_client = "quorvel-extension";

class Server {
 public:
  // Built anew for every accepted connection; both routers are complete here and only read after.
  static Server create(std::shared_ptr<AppState> state);

  const std::shared_ptr<AppState>& state() const { return state_; }
  const Router& tool_router() const { return *tool_router_; }
  const Router& extension_router() const { return *extension_router_; }
  // The extension's router for "quorvel-extension" exactly, the general one for any other client.
  const Router& router_for(const std::optional<std::string>& client) const;

 private:
  std::shared_ptr<AppState> state_;
  std::shared_ptr<const Router> tool_router_;
  std::shared_ptr<const Router> extension_router_;
};

}  // namespace quorvel::mcp
