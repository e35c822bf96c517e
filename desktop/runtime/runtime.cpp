/*
 * Serves one io_context from several threads and spawns tasks, each on its own strand. When a task
 * ends, its TaskEdge turns an exception into text for report_failure, which calls the shared hook
 * or prints to stderr when none is set.
 */
#include "runtime/runtime.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

namespace quorvel::runtime {

namespace {
std::mutex hook_lock;
TaskFailureHook failure_hook;

void report_failure(std::string_view task, std::string_view what) {
  TaskFailureHook hook;
  {
    std::lock_guard lock(hook_lock);
    // Copied under the lock and called outside it, so a hook may itself set another hook without a
    // deadlock.
    hook = failure_hook;
  }
  if (hook) {
    hook(task, what);
  } else {
    std::fprintf(stderr, "quorvel: task %.*s failed: %.*s\n", int(task.size()), task.data(), int(what.size()),
                 what.data());
  }
}
}  // namespace

Runtime::Runtime(unsigned threads) : work_(asio::make_work_guard(context_)) {
  // hardware_concurrency may answer 0 when the count is unknown, which gives 2 threads; 16 cores
  // give 8.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { context_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  work_.reset();
  context_.stop();
  for (auto& t : threads_) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
  threads_.clear();
}

void set_task_failure_hook(TaskFailureHook hook) {
  std::lock_guard lock(hook_lock);
  failure_hook = std::move(hook);
}

namespace detail {

// The maker is kept with the task, so that what its lambda holds lives as long as the task.
void spawn_made(const asio::any_io_executor& ex, std::unique_ptr<Maker> maker, std::string name) {
  asio::co_spawn(asio::make_strand(ex), [maker = std::move(maker)]() { return maker->make(); },
                 TaskEdge{std::move(name)});
}

}  // namespace detail

void TaskEdge::operator()(std::exception_ptr e) const {
  // A null pointer means that the task ended normally.
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& err) {
    report_failure(name, err.what());
  } catch (...) {
    report_failure(name, "unknown exception");
  }
}

}  // namespace quorvel::runtime
