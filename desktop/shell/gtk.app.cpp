#include <cstdio>

#include "shell/app.hpp"

namespace quorvel::shell {

int run(std::vector<std::string>) {
  std::fputs("Failed to setup app: the window application is not part of this build yet\n", stderr);
  return 101;
}

}  // namespace quorvel::shell
