#include "updates/app_shell.hpp"

#include <fstream>
#include <future>

#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "headless_app.hpp"
#include "support/temp_home.hpp"

namespace quorvel::updates {
namespace {

using namespace std::chrono_literals;

TEST(AppShell, reads_the_main_window_on_the_main_thread) {
  HeadlessApp app;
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
  ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(done.get());
}

TEST(AppShell, a_development_copy_not_pointed_at_a_host_has_no_updater) {
  HeadlessApp app;
  testing::TempHome home;
  auto none = make_updates(app, home.data_folder(), nullptr, {}, nullptr, nullptr);
  EXPECT_FALSE(none->has_updater());
  std::filesystem::create_directories(home.data_folder());
  std::ofstream(home.data_folder() / "dev-config.json") << R"({"updates": "http://127.0.0.1:9/latest.json"})";
  auto pointed = make_updates(app, home.data_folder(), nullptr, {}, nullptr, nullptr);
  ASSERT_TRUE(pointed->has_updater());
  EXPECT_EQ(pointed->updater()->settings().endpoint, "http://127.0.0.1:9/latest.json");
}

}  // namespace
}  // namespace quorvel::updates
