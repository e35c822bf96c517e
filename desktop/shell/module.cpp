// The window application's entry in the shared object that the executable loads in window mode.

#include <string>
#include <vector>

#include "shell/app.hpp"

// The one symbol the module exports (window.exports hides every other).
extern "C" __attribute__((visibility("default"))) int quorvel_window_run(std::vector<std::string>* args) {
  return quorvel::shell::run(std::move(*args));
}
