#pragma once
// The shared asynchronous runtime: one io_context served by a pool of threads, and the way tasks are
// started on it so that an escaping exception is logged at the task's edge instead of ending the process.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/strand.hpp>

#include "runtime/asio.hpp"

namespace quorvel::runtime {

class Runtime {
 public:
  // threads == 0 takes the machine's cores, kept between 2 and 8.
  explicit Runtime(unsigned threads = 0);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context& context() { return context_; }
  asio::any_io_executor executor() { return context_.get_executor(); }
  std::size_t threads() const { return threads_.size(); }

  // Ends the loop and joins the threads; tasks still suspended are dropped. Idempotent.
  void stop();

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// Called with the task's name and the exception's text when a spawned task ends by an exception.
using TaskFailureHook = std::function<void(std::string_view task, std::string_view what)>;
void set_task_failure_hook(TaskFailureHook hook);

// The completion of a spawned task: an exception is handed to the failure hook with the task's name.
struct TaskEdge {
  std::string name;
  void operator()(std::exception_ptr e) const;
};

// Starts a task that nobody awaits. make is a callable answering awaitable<void>; it is kept alive
// with the task, so a lambda's captures stay valid for the task's whole life (a coroutine lambda
// called in place would leave its captures dangling).
//
// The task runs on a strand of its own, and the tasks it runs at once (at_once.hpp) on that same
// strand: a failure that cancels the others then never cancels one while it runs on another thread,
// which Asio's cancellation slots do not survive (a cancellation emitted as the other's slot is
// cleared frees its handler under it).
namespace detail {
// A task's maker behind one interface, so that Asio's spawning, a coroutine of its own for each type
// it is handed, is one body for every task.
struct Maker {
  virtual ~Maker() = default;
  virtual awaitable<void> make() = 0;
};
template <class Make>
struct MakerOf final : Maker {
  explicit MakerOf(Make m) : held(std::move(m)) {}
  awaitable<void> make() override { return held(); }
  Make held;
};
void spawn_made(const asio::any_io_executor& ex, std::unique_ptr<Maker> maker, std::string name);
}  // namespace detail

template <class Make>
void spawn(const asio::any_io_executor& ex, Make make, std::string name) {
  detail::spawn_made(ex, std::make_unique<detail::MakerOf<Make>>(std::move(make)), std::move(name));
}

}  // namespace quorvel::runtime
