/*
 * Starts a wait once the awaiting frame is suspended, and takes its answer after that frame
 * resumes.
 */
#include "runtime/awaiting.hpp"

namespace quorvel::runtime {

detail::Thread* detail::Start::operator()(FrameBase* waiting) const {
  // Emptied before starting, since every wait begun on this thread shares the slot.
  Started wait = std::exchange(started, Started{});
  Thread* thread = ThreadOf::of(waiting);
  wait.start(wait.wait, waiting, thread->throw_if_cancelled() && !!thread->get_cancellation_state().cancelled());
  return nullptr;
}

awaitable<void> run_into(AnyTask task, void* out) {
  auto put_on_top = [&task](detail::FrameBase* waiting) -> detail::Thread* {
    task.ops_->push(task.bytes_, waiting);
    return nullptr;
  };
  co_await put_on_top;
  task.ops_->take(task.bytes_, out);
}

}  // namespace quorvel::runtime
