/*
 * Checks how a member item and a list name are read from JSON, and how an item is written back.
 * The accepted rows go through a full round: text in, kind compared, text out, so the written form
 * is pinned as well as the parsed one. The refused rows look only at the error message, which is
 * the codec's own wording. Items use singular kind words and lists use plural names, and the last
 * test keeps the two vocabularies apart.
 */
#include "state/member_items.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"

namespace quorvel::state::drafting {
namespace {

namespace json = quorvel::core::json;
using quorvel::core::strategy::member::Aim;

TEST(MemberItemReading, reads_the_kind_and_its_value_in_either_order_passing_other_keys_over) {
  struct Row {
    const char* text;
    MemberKind kind;
    // Differs from the input where reading normalises: keys come out as kind then value, unknown
    // outer keys are dropped, and absent optional fields appear as null.
    std::string written;  // as the item writes itself back
  };
  const std::vector<Row> table{
      {R"({"kind":"role","value":" Head of Payroll "})", MemberKind::role, R"({"kind":"role","value":" Head of Payroll "})"},
      {R"({"value":"Write as me.","kind":"instructions"})", MemberKind::instructions,
       R"({"kind":"instructions","value":"Write as me."})"},
      {R"({"kind":"expertise","value":"payroll","note":{"any":[1]}})", MemberKind::expertise,
       R"({"kind":"expertise","value":"payroll"})"},
      {R"({"value":{"text":"12 years in Cairo"},"kind":"fact"})", MemberKind::fact,
       R"({"kind":"fact","value":{"text":"12 years in Cairo","source":null}})"},
      {R"({"kind":"goal","value":"hiring"})", MemberKind::goal, R"({"kind":"goal","value":"hiring"})"},
      {R"({"kind":"org-pillar","value":{"id":"fear"}})", MemberKind::org_pillar,
       R"({"kind":"org-pillar","value":{"id":"fear","share":null}})"},
      {R"({"kind":"example","value":{"verdict":"bad","why":"Too salesy."}})", MemberKind::example,
       R"({"kind":"example","value":{"refId":null,"text":null,"verdict":"bad","pillarId":null,"why":"Too salesy."}})"},
  };
  for (const auto& row : table) {
    auto item = json::read<MemberItem>(row.text);
    ASSERT_TRUE(item.ok()) << row.text << ": " << item.error().message;
    EXPECT_EQ(item.value().kind(), row.kind) << row.text;
    EXPECT_EQ(json::write_text(item.value()), row.written);
  }
  // Goal is the fifth alternative of the variant, hence index 4, so moving an alternative breaks
  // this line even if the JSON stays the same.
  auto goal = json::read<MemberItem>(R"({"kind":"goal","value":"sales"})");
  ASSERT_TRUE(goal.ok());
  EXPECT_EQ(std::get<4>(goal.value()), Aim::sales);
}

TEST(MemberItemReading, refuses_what_is_not_an_item_of_a_kind_it_knows) {
  // Each second entry is only the beginning of the message, so a short one such as "invalid type"
  // leaves the rest of the wording free. An unknown key is passed over beside kind and value, but
  // refused inside a fact's value.
  const std::vector<std::pair<const char*, std::string>> table{
      {R"({"kind":"org-pillars","value":{"id":"fear"}})",
       "unknown variant `org-pillars`, expected one of `role`, `instructions`, `expertise`, `fact`, `goal`, "
       "`org-pillar`, `pillar`, `example`"},
      {R"({"kind":"Role","value":"CFO"})", "unknown variant `Role`, expected one of `role`"},
      {R"({"value":"CFO"})", "missing field `kind`"},
      {R"({"kind":"role"})", "missing field `value`"},
      {R"({"kind":"role","value":null})", "invalid type: null"},
      {R"({"kind":"expertise","value":["payroll"]})", "invalid type"},
      {R"({"kind":"fact","value":"12 years"})", "invalid type"},
      {R"({"kind":"goal","value":"fame"})", "unknown variant `fame`"},
      {R"({"kind":"fact","value":{"text":"x","from":"cv"}})", "unknown field `from`"},
      {R"({"kind":"org-pillar","value":{"id":"fear","share":256}})", "invalid value: integer `256`"},
      {R"({"kind":7,"value":"x"})", "invalid type: integer `7`"},
      {R"("role")", "invalid type"},
  };
  for (const auto& [text, starts] : table) {
    auto item = json::read<MemberItem>(text);
    ASSERT_FALSE(item.ok()) << text;
    EXPECT_TRUE(item.error().message.starts_with(starts)) << text << ": " << item.error().message;
  }
}

// The singular word is a valid item kind, yet it must fail here.
TEST(MemberListReading, names_the_six_lists_and_refuses_a_kind_word) {
  auto list = json::read<MemberList>(R"("org-pillars")");
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list.value(), MemberList::org_pillars);
  EXPECT_EQ(label_of(MemberList::org_pillars), "org pillar");
  EXPECT_EQ(label_of(MemberList::expertise), "area of expertise");
  auto kind = json::read<MemberList>(R"("org-pillar")");
  ASSERT_FALSE(kind.ok());
  // The whole message is compared, so it also fixes the six names and their order.
  EXPECT_EQ(kind.error().message,
            "unknown variant `org-pillar`, expected one of `expertise`, `facts`, `goals`, `org-pillars`, `pillars`, "
            "`examples`");
}

}  // namespace
}  // namespace quorvel::state::drafting
