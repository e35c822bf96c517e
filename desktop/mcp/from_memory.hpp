#pragma once
// The tools whose bodies neither wait nor block: no database, file, lock held across a wait, server
// or long computation, only what the process holds in memory. Their calls are answered on the thread
// that read them, without a hand-over to the pool; every other call runs on the pool.

#include <string_view>

#include "mcp/tool.hpp"

namespace quorvel::mcp {

void mark_from_memory(std::string_view tool);

// Marks a tool's row as answering from memory; the catalogue's router reads as before.
template <class Context>
BasicRoute<Context> from_memory(BasicRoute<Context> route) {
  mark_from_memory(route.tool.name);
  return route;
}

// A tool whose body answers from memory while ready(server) holds and waits otherwise (its data
// fetched again once old): its calls are answered on the reading thread while it holds. Should the
// data grow old between the check and the body, the fetch runs there too, and that session reads
// nothing more until it ends.
using Ready = bool (*)(Server& server);
void mark_from_memory_while(std::string_view tool, Ready ready);

template <class Context>
BasicRoute<Context> from_memory_while(BasicRoute<Context> route, Ready ready) {
  mark_from_memory_while(route.tool.name, ready);
  return route;
}

// Whether a row of that name was marked, and for one marked with a condition, whether it holds now.
// A name is one tool in every router that holds it.
bool answers_from_memory(std::string_view tool, Server& server);

}  // namespace quorvel::mcp
