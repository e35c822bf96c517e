/*
 * These tests drive the announcer, the shared state, the writer's signals and the login item
 * through a HeadlessApp, which keeps what was emitted or switched so that it can be read back. A
 * test builds its own app first, because the announcer points to it and must not outlive it. No
 * writer loop runs here: the signals only set flags, and the tests clear these by hand to see
 * whether they were set.
 */
#include "app_state.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "headless_app.hpp"
#include "integrations/login_item.hpp"
#include "workers/writer.hpp"

namespace quorvel {
namespace {

using quorvel::core::Topic;

TEST(Announcer, emits_monitor_changed_with_the_topic_names) {
  HeadlessApp app;
  Announcer announce(app);
  announce({Topic::leads, Topic::content_tags, Topic::issue_labels, Topic::everything});
  auto events = app.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "monitor-changed");
  EXPECT_EQ(events[0].payload, R"(["leads","content-tags","issue-labels","everything"])");
}

// The page reloads on every topic it hears, so the list goes out as announced: order and repeats
// kept, and an empty list still sent.
TEST(Announcer, keeps_the_order_and_repeats_of_the_topics_and_sends_an_empty_list) {
  struct Case {
    std::vector<Topic> topics;
    const char* payload;
  };
  for (const auto& c : std::vector<Case>{{{Topic::runs}, R"(["runs"])"},
                                         {{Topic::leads, Topic::activities, Topic::leads}, R"(["leads","activities","leads"])"},
                                         {{}, "[]"}}) {
    // A fresh app for each case, so that the single event counted below can't be one left from the
    // case before.
    HeadlessApp app;
    Announcer announce(app);
    announce(c.topics);
    auto events = app.events();
    ASSERT_EQ(events.size(), 1u) << c.payload;
    EXPECT_EQ(events[0].name, "monitor-changed");
    EXPECT_EQ(events[0].payload, c.payload);
  }
}

TEST(AppState, empties_the_run_order_and_announces_leads_when_leads_change) {
  HeadlessApp app;
  // Only the announce part is given. The state is declared after the app, so it is destroyed first
  // and its announcer never points to a dead handle.
  AppState state(app.executor(), {.announce = Announcer(app)});
  state.leads_changed();
  EXPECT_EQ(state.run_order.get(), nullptr);
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(app.events()[0].payload, R"(["leads"])");
}

TEST(WorkerSignals, collapse_wake_ups_while_the_writer_is_busy) {
  HeadlessApp app;
  auto writer = std::make_shared<writer::Writer>(app.executor(), nullptr, nullptr, nullptr, Announcer());
  auto wake = wake_writer_signal(writer);
  wake();
  wake();
  // clear() tells whether the flag was up and lowers it, so two wake-ups give one true and then
  // false.
  EXPECT_TRUE(writer->wake.clear());
  EXPECT_FALSE(writer->wake.clear());  // one more pass, not two
}

TEST(WorkerSignals, stop_only_the_proposal_being_written) {
  HeadlessApp app;
  auto writer = std::make_shared<writer::Writer>(app.executor(), nullptr, nullptr, nullptr, Announcer());
  auto stop = stop_writing_signal(writer);
  const std::vector<std::string> others{"p2", "p3"};
  stop(others);
  EXPECT_FALSE(writer->stop.clear());  // nothing being written
  // Set by hand in place of a proposal in progress. A list of p2 and p3 then leaves the flag down,
  // while p3 and p1 raises it, wherever p1 stands in the list.
  writer->writing = "p1";
  stop(others);
  EXPECT_FALSE(writer->stop.clear());
  const std::vector<std::string> with_it{"p3", "p1"};
  stop(with_it);
  EXPECT_TRUE(writer->stop.clear());
}

TEST(LoginItem, is_wanted_unless_the_setting_says_false) {
  EXPECT_TRUE(login_item::wanted(std::nullopt));
  EXPECT_TRUE(login_item::wanted("true"));
  // The comparison is exact: only lower-case false turns the login item off.
  EXPECT_TRUE(login_item::wanted("FALSE"));
  EXPECT_TRUE(login_item::wanted(""));
  EXPECT_FALSE(login_item::wanted("false"));
}

TEST(LoginItem, switches_only_when_it_differs_and_names_its_failures) {
  HeadlessApp app;
  ASSERT_TRUE(login_item::apply(app, true).ok());
  EXPECT_EQ(app.login_item(), true);
  ASSERT_TRUE(login_item::apply(app, false).ok());
  EXPECT_EQ(app.login_item(), false);

  app.fail_login_item("", "no autostart folder");
  // The failure set above is one of changing, not reading. Success here therefore shows that the
  // present value is read first and an equal one is never written.
  EXPECT_TRUE(login_item::apply(app, false).ok());  // already off: nothing to change
  EXPECT_EQ(login_item::apply(app, true).error().message, "could not change the login item: no autostart folder");
  // The first argument makes the reading fail, and that error is reported before any change is
  // tried.
  app.fail_login_item("unreadable", "");
  EXPECT_EQ(login_item::apply(app, true).error().message, "could not read the login item: unreadable");

  // The switch is made while the failures are still in force and works once they are replaced, so
  // it asks the app at the time of the call.
  auto flip = login_item_switch(app);
  app.fail_login_item("", "");
  EXPECT_TRUE(flip(true).ok());
  EXPECT_EQ(app.login_item(), true);
}

}  // namespace
}  // namespace quorvel
