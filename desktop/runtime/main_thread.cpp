/*
 * Runs posted functions one after another on a single thread that serves an io_context until it is
 * stopped.
 */
#include "runtime/main_thread.hpp"

namespace quorvel::runtime {

HeadlessMainThread::HeadlessMainThread()
    : work_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}

HeadlessMainThread::~HeadlessMainThread() { stop(); }

void HeadlessMainThread::post(std::function<void()> fn) { asio::post(context_, std::move(fn)); }

bool HeadlessMainThread::is_main_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

void HeadlessMainThread::stop() {
  work_.reset();
  // Functions still queued are not run; one already running is finished before the join returns.
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace quorvel::runtime
