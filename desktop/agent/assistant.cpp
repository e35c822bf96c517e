#include "agent/assistant.hpp"

namespace quorvel::assistant {

void start(std::shared_ptr<Assistant> state, Turn turn) {
  (void)state;
  (void)turn;
}

Task<void> answer(std::shared_ptr<Assistant> state, Turn turn) {
  (void)state;
  (void)turn;
  co_return core::Result<void>();
}

}  // namespace quorvel::assistant
