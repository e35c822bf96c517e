/*
 * Checks the hub by direct calls from the test's own thread, and the names and payloads of the
 * live events. Where a hub is built, a Runtime declared before it lends the executor and outlives
 * it. Nothing waits on the queue: texts are taken straight after say, and emitted events are
 * recorded by a lambda that runs inside the emitting call.
 */
#include "transport/live.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "core/json/codec.hpp"
#include "runtime/runtime.hpp"

namespace quorvel {
namespace {

using json = nlohmann::ordered_json;
namespace core_live = quorvel::core::live;

// Reads JSON as the page would send it; a text that does not read is printed with its error, as
// the callers share this one check.
core_live::Said read_said(const std::string& text) {
  auto said = quorvel::core::json::read<core_live::Said>(text);
  EXPECT_TRUE(said) << text << ": " << said.error().message;
  return *said;
}

TEST(LiveHub, queues_what_the_page_says_as_live_frames_in_order) {
  runtime::Runtime rt(1);
  LiveHub hub(rt.executor(), {});
  ASSERT_TRUE(hub.say(read_said(R"({"type": "close"})")));
  // The members come in another order than the expected frame's: type, data, upTo. A negative upTo
  // has to pass through unchanged.
  ASSERT_TRUE(hub.say(read_said(R"({"upTo": -3, "data": "AAE=", "type": "compact"})")));
  // The id is p"1 once read, so the frame must escape the quote again.
  ASSERT_TRUE(hub.say(read_said(R"({"type": "open", "item": {"id": "p\"1", "kind": "org-strategy"}})")));
  ASSERT_TRUE(hub.say(read_said(R"({"type": "awareness", "data": "x"})")));
  EXPECT_EQ(hub.take_all(), (std::vector<std::string>{
                                R"(live:{"type":"close"})",
                                R"(live:{"type":"compact","data":"AAE=","upTo":-3})",
                                R"(live:{"type":"open","item":{"kind":"org-strategy","id":"p\"1"}})",
                                R"(live:{"type":"awareness","data":"x"})",
                            }));
  // take_all left nothing behind, and try_take answers none at once instead of waiting.
  EXPECT_FALSE(hub.try_take());
}

TEST(LiveHub, refuses_what_does_not_read_as_a_said_message) {
  // In turn: a kind that is not accepted, an item without its id, a type in the wrong case, a
  // compact without upTo, a bare update, and no type at all.
  for (const char* text : {R"({"type": "open", "item": {"kind": "asset", "id": "a"}})",
                           R"({"type": "open", "item": {"kind": "idea"}})", R"({"type": "Close"})",
                           R"({"type": "compact", "data": "x"})", R"({"type": "update"})", R"({"data": "x"})"}) {
    EXPECT_FALSE(quorvel::core::json::read<core_live::Said>(std::string(text))) << text;
  }
  auto wrong_kind = quorvel::core::json::read<core_live::Said>(std::string(R"({"type": "open", "item": {"kind": "asset", "id": "a"}})"));
  ASSERT_FALSE(wrong_kind);
  // The input does not mention org-strategy, so finding it shows that the message names a kind
  // that would have been accepted.
  EXPECT_NE(wrong_kind.error().message.find("org-strategy"), std::string::npos) << wrong_kind.error().message;
}

TEST(LiveHub, keeps_the_last_presence_list_and_emits_each) {
  runtime::Runtime rt(1);
  std::vector<std::pair<std::string, json>> emitted;
  // The lambda holds emitted by reference, so the vector is declared before the hub that keeps the
  // lambda.
  LiveHub hub(rt.executor(), [&](const live::LiveEvent& e) {
    emitted.emplace_back(std::string(live::event_name(e)), live::event_payload(e));
  });
  EXPECT_TRUE(hub.presences().empty());
  // One member with two items open stays as two entries; the list is not merged by member.
  std::vector<core_live::Presence> two{{"u1", "a@x.org", {core_live::ItemKind::idea, "i1"}},
                                       {"u1", "a@x.org", {core_live::ItemKind::proposal, "p1"}}};
  hub.set_presence(two);
  EXPECT_EQ(hub.presences(), two);
  hub.emit(live::ResetEvent{});
  // One event from set_presence and one from the reset; reading presences() emits nothing.
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].first, "monitor-presence");
  EXPECT_EQ(emitted[0].second.dump(),
            R"([{"member":"u1","email":"a@x.org","item":{"kind":"idea","id":"i1"}},)"
            R"({"member":"u1","email":"a@x.org","item":{"kind":"proposal","id":"p1"}}])");
  // A default json is null, which stands for the reset's lack of a payload.
  EXPECT_EQ(emitted[1], (std::pair<std::string, json>{"monitor-live-reset", json()}));
}

// The page's live events: the tag first, an empty list written as [], a reset with no payload.
TEST(LiveEvents, name_each_event_and_write_its_payload_as_the_page_reads_it) {
  struct Case {
    live::LiveEvent event;
    const char* name;
    const char* payload;
  };
  const core_live::Item idea{core_live::ItemKind::idea, "i1"};
  for (const auto& c : std::vector<Case>{
           {live::ToldEvent{core_live::Told{core_live::told::Opened{idea, false, {}, 4}}}, "monitor-live",
            R"({"type":"opened","item":{"kind":"idea","id":"i1"},"keeper":false,"updates":[],"seq":4})"},
           {live::ToldEvent{core_live::Told{core_live::told::Update{idea, "AQ==", 5}}}, "monitor-live",
            R"({"type":"update","item":{"kind":"idea","id":"i1"},"data":"AQ==","seq":5})"},
           {live::ToldEvent{core_live::Told{core_live::told::Awareness{idea, "Ag=="}}}, "monitor-live",
            R"({"type":"awareness","item":{"kind":"idea","id":"i1"},"data":"Ag=="})"},
           {live::PresenceEvent{}, "monitor-presence", "[]"},
           {live::ResetEvent{}, "monitor-live-reset", "null"},
       }) {
    EXPECT_EQ(live::event_name(c.event), c.name);
    // Compared as dumped text, so the order of the members counts as well as their values, and []
    // is told apart from null.
    EXPECT_EQ(live::event_payload(c.event).dump(), c.payload);
  }
}

TEST(LiveHub, refuses_to_queue_once_closed) {
  runtime::Runtime rt(1);
  LiveHub hub(rt.executor(), {});
  hub.close();
  auto said = hub.say("live:x");
  ASSERT_FALSE(said);
  EXPECT_EQ(said.error().message, "The app's connection to the org has stopped.");
  // The refused text must not have been kept either.
  EXPECT_TRUE(hub.take_all().empty());
}

}  // namespace
}  // namespace quorvel
