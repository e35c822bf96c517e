/*
 * Ends the run at a failed check, naming it on stderr.
 */
#include <cstdio>
#include <cstdlib>

#include "target.hpp"

namespace quorvel::fuzz {

void broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  // SIGABRT makes libFuzzer keep the failing input.
  std::abort();
}

}  // namespace quorvel::fuzz
