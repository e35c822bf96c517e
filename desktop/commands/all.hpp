#pragma once
// Every domain's command handlers, in one registry.

#include <memory>

#include "commands/registry.hpp"

namespace quorvel::commands {

std::shared_ptr<const Registry> all_commands();

}  // namespace quorvel::commands
