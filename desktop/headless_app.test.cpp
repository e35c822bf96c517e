/*
 * Exercises the application handle through its windowless form: state kept by type, links filtered
 * by scheme, and a main window that can be shown only while it exists.
 */
#include "headless_app.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AppHandle, keeps_the_first_managed_state_of_a_type) {
  HeadlessApp app;
  EXPECT_EQ(app.state<int>(), nullptr);
  app.manage(std::make_shared<int>(1));
  app.manage(std::make_shared<int>(2));
  ASSERT_NE(app.state<int>(), nullptr);
  EXPECT_EQ(*app.state<int>(), 1);
}

TEST(AppHandle, opens_only_web_mail_and_phone_links) {
  HeadlessApp app;
  for (auto url : {"https://example.com", "HTTP://x", "mailto:a@b.c", "tel:+123"}) EXPECT_TRUE(app.open_url(url).ok()) << url;
  for (auto url : {"file:///etc/passwd", "javascript:alert(1)", "quorvel://x", "example.com", ""})
    EXPECT_FALSE(app.open_url(url).ok()) << url;
  // The four accepted links were recorded and the five refused ones were not.
  EXPECT_EQ(app.opened().size(), 4u);
}

TEST(AppHandle, shows_a_hidden_or_minimised_main_window_focused) {
  HeadlessApp app;
  app.set_window({.exists = true, .visible = false, .minimised = true});
  app.show_main_window();
  auto w = app.window();
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(w.minimised);
  EXPECT_TRUE(w.focused);
  // With no window to reach, the request changes nothing and visible keeps its default, false.
  app.set_window({.exists = false});
  app.show_main_window();
  EXPECT_FALSE(app.window().visible);
}

}  // namespace
}  // namespace quorvel
