#pragma once
// The step the shell runs once, on the main thread, when its loop is ready.

#include <span>
#include <string>

#include "core/result.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::shell {

// main thread only
quorvel_core::Result<void> startup_step(AppHandle& app, std::span<const std::string> args);

}  // namespace quorvel::shell
