#pragma once
// The "--mcp" bridge: standard input and output copied to and from the application's local socket.

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::bridge {

awaitable<quorvel_core::Result<void>> run();

}  // namespace quorvel::bridge
