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
  route.from_memory = true;
  return route;
}

// Whether a row of that name was marked. A name is one tool in every router that holds it.
bool answers_from_memory(std::string_view tool);

// A tool that answers some calls from memory (a page of a list already kept) and waits or computes
// for others: `now` tells, without waiting, whether the call with these arguments would. What it
// tells holds for the call made right after on the same thread; a call whose state changed in
// between still answers, waiting where it must.
using FromMemoryNow = bool (*)(Server& server, const json::Value& arguments);
void mark_from_memory_when(std::string_view tool, FromMemoryNow now);

template <class Context>
BasicRoute<Context> from_memory_when(BasicRoute<Context> route, FromMemoryNow now) {
  mark_from_memory_when(route.tool.name, now);
  return route;
}

// Whether the call answers from memory: its tool was marked, or marked for calls like this one.
bool answers_from_memory(Server& server, std::string_view tool, const json::Value& arguments);

}  // namespace quorvel::mcp
