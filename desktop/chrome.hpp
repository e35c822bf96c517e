#pragma once
// The browser extension's native-messaging host: Chrome's framed messages to and from JSON lines on
// the application's local socket.

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::chrome {

awaitable<quorvel_core::Result<void>> run_host();

}  // namespace quorvel::chrome
