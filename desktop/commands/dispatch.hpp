#pragma once
// The command dispatch: finds a page's call by its exact name, reads its keys, runs its handler
// (at once, or as a task on the shared runtime) and answers the call once.

#include <memory>

#include "commands/call.hpp"
#include "commands/registry.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::runtime {
class Gate;
}

namespace quorvel::commands {

// The answer while the application state is not registered yet.
inline constexpr std::string_view still_starting = "Quorvel is still starting. Try again in a moment.";

class Dispatch {
 public:
  Dispatch(AppHandle& app, std::shared_ptr<const Registry> registry);

  // True when the call names a command: the call is then owned by the dispatch, which answers it.
  // False when no command has that name; the call is left untouched for the shell to answer with
  // not_found(name).
  bool invoke_handler(Call& call);

  // The start-up step builds the state off the main thread and opens `built` when it is done, state
  // or not: a call that needs the state meanwhile waits for the gate rather than being told to try
  // again. Set before the first call.
  void wait_for_state(std::shared_ptr<runtime::Gate> built) { state_built_ = std::move(built); }

 private:
  AppHandle& app_;
  std::shared_ptr<const Registry> registry_;
  std::shared_ptr<runtime::Gate> state_built_;
};

}  // namespace quorvel::commands
