/*
 * Checks the cutting of answers by feeding whole tool results through project_answer and comparing
 * the structured content as text. result_of wraps a value the way a tool's result looks. The cases
 * cover pages, single records, bare lists, results that must pass through untouched, and the
 * promise that the input is not altered.
 */
#include "mcp/projection.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

// Two text items go in, so a test can see them replaced by one; `_meta` is there to show that
// other members are carried over.
Json result_of(const Json& structured) {
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", "a"}}, Json{{"type", "text"}, {"text", "b"}}})},
              {"structuredContent", structured},
              {"isError", false},
              {"_meta", {{"k", 1}}}};
}

// One page is cut by many sets of fields.
TEST(Projection, cuts_a_page_as_the_worked_examples_do) {
  const Json page = Json::parse(R"({"leads":[{"id":"x1","name":"N1","headline":"H1"}],"next":"c2","total":40})");
  struct Case {
    std::vector<std::string> fields;
    const char* want;
  };
  // "total.value" names a member of the page, so no path is left for the lists and `leads` goes.
  // "headline.text" names none, so it is tried on each lead, where the headline is plain text and
  // stays whole. "nowhere" is tried there too, matches nothing and leaves an empty object for the
  // lead.
  const std::vector<Case> cases = {
      {{"name"}, R"({"leads":[{"name":"N1"}],"next":"c2","total":40})"},
      // A page keeps its cursor and count even when every path names a member of the page.
      {{"leads.name"}, R"({"leads":[{"name":"N1"}],"next":"c2","total":40})"},
      {{"leads.name", "total"}, R"({"leads":[{"name":"N1"}],"next":"c2","total":40})"},
      {{"name", "total"}, R"({"leads":[{"name":"N1"}],"next":"c2","total":40})"},
      {{"leads"}, R"({"leads":[{"id":"x1","name":"N1","headline":"H1"}],"next":"c2","total":40})"},
      {{"total.value"}, R"({"next":"c2","total":40})"},
      {{"headline.text"}, R"({"leads":[{"headline":"H1"}],"next":"c2","total":40})"},
      {{"nowhere"}, R"({"leads":[{}],"next":"c2","total":40})"},
      {{"."}, R"({"next":"c2","total":40})"},
      {{"leads", "leads.name"}, R"({"leads":[{"id":"x1","name":"N1","headline":"H1"}],"next":"c2","total":40})"},
      {{"..leads..name.", "total"}, R"({"leads":[{"name":"N1"}],"next":"c2","total":40})"},
      {{"name", "name"}, R"({"leads":[{"name":"N1"}],"next":"c2","total":40})"},
  };
  for (const auto& c : cases) {
    auto cut = project_answer(result_of(page), c.fields);
    // Text is compared so that the order of members counts: they keep the input's order, not that
    // of the fields.
    EXPECT_EQ(cut["structuredContent"].dump(), c.want) << c.fields.front();
    // The text item must hold exactly the same JSON as the structured content.
    EXPECT_EQ(cut["content"].dump(), Json::array({Json{{"type", "text"}, {"text", c.want}}}).dump());
    EXPECT_EQ(cut["isError"], false);
    EXPECT_EQ(cut["_meta"], Json({{"k", 1}}));
  }
}

TEST(Projection, keeps_a_pages_cursor_but_not_other_plain_members_a_full_path_set_leaves_out) {
  // A last page's null cursor stays; a count of another name goes as any plain member does.
  const Json last = Json::parse(R"({"runs":[{"id":"r1","state":"done"}],"count":3,"next":null})");
  // `runs.id` matches a member of the page, so no path is unmatched and `count` has no reason to
  // stay.
  EXPECT_EQ(project_answer(result_of(last), {"runs.id"})["structuredContent"].dump(), R"({"runs":[{"id":"r1"}],"next":null})");
  // A record that is no page (no list in it) keeps only what is named.
  const Json record = Json::parse(R"({"lead":{"id":"x1"},"next":"n","total":2})");
  EXPECT_EQ(project_answer(result_of(record), {"lead.id"})["structuredContent"].dump(), R"({"lead":{"id":"x1"}})");
  // Inside a list item, `next` and `total` are ordinary members.
  const Json items = Json::parse(R"({"items":[{"id":"a","next":"b","total":1}],"next":"c"})");
  EXPECT_EQ(project_answer(result_of(items), {"items.id"})["structuredContent"].dump(),
            R"({"items":[{"id":"a"}],"next":"c"})");
}

// The items of a bare list are cut as inner objects, so an item without the named member becomes
// {} and is not removed from the list.
TEST(Projection, cuts_each_item_of_a_list_and_leaves_nested_records_to_named_paths) {
  auto list = project_answer(result_of(Json::parse(R"([{"id":"x1","name":"N1"},{"id":"x2"}])")), {"name"});
  EXPECT_EQ(list["structuredContent"].dump(), R"([{"name":"N1"},{}])");
  const Json single = Json::parse(R"({"lead":{"id":"x1","name":"N1"},"changed":true,"count":2})");
  // `name` is no member of the record, so its plain values stay, but the `lead` object is not
  // searched and drops out. Naming `lead.name` turns this round: the lead is cut and the plain
  // values go.
  EXPECT_EQ(project_answer(result_of(single), {"name"})["structuredContent"].dump(), R"({"changed":true,"count":2})");
  EXPECT_EQ(project_answer(result_of(single), {"lead.name"})["structuredContent"].dump(), R"({"lead":{"name":"N1"}})");
  const Json two_lists = Json::parse(R"({"a":[{"n":1,"m":2}],"b":[{"n":3}],"flag":false})");
  // An unmatched path is tried on every list of the page, not just the first.
  EXPECT_EQ(project_answer(result_of(two_lists), {"n"})["structuredContent"].dump(),
            R"({"a":[{"n":1}],"b":[{"n":3}],"flag":false})");
  // A list inside a list item is not reached by a path that names no member of the item.
  const Json nested = Json::parse(R"([{"items":[{"n":1}],"k":1}])");
  EXPECT_EQ(project_answer(result_of(nested), {"n"})["structuredContent"].dump(), R"([{}])");
}

// The error carries structured content that could be cut, so it is the isError flag alone that
// keeps it whole.
TEST(Projection, leaves_errors_and_answers_without_structure_as_they_are) {
  Json error = Json{{"content", Json::array({Json{{"type", "text"}, {"text", "no such lead"}}})}, {"isError", true},
                    {"structuredContent", {{"a", 1}}}};
  EXPECT_EQ(project_answer(error, {"a"}), error);
  Json plain = Json{{"content", Json::array({Json{{"type", "text"}, {"text", "x"}}})}, {"isError", false}};
  EXPECT_EQ(project_answer(plain, {"a"}), plain);
}

// Calls project_value directly, because project_answer takes its result by value and would hide a
// change to the input.
TEST(Projection, never_changes_the_value_it_cuts) {
  const Json page = Json::parse(R"({"leads":[{"id":"x1","name":"N1"}],"next":null})");
  Json copy = page;
  (void)project_value(copy, field_paths({"name"}), true);
  EXPECT_EQ(copy, page);
}

}  // namespace
}  // namespace quorvel::mcp
