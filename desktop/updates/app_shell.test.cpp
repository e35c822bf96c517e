/*
 * Runs AppShell against a headless application: window facts are set, asked for through the
 * coroutine and compared, and the quit callback is awaited through a promise. Both tests also
 * check that the callbacks run on the main thread.
 */
#include "updates/app_shell.hpp"

#include <future>

#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "headless_app.hpp"

namespace quorvel::updates {
namespace {

using namespace std::chrono_literals;

TEST(AppShell, reads_the_main_window_on_the_main_thread) {
  HeadlessApp app;
  // Atomic because the callback writes it on the main thread and the test reads it on its own.
  std::atomic<bool> on_main{false};
  AppShell shell(app, [&]() -> std::optional<bool> {
    on_main = app.main_thread().is_main_thread();
    return app.window().visible;
  }, [] {});
  auto ask = [&] {
    return asio::co_spawn(app.executor(), shell.main_window(), asio::use_future).get();
  };
  struct Row {
    bool exists, visible, focused;
  };
  for (auto row : {Row{true, true, true}, Row{true, true, false}, Row{true, false, false}}) {
    auto w = app.window();
    w.exists = row.exists;
    w.visible = row.visible;
    w.focused = row.focused;
    app.set_window(w);
    auto facts = ask();
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->focused, row.focused);
    EXPECT_EQ(facts->visible, row.visible);
  }
  // Checked before the window is taken away, since visible is not called without one.
  EXPECT_TRUE(on_main);
  auto w = app.window();
  w.exists = false;
  app.set_window(w);
  EXPECT_FALSE(ask());
}

TEST(AppShell, ends_the_loop_on_the_main_thread) {
  HeadlessApp app;
  std::promise<bool> quit;
  AppShell shell(app, nullptr, [&] { quit.set_value(app.main_thread().is_main_thread()); });
  shell.end_for_restart();
  auto done = quit.get_future();
  // Bounded, so that a callback that does not come fails the test instead of hanging it.
  ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(done.get());
}

}  // namespace
}  // namespace quorvel::updates
