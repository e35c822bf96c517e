/*
 * Checks where work given to run_blocking and run_on happens and where the task goes on
 * afterwards. Each test records thread ids inside a coroutine, and run_to_end runs that coroutine
 * on the calling thread, so the caller's id stands for the task's own thread.
 */
#include "runtime/blocking.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace quorvel::runtime {
namespace {

// Runs one task to its end on a fresh single-threaded context; the context's thread is the caller's.
template <class T>
T run_to_end(const std::function<awaitable<T>()>& make) {
  asio::io_context ctx;
  std::optional<T> out;
  std::exception_ptr error;
  asio::co_spawn(ctx, make(), [&](std::exception_ptr e, T v) {
    error = e;
    // On failure v is only a default-made T, so out stays empty and the error is rethrown below.
    if (!e) out = std::move(v);
  });
  // co_spawn keeps the context in work while the job is on the other pool, so this returns only
  // after the task has ended.
  ctx.run();
  if (error) std::rethrow_exception(error);
  return std::move(*out);
}

TEST(RunOn, gives_the_answer_made_on_the_pool_and_resumes_on_the_tasks_own_thread) {
  struct Seen {
    std::thread::id worked, resumed;
    std::string answer;
  };
  const Seen seen = run_to_end<Seen>([]() -> awaitable<Seen> {
    Seen s;
    // An answer that can only be moved.
    auto made = co_await run_blocking([&s] {
      s.worked = std::this_thread::get_id();
      return std::make_unique<std::string>("made");
    });
    s.answer = *made;
    s.resumed = std::this_thread::get_id();
    co_return s;
  });
  EXPECT_EQ(seen.answer, "made");
  EXPECT_NE(seen.worked, std::this_thread::get_id());
  EXPECT_EQ(seen.resumed, std::this_thread::get_id());
}

TEST(RunOn, an_exception_thrown_on_the_other_executor_reaches_the_awaiting_task_on_its_thread) {
  struct Caught {
    std::string what;
    std::thread::id at;
  };
  asio::thread_pool other(1);
  const Caught caught = run_to_end<Caught>([&other]() -> awaitable<Caught> {
    try {
      co_await run_on(other.get_executor(), []() -> int { throw std::runtime_error("refused"); });
    } catch (const std::runtime_error& e) {
      co_return Caught{e.what(), std::this_thread::get_id()};
    }
    // Reached only if nothing was thrown; the empty text then fails the first check.
    co_return Caught{};
  });
  EXPECT_EQ(caught.what, "refused");
  EXPECT_EQ(caught.at, std::this_thread::get_id());
}

}  // namespace
}  // namespace quorvel::runtime
