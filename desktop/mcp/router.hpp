#pragma once
// Tool routers and the server value of one MCP connection. Each catalogue hands over a router, a
// checked list of its tools; the general router and the browser extension's are merged from them
// once per process and shared by every connection (see tool.hpp for how a catalogue reads).

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/tool.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::mcp {

// The tools of a catalogue, or of several merged. A name given twice is a programming error: the
// router that would hold it throws std::logic_error naming the tool.
class Router {
 public:
  Router() = default;
  Router(std::initializer_list<Route> rows);
  explicit Router(std::vector<Route> rows);

  // One router holding every part's tools.
  static Router merge(std::initializer_list<Router> parts);

  const Route* find(std::string_view name) const;
  // Every route, sorted by name: the order of the listing.
  std::span<const Route> routes() const { return rows_; }
  std::size_t size() const { return rows_.size(); }

 private:
  std::vector<Route> rows_;  // sorted by name, each name once
};

// The general router: every catalogue's tools. Built at its first use, then shared by the process.
const Router& general_router();
// The same router built anew, as the first connection's needs it.
Router compose_general_router();
// The browser extension's router: the general router's tools, then those only the extension is
// offered. Built at its first use, then shared by the process.
const Router& extension_router();

// The client name that chooses the extension's router.
inline constexpr std::string_view extension_client = "quorvel-extension";

class Server {
 public:
  // Made for every accepted connection; the routers it reads are the process's.
  static Server create(std::shared_ptr<AppState> state);

  const std::shared_ptr<AppState>& state() const { return state_; }
  const Router& tool_router() const { return *tool_router_; }
  const Router& extension_router() const { return *extension_router_; }
  // The extension's router for "quorvel-extension" exactly, the general one for any other client.
  const Router& router_for(const std::optional<std::string>& client) const;

 private:
  std::shared_ptr<AppState> state_;
  const Router* tool_router_ = nullptr;
  const Router* extension_router_ = nullptr;
};

}  // namespace quorvel::mcp
