#include "monitor/run.hpp"

namespace quorvel::monitor {

Timing& timing() {
  static Timing waits;
  return waits;
}

}  // namespace quorvel::monitor
