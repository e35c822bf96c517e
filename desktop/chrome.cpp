/*
 * Answers with an error when awaited and reads no message.
 */
#include "chrome.hpp"

namespace quorvel::chrome {

awaitable<quorvel_core::Result<void>> run_host() {
  co_return quorvel_core::fail("the browser extension host is not part of this build yet");
}

}  // namespace quorvel::chrome
