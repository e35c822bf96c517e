/*
 * Checks the coroutine primitives and the hop to a main thread through on_main. Single-threaded
 * tests give a coroutine to run_to_end, which brings its observations back as a plain value to
 * compare once the context has run dry. The lock-in-turn, Gate and MainThread tests use a Runtime
 * instead and hand results to the test thread through promises, futures or atomics.
 */
#include "runtime/sync.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <boost/asio/use_future.hpp>

#include "runtime/main_thread.hpp"
#include "runtime/runtime.hpp"

namespace quorvel::runtime {
namespace {

// Runs one coroutine to its end on a fresh single-threaded context.
template <class T>
T run_to_end(std::function<awaitable<T>(asio::io_context&)> make) {
  asio::io_context ctx;
  std::optional<T> out;
  asio::co_spawn(ctx, make(ctx), [&](std::exception_ptr e, T v) {
    if (e) std::rethrow_exception(e);
    out = std::move(v);
  });
  // Returns only when the context has no work left, so detached work with an operation still
  // pending on ctx keeps the call here. An exception rethrown by the handler above leaves through
  // this call to the test.
  ctx.run();
  return *out;
}

awaitable<void> sleep_for(std::chrono::milliseconds d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(use_awaitable);
}

TEST(WakeSignal, two_notifies_while_busy_give_exactly_one_more_pass) {
  int passes = run_to_end<int>([](asio::io_context& ctx) -> awaitable<int> {
    auto signal = std::make_shared<WakeSignal>(ctx.get_executor());
    // Shared, because the detached worker still reads these after the outer coroutine has returned
    // and its frame is gone.
    auto passes = std::make_shared<int>(0);
    auto stop = std::make_shared<bool>(false);
    // The worker: waits, then does a "busy" pass during which two notifies arrive.
    asio::co_spawn(ctx, [=]() -> awaitable<void> {
      while (true) {
        co_await signal->wait();
        if (*stop) co_return;
        ++*passes;
        co_await sleep_for(std::chrono::milliseconds(30));
      }
    }, asio::detached);
    signal->notify();                                   // first pass
    co_await sleep_for(std::chrono::milliseconds(10));  // the worker is busy now
    signal->notify();
    signal->notify();
    // The first pass ends at about 30 ms, the two notifies from 10 ms give one more until about 60
    // ms, and the count is read at about 130 ms. Had both been counted, a third pass would have
    // started by then and shown up.
    co_await sleep_for(std::chrono::milliseconds(120));
    int seen = *passes;
    *stop = true;
    // Wakes the worker once more so that it sees stop and leaves its loop.
    signal->notify();
    co_return seen;
  });
  EXPECT_EQ(passes, 2);
}

TEST(WakeSignal, a_notify_before_the_wait_is_kept) {
  bool woke = run_to_end<bool>([](asio::io_context& ctx) -> awaitable<bool> {
    WakeSignal signal(ctx.get_executor());
    signal.notify();
    co_await signal.wait();
    co_return !signal.clear();
  });
  EXPECT_TRUE(woke);
}

TEST(AsyncMutex, try_lock_fails_while_held_and_succeeds_after_release) {
  auto outcome = run_to_end<std::vector<bool>>([](asio::io_context& ctx) -> awaitable<std::vector<bool>> {
    AsyncMutex m(ctx.get_executor());
    std::vector<bool> seen;
    {
      auto held = co_await m.lock();
      seen.push_back(bool(m.try_lock()));
    }
    // The first guard went with its scope, so this attempt finds the mutex free.
    seen.push_back(bool(m.try_lock()));
    co_return seen;
  });
  EXPECT_EQ(outcome, (std::vector<bool>{false, true}));
}

TEST(AsyncMutex, waiters_get_the_lock_in_turn_and_never_together) {
  Runtime rt(4);
  AsyncMutex m(rt.executor());
  std::atomic<int> inside{0}, most{0}, done{0};
  std::promise<void> all;
  for (int i = 0; i < 16; ++i) {
    spawn(rt.executor(), [&]() -> awaitable<void> {
      auto g = co_await m.lock();
      int now = ++inside;
      most = std::max(most.load(), now);
      // Holding the lock across a suspension gives the other lockers time to get in, were the
      // mutex to let them.
      co_await sleep_for(std::chrono::milliseconds(1));
      // Counted out before the release; otherwise the next holder could see 2 although the two
      // never overlapped.
      --inside;
      g.release();
      if (++done == 16) all.set_value();
    }, "locker");
  }
  all.get_future().wait();
  EXPECT_EQ(most.load(), 1);
}

TEST(Semaphore, try_acquire_takes_only_free_permits) {
  auto outcome = run_to_end<std::vector<bool>>([](asio::io_context& ctx) -> awaitable<std::vector<bool>> {
    Semaphore s(ctx.get_executor(), 2);
    auto a = s.try_acquire();
    auto b = co_await s.acquire();
    auto c = s.try_acquire();
    // Both permits are out by now, so c is empty. Giving a's back lets d succeed, and a itself
    // reads false in the result.
    a.release();
    auto d = s.try_acquire();
    co_return std::vector<bool>{bool(a), bool(b), bool(c), bool(d)};
  });
  EXPECT_EQ(outcome, (std::vector<bool>{false, true, false, true}));
}

TEST(Oneshot, delivers_one_value_and_refuses_a_second) {
  auto outcome = run_to_end<std::pair<std::optional<int>, bool>>(
      [](asio::io_context& ctx) -> awaitable<std::pair<std::optional<int>, bool>> {
        auto [tx, rx] = Oneshot<int>::make(ctx.get_executor());
        bool first = tx.send(7);
        bool second = tx.send(8);
        auto got = co_await rx.receive();
        co_return std::pair{got, first && !second};
      });
  EXPECT_EQ(outcome.first, 7);
  EXPECT_TRUE(outcome.second);
}

TEST(Oneshot, a_dropped_sender_ends_the_wait_with_nothing) {
  auto got = run_to_end<std::optional<int>>([](asio::io_context& ctx) -> awaitable<std::optional<int>> {
    auto [tx, rx] = Oneshot<int>::make(ctx.get_executor());
    { auto gone = std::move(tx); }
    // The sender was moved into a local that died at its closing brace, so the wait begins with no
    // sender left.
    co_return co_await rx.receive();
  });
  EXPECT_FALSE(got.has_value());
}

TEST(Gate, holds_its_waiters_until_it_is_opened_from_another_thread_and_none_after) {
  Runtime rt;
  auto gate = std::make_shared<Gate>(rt.executor());
  std::atomic<int> through{0};
  std::vector<std::future<void>> waits;
  for (int i = 0; i < 3; ++i) {
    waits.push_back(asio::co_spawn(rt.executor(), [gate, &through]() -> awaitable<void> {
      co_await gate->wait();
      ++through;
    }, asio::use_future));
  }
  for (auto& w : waits) EXPECT_EQ(w.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_FALSE(gate->is_open());
  std::thread([gate] { gate->open(); }).join();
  EXPECT_TRUE(gate->is_open());
  // Waits for the coroutine to end, so the count below is read after its increment.
  for (auto& w : waits) w.get();
  EXPECT_EQ(through.load(), 3);
  // A wait that starts once the gate is open returns at once.
  asio::co_spawn(rt.executor(), gate->wait(), asio::use_future).get();
  gate->open();  // a second opening changes nothing
  asio::co_spawn(rt.executor(), gate->wait(), asio::use_future).get();
}

TEST(MainThread, runs_the_function_on_the_main_thread_and_answers_its_result) {
  HeadlessMainThread main;
  Runtime rt(2);
  std::promise<std::pair<bool, int>> answer;
  spawn(rt.executor(), [&]() -> awaitable<void> {
    // Tells the failures apart: 42 ran on the main thread, -1 ran on another, and 0 below means no
    // answer came.
    auto r = co_await on_main(main, [&] { return main.is_main_thread() ? 42 : -1; });
    answer.set_value({main.is_main_thread(), r.value_or(0)});
  }, "caller");
  auto [caller_on_main, value] = answer.get_future().get();
  EXPECT_FALSE(caller_on_main);
  EXPECT_EQ(value, 42);
}

TEST(MainThread, a_stopped_main_thread_answers_nothing) {
  auto main = std::make_unique<HeadlessMainThread>();
  main->stop();
  Runtime rt(1);
  std::promise<bool> answered;
  std::promise<void> posted;
  spawn(rt.executor(), [&]() -> awaitable<void> {
    // Called and awaited in two steps, so that posted is set between them: the test thread
    // destroys main only after on_main has been called with it.
    auto call = on_main(*main, [] {});
    posted.set_value();
    auto r = co_await std::move(call);
    answered.set_value(r.has_value());
  }, "caller");
  posted.get_future().wait();
  // The answer may come while main still exists or only through its destruction. After 20 ms
  // without one the loop destroys main, and get() then waits for the answer.
  auto fut = answered.get_future();
  // The posted function is dropped, unrun, when the stopped main thread goes away.
  while (fut.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready && main) main.reset();
  EXPECT_FALSE(fut.get());
}

}  // namespace
}  // namespace quorvel::runtime
