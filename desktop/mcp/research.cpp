#include "mcp/research.hpp"

#include "app_state.hpp"
#include "mcp/router.hpp"
#include "state/research.hpp"

namespace quorvel::mcp {

Task<core::research::Researched> research_profile(Server& server, core::research::ResearchArgs args) {
  auto found = server.state()->research->research_profile(std::move(args));
  co_return co_await std::move(found);
}

}  // namespace quorvel::mcp
