#pragma once
// The research tool's body, for the main catalogue to register: one LinkedIn profile read live
// for the assistant through the research service.

#include "core/research.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

Task<core::research::Researched> research_profile(Server& server, core::research::ResearchArgs args);

}  // namespace quorvel::mcp
