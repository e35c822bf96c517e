/*
 * Suspends tasks on channels: a receive waits for a signal or a gate, and a send claims a
 * semaphore's slot.
 */
#include "runtime/sync.hpp"

namespace quorvel::runtime {

awaitable<void> WakeSignal::wait() {
  auto [ec] = co_await channel_.async_receive(use_tuple);
  (void)ec;
}

awaitable<Semaphore::Permit> Semaphore::acquire() {
  auto [ec] = co_await channel_.async_send(error_code{}, use_tuple);
  // No slot was filled, so no Permit may exist: its release could empty another holder's slot.
  if (ec) throw boost::system::system_error(ec);
  co_return Permit(this);
}

awaitable<void> Gate::wait() {
  auto [ec] = co_await channel_.async_receive(use_tuple);
  (void)ec;
}

}  // namespace quorvel::runtime
