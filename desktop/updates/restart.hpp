#pragma once
// Starting the new version as the old process ends.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace quorvel::updates {

struct Restart {
  std::filesystem::path program;  // the new install's executable
  std::vector<std::string> args;  // the arguments after the program's name
};

// The process's own arguments (without the program's name), with "--hidden" added when hidden and
// not there already.
std::vector<std::string> restart_arguments(std::vector<std::string> process_args, bool hidden);

// Starts program with args in a session of its own, handing it no descriptor but the standard three,
// so that it never inherits the single-instance guard or the socket of the process that ends.
quorvel::core::Result<void> launch(const Restart& restart);

}  // namespace quorvel::updates
