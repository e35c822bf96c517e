#pragma once
// The window application. Only desktop/shell includes GTK and WebKit; this header includes neither.

#include <string>
#include <vector>

namespace quorvel::shell {

// Runs the window application on the calling (main) thread; answers the process's exit status.
int run(std::vector<std::string> args);

}  // namespace quorvel::shell
