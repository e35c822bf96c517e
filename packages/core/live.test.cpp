/*
 * Checks how live messages are read from JSON and written back, covering accepted texts, refused
 * texts, the exact text written and the schemas. read_told gives a result that holds either a Told
 * or an error with a message, so the tests look at that result before they take a value out of it.
 * write_told goes the other way, and its output is fed back to read_told once to show that the two
 * agree. The tests share no state and can run in any order.
 */
#include "core/live.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

using namespace quorvel::core::live;

TEST(LiveMessages, read_each_kind_whatever_the_order_of_its_keys) {
  // The item comes before the type, and its id before its kind, so the reader must cope with
  // fields that arrive before the word that decides which fields are allowed.
  auto keeper = read_told(R"({"item": {"id": "i1", "kind": "idea"}, "type": "keeper"})");
  ASSERT_TRUE(keeper) << keeper.error().message;
  EXPECT_EQ(std::get<Told::Keeper>(*keeper).item, (Item{ItemKind::idea, "i1"}));

  // A sequence number is signed: -1 is read as it stands, not refused or wrapped to a large
  // number.
  auto update = read_told(R"({"type": "update", "item": {"kind": "org-strategy", "id": "s"}, "data": "AAE=", "seq": -1})");
  ASSERT_TRUE(update) << update.error().message;
  EXPECT_EQ(std::get<Told::Update>(*update).seq, -1);

  // White space around the object is allowed. The sequence number here is the largest a signed
  // 64-bit integer holds; one more is among the refused texts of the next test.
  auto opened = read_told(" {\"type\":\"opened\",\"item\":{\"kind\":\"publication\",\"id\":\"p\"},\"keeper\":true,"
                          "\"updates\":[],\"seq\":9223372036854775807} \n");
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(std::get<Told::Opened>(*opened).keeper);
  EXPECT_TRUE(std::get<Told::Opened>(*opened).updates.empty());

  auto nobody = read_told(R"({"type": "presence", "members": []})");
  ASSERT_TRUE(nobody);
  EXPECT_TRUE(std::get<Told::Presence>(*nobody).members.empty());

  // Escaped spellings count as the key or word they spell.
  auto escaped = read_told(R"({"\u0074ype": "aw\u0061reness", "item": {"kind": "lead", "id": "l"}, "data": ""})");
  ASSERT_TRUE(escaped) << escaped.error().message;
  EXPECT_TRUE(std::holds_alternative<Told::Awareness>(*escaped));
}

TEST(LiveMessages, refuse_a_message_whole_for_any_fault) {
  // The rows cover fields the type does not have, fields left out, unknown or wrongly cased words,
  // and values of the wrong JSON type. An integer must be written as one: 5.0, 5e0 and "5" are
  // refused though they stand for five, and 9223372036854775808 is one past the signed 64-bit
  // range. A repeated key is refused even when both values are equal, and so is text after the
  // object. The check does not stop at a failing row, and it prints the row's text.
  for (const char* text : {
           R"({"type": "keeper", "item": {"kind": "idea", "id": "i"}, "seq": 1})",
           R"({"type": "keeper", "item": {"kind": "idea", "id": "i"}, "x": null})",
           R"({"type": "opened", "item": {"kind": "idea", "id": "i"}, "updates": [], "seq": 1})",
           R"({"type": "update", "item": {"kind": "idea", "id": "i"}, "data": "", "seq": 5.0})",
           R"({"type": "update", "item": {"kind": "idea", "id": "i"}, "data": "", "seq": 5e0})",
           R"({"type": "update", "item": {"kind": "idea", "id": "i"}, "data": "", "seq": "5"})",
           R"({"type": "update", "item": {"kind": "idea", "id": "i"}, "data": "", "seq": 9223372036854775808})",
           R"({"type": "update", "item": {"kind": "idea", "id": "i"}, "data": null, "seq": 1})",
           R"({"type": "Opened", "item": {"kind": "idea", "id": "i"}})",
           R"({"type": "close"})",
           R"({"type": "keeper", "item": {"kind": "Idea", "id": "i"}})",
           R"({"type": "keeper", "item": {"kind": "asset", "id": "i"}})",
           R"({"type": "keeper", "item": {"kind": "idea", "id": "i", "at": 1}})",
           R"({"type": "keeper", "item": {"kind": "idea"}})",
           R"({"type": "keeper", "type": "keeper", "item": {"kind": "idea", "id": "i"}})",
           R"({"type": "keeper", "item": {"kind": "idea", "id": "i"}, "item": {"kind": "idea", "id": "i"}})",
           R"({"type": 1, "item": {"kind": "idea", "id": "i"}})",
           R"({"item": {"kind": "idea", "id": "i"}})",
           R"({"type": "opened", "item": {"kind": "idea", "id": "i"}, "keeper": false, "updates": [1], "seq": 1})",
           R"({"type": "opened", "item": {"kind": "idea", "id": "i"}, "keeper": 0, "updates": [], "seq": 1})",
           R"({"type": "presence", "members": [{"member": "u", "email": "e", "item": null}]})",
           R"({"type": "presence", "members": null})",
           R"({"type": "keeper", "item": {"kind": "idea", "id": "i"}} {"type": "keeper"})",
           R"({"type": "keeper", "item": {"kind": "idea", "id": "i"}} x)",
           R"("keeper")",
           "null",
           "42",
           "",
       })
    EXPECT_FALSE(read_told(text)) << text;
}

TEST(LiveMessages, write_their_type_first_and_fields_in_order) {
  // The braces fill item, keeper, updates and seq by position, and the text must list them in that
  // same order, after the type and with no spaces. A reordered field would break this comparison
  // even though readers accept keys in any order.
  Told opened{Told::Opened{Item{ItemKind::issue, "x"}, false, {"AQ=="}, 3}};
  EXPECT_EQ(write_told(opened),
            R"({"type":"opened","item":{"kind":"issue","id":"x"},"keeper":false,"updates":["AQ=="],"seq":3})");
  Told presence{Told::Presence{{Presence{"u1", "ada@example.com", Item{ItemKind::member_strategy, "m"}}}}};
  auto text = write_told(presence);
  EXPECT_EQ(text,
            R"({"type":"presence","members":[{"member":"u1","email":"ada@example.com","item":)"
            R"({"kind":"member-strategy","id":"m"}}]})");
  // Reading the written text back must give equal members, which ties the writer's form to what
  // the reader accepts.
  auto back = read_told(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<Told::Presence>(*back).members, std::get<Told::Presence>(presence).members);
}

TEST(LiveMessages, pin_their_schemas) {
  namespace json = quorvel::core::json;
  // Both schemas go into one object, written with an indent of two and a closing line break, since
  // the golden comparison is on text. A change to a field, word or description that shows in a
  // schema needs the golden file changed with it.
  json::Value all = json::Value::object();
  all["Told"] = json::schema_for<Told>();
  all["Presence"] = json::schema_for<Presence>();
  quorvel::testing::expect_golden("packages/core/golden/live.schemas.json", all.dump(2) + "\n");
}

}  // namespace
