/*
 * Checks AnyTask, run_into and Awaiting against what a plain co_await gives, on an io_context run
 * by the test's own thread. Small coroutines supply a value, a text, void, an exception or a
 * suspension. into_text and named_wait turn their results into text, and run spawns such a
 * wrapper, runs the context until it has no work and hands back the answer. The last test cancels
 * a task before it awaits and expects the same refusal from each form.
 */
#include "runtime/awaiting.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/use_future.hpp>

#include "runtime/sync.hpp"

#include "support/async.hpp"

namespace quorvel::runtime {
namespace {

// Says when the frame that holds it goes.
struct Dropped {
  std::shared_ptr<bool> flag;
  ~Dropped() {
    if (flag) *flag = true;
  }
};

awaitable<int> number(int n) { co_return n; }
awaitable<std::string> text(std::string t) { co_return t + "!"; }
awaitable<void> nothing(int& touched) {
  touched = 1;
  co_return;
}
awaitable<int> throws() {
  throw std::runtime_error("the handler failed");
  // Never reached, but it makes this function a coroutine: the throw then happens when the task
  // runs, not when throws() is called.
  co_return 0;
}
// Waits on the signal, twice over, so that the wait is a frame below the awaited one.
awaitable<int> waits(WakeSignal& signal, std::shared_ptr<bool> dropped) {
  // Built only once the body runs. From then on the flag turns true whenever this frame is
  // destroyed.
  Dropped held{std::move(dropped)};
  // inner captures by reference. Its closure lives in this frame, which stays suspended until
  // inner has ended, so the captures hold.
  auto inner = [&]() -> awaitable<int> {
    co_await signal.wait();
    co_return 7;
  };
  co_return co_await inner();
}

// Through run_into, or where the task lies (`in_place`).
awaitable<std::string> into_text(AnyTask task, bool in_place = false) {
  std::string out;
  if (in_place) {
    co_await task.start();
    // take passes the value to the function given with the task, which knows what type lies behind
    // the void pointer.
    task.take(&out);
  } else {
    co_await run_into(std::move(task), &out);
  }
  co_return out;
}

template <class T>
T run(asio::io_context& io, awaitable<T> task) {
  auto done = asio::co_spawn(io, testing::as_optional(std::move(task)), asio::use_future);
  io.run();
  // run() leaves the context stopped once it is out of work. Without the restart, a second call on
  // the same context would return before its task had run.
  io.restart();
  return std::move(*done.get());
}

TEST(AnyTask, hands_each_type_s_value_to_its_own_take) {
  for (bool in_place : {false, true}) {
    asio::io_context io;
    // The function adds one, so 41 must come out as "42": this shows that it was called with the
    // value as an int.
    EXPECT_EQ(run(io, into_text(AnyTask(number(41), [](int n, void* out) {
                                  *static_cast<std::string*>(out) = std::to_string(n + 1);
                                }),
                                in_place)),
              "42");
    EXPECT_EQ(run(io, into_text(AnyTask(text("done"), [](std::string t, void* out) {
                                  *static_cast<std::string*>(out) = std::move(t);
                                }),
                                in_place)),
              "done!");
    int touched = 0;
    EXPECT_EQ(run(io, into_text(AnyTask(nothing(touched), [](void* out) { *static_cast<std::string*>(out) = "void"; }),
                                in_place)),
              "void");
    EXPECT_EQ(touched, 1);
  }
}

TEST(AnyTask, what_the_task_throws_comes_out_of_the_wait) {
  for (bool in_place : {false, true}) {
    asio::io_context io;
    auto failed = [&]() -> awaitable<std::string> {
      try {
        // The co_await has to stand inside the try block. Returning the awaitable itself would let
        // the exception pass this handler by.
        co_return co_await into_text(AnyTask(throws(), [](int, void*) {}), in_place);
      } catch (const std::runtime_error& e) {
        co_return std::string("caught: ") + e.what();
      }
    };
    EXPECT_EQ(run(io, failed()), "caught: the handler failed") << in_place;
  }
}

TEST(AnyTask, waits_across_a_suspension_and_drops_a_task_never_awaited) {
  asio::io_context io;
  WakeSignal signal(io.get_executor());
  auto dropped = std::make_shared<bool>(false);
  auto done = asio::co_spawn(io, into_text(AnyTask(waits(signal, dropped), [](int n, void* out) {
                               *static_cast<std::string*>(out) = std::to_string(n);
                             })),
                             asio::use_future);
  // Runs what is ready without blocking, which takes the task as far as signal.wait(). Its frame
  // must still be alive there, so the flag is still false.
  io.poll();
  EXPECT_FALSE(*dropped);
  signal.notify();
  io.run();
  // run() has returned by now, so the future is ready and get() does not block.
  EXPECT_EQ(done.get(), "7");
  EXPECT_TRUE(*dropped);

  // A task never awaited has not started: its frame, which holds the last other owner, goes with it.
  auto never = std::make_shared<bool>(false);
  {
    AnyTask unused(waits(signal, never), [](int, void*) {});
    // One owner is the local pointer, the other the parameter kept in the coroutine's frame. The
    // body never runs, so no Dropped is built and the flag would tell nothing; the count does.
    EXPECT_EQ(never.use_count(), 2);
  }
  EXPECT_EQ(never.use_count(), 1);
}

// Awaited from a template coroutine, as a header's coroutine awaits through Awaiting.
template <class X>
awaitable<std::string> named_wait(awaitable<X> running) {
  Awaiting<std::string, X> wait(std::move(running));
  co_await wait.start();
  // A void task has no value to name, so only the other branch may declare one.
  if constexpr (std::is_void_v<X>) {
    wait.value();
    co_return std::string("void");
  } else {
    X value = wait.value();
    co_return "got " + std::to_string(value);
  }
}

TEST(Awaiting, answers_and_throws_as_the_awaited_task_does) {
  asio::io_context io;
  EXPECT_EQ(run(io, named_wait(number(3))), "got 3");
  int touched = 0;
  EXPECT_EQ(run(io, named_wait(nothing(touched))), "void");
  EXPECT_EQ(touched, 1);
  auto failed = [&]() -> awaitable<std::string> {
    try {
      co_return co_await named_wait(throws());
    } catch (const std::runtime_error& e) {
      co_return std::string(e.what());
    }
  };
  EXPECT_EQ(run(io, failed()), "the handler failed");
}

// A task cancelled while it waits, which then awaits another: plainly, or through Awaiting.
enum class Form { plain, named, any_task, any_task_in_place };

// Answers "went on" when the second await ran, or the exception's text when it was refused, so
// that the forms can be compared as strings.
awaitable<std::string> after_cancel(Form form, WakeSignal& signal, bool& started) {
  co_await signal.wait();  // cancelled here; the wait drops the channel's error
  auto inner = [&]() -> awaitable<int> {
    // Set inside the body, so it stays false when the coroutine is created but never resumed.
    started = true;
    co_return 1;
  };
  try {
    switch (form) {
      case Form::plain: co_await inner(); break;
      case Form::named: {
        Awaiting<std::string, int> wait(inner());
        co_await wait.start();
        wait.value();
        break;
      }
      case Form::any_task: {
        int out = 0;
        co_await run_into(AnyTask(inner(), [](int n, void* o) { *static_cast<int*>(o) = n; }), &out);
        break;
      }
      case Form::any_task_in_place: {
        int out = 0;
        AnyTask task(inner(), [](int n, void* o) { *static_cast<int*>(o) = n; });
        co_await task.start();
        task.take(&out);
        break;
      }
    }
    co_return std::string("went on");
  } catch (const boost::system::system_error& e) {
    co_return std::string(e.what());
  }
}

TEST(Awaiting, a_cancelled_task_does_not_start_what_it_awaits_in_any_form) {
  std::string plain;
  for (Form form : {Form::plain, Form::named, Form::any_task, Form::any_task_in_place}) {
    asio::io_context io;
    WakeSignal signal(io.get_executor());
    asio::cancellation_signal cancel;
    bool started = false;
    auto done = asio::co_spawn(io, after_cancel(form, signal, started),
                               asio::bind_cancellation_slot(cancel.slot(), asio::use_future));
    // Brings the task to its suspension in signal.wait(), so that the cancellation meets a wait
    // under way.
    io.poll();
    // Terminal is the kind of cancellation that a task from co_spawn heeds by default.
    cancel.emit(asio::cancellation_type::terminal);
    io.run();
    std::string seen = done.get();
    EXPECT_FALSE(started) << static_cast<int>(form);
    // Form::plain comes first in the list, and its text is the measure for the three others.
    if (form == Form::plain)
      plain = seen;
    else
      EXPECT_EQ(seen, plain) << static_cast<int>(form);
  }
  // Equal texts alone would also pass if every form answered "went on". Asio names co_await in the
  // error it throws, so finding it proves a refusal.
  EXPECT_NE(plain.find("co_await"), std::string::npos) << plain;
}

}  // namespace
}  // namespace quorvel::runtime
