#pragma once
// The settings that confine Claude Code's Bash tool when a run is offered a skill with scripts:
// writes only to the chat's scratch folder, no reading of the home folder beyond the folders named
// and the usual tool folders, no network, and no command at all where the sandbox is missing.

#include <filesystem>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::skills::sandbox {

// The object passed after "--settings", written as compact JSON; its keys keep this order, so the
// same folders always give the same text. The readable folders come in the run's order.
core::json::Value settings(const std::filesystem::path& scratch, const std::vector<std::filesystem::path>& readable);

}  // namespace quorvel::skills::sandbox
