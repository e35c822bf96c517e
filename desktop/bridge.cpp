/*
 * Answers with an error when awaited and touches no stream or socket.
 */
#include "bridge.hpp"

namespace quorvel::bridge {

awaitable<quorvel_core::Result<void>> run() {
  co_return quorvel_core::fail("the MCP bridge is not part of this build yet");
}

}  // namespace quorvel::bridge
