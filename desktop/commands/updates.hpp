#pragma once
// The update commands of the page: checking for a release and installing it; neither takes payload
// keys.

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::updates {
class Updates;
struct Update;
}  // namespace quorvel::updates

namespace quorvel::commands {


// Answers the update state, or the error's sentence.
Task<updates::Update> check_for_update(updates::Updates& updates);
// Answers nothing, or the error's sentence; when it succeeds the application restarts.
Task<void> install_update(updates::Updates& updates);

}  // namespace quorvel::commands
