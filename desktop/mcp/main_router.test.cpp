/*
 * Tests the main catalogue at two levels. The first tests take the real routes and hold them
 * against the order table, a golden file of the listing and the two merged routers, down to which
 * tools share one schema object. The later ones give routes_in_order small made-up domains, to
 * show where it places rows and the exact error for each kind of bad order. The made-up domains
 * count their calls in globals, so a test that reads the counts has to reset them first.
 */
#include "mcp/main_router.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/main_tools.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/golden.hpp"

namespace quorvel::mcp {
namespace {

// The tools' names as the listing's golden file pins them.
std::set<std::string> pinned_names() {
  // The names come from the golden file rather than from the code, so a renamed tool fails until
  // the file is changed as well. The set drops the file's order, which the listing's own test
  // compares as text.
  const auto listing = nlohmann::json::parse(testing::source_text("desktop/golden/mcp.main_tools.json"));
  std::set<std::string> names;
  for (const auto& tool : listing["tools"]) names.insert(tool["name"].get<std::string>());
  return names;
}

// Takes lowercase ASCII letters and underscores, so digits and capitals fail. Both ends of the
// range are in use: `review` has 6 characters and `record_by_hand_on_activity` has 26.
bool well_named(const std::string& name) {
  if (name.size() < 6 || name.size() > 26) return false;
  for (char c : name)
    if (c != '_' && !(c >= 'a' && c <= 'z')) return false;
  return true;
}

TEST(MainToolRouter, registers_the_pinned_tools_in_the_catalogues_order_with_names_of_6_to_26_characters) {
  std::vector<std::string> registered;
  for (const Route& route : main_tool_routes()) registered.push_back(route.tool.name);
  std::vector<std::string> ordered;
  for (const Listed& listed : catalogue_order()) ordered.emplace_back(listed.name);
  // Compared as vectors, so a swapped pair fails here even though the sets compared next would be
  // equal.
  EXPECT_EQ(registered, ordered);
  EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), pinned_names());
  for (const std::string& name : registered) EXPECT_TRUE(well_named(name)) << name;
  // The router is built from a separate run of the domains; equal sizes show that it holds as many
  // tools as the routes have.
  EXPECT_EQ(main_tool_router().size(), registered.size());
}

TEST(MainToolListing, is_pinned_with_its_descriptions_and_schemas) {
  // The whole text is compared, indentation and closing newline included, so a changed description
  // or schema shows up as a difference in the golden file.
  testing::expect_golden("desktop/golden/mcp.main_tools.json", list_tools(main_tool_router()).dump(2) + "\n");
}

TEST(MainToolListing, publishes_roots_without_title_or_description_and_an_output_schema_but_for_pictures) {
  for (const Route& route : main_tool_routes()) {
    const ToolRecord& tool = route.tool;
    SCOPED_TRACE(tool.name);
    EXPECT_FALSE(tool.description.empty());
    // ASSERT rather than EXPECT, because the next line reads through the pointer.
    ASSERT_NE(tool.input_schema, nullptr);
    EXPECT_EQ((*tool.input_schema)["type"], "object");
    // Both roots go through the same checks. The input schema is known to be there by now; an
    // output schema may be missing, and the last check of the loop says for which tool.
    for (const auto* schema : {tool.input_schema.get(), tool.output_schema.get()}) {
      if (!schema) continue;
      EXPECT_FALSE(schema->contains("title"));
      EXPECT_FALSE(schema->contains("description"));
    }
    // An equality of two conditions, so it fails both ways: when another tool lacks an output
    // schema and when `view_activity_media` gains one.
    EXPECT_EQ(tool.output_schema == nullptr, tool.name == "view_activity_media");
  }
}

// Tools that name one record list one schema object for it.
TEST(MainToolListing, shares_one_schema_object_between_the_tools_of_a_record) {
  // One record with tools that share it; `input` chooses whether their input or their output
  // schemas are compared.
  struct Row {
    const char* record;
    bool input;
    std::vector<std::string> tools;
  };
  const Row rows[] = {
      {"ActivityItemArgs", true,
       {"get_activity_item", "view_activity_media", "get_activity_proposal", "list_engagements", "list_responses",
        "snooze_activity", "wake_activity", "settle_activity", "archive_activity", "unarchive_activity",
        "delete_activity"}},
      {"CommentsArgs", true,
       {"set_collect_comments", "set_auto_react", "set_auto_repost", "set_scheduling", "set_auto_run", "set_advanced"}},
      {"ProposalArgs", true, {"retry_proposal", "get_proposal", "get_proposal_transcript"}},
      {"Query", true, {"list_leads", "count_leads"}},
      {"no arguments", true, {"get_status", "run_now", "check_for_update", "install_update"}},
      {"Done", false, {"run_now", "set_apify_token", "set_advanced", "set_run_budget", "delete_engagement"}},
      {"Changed", false, {"retry_proposal", "remove_lead_note", "remove_tag", "remove_link"}},
      {"Removed", false, {"unblock_profile", "remove_lead"}},
  };
  const Router& router = main_tool_router();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    // Holds addresses, not contents. Two equal schemas built separately would count as 2 and fail,
    // which a comparison of their JSON would not notice.
    std::set<const json::Value*> objects;
    for (const std::string& name : row.tools) {
      const Route* route = router.find(name);
      // Stops at an unknown name before the route is read, and prints which name it was.
      ASSERT_NE(route, nullptr) << name;
      objects.insert(row.input ? route->tool.input_schema.get() : route->tool.output_schema.get());
    }
    EXPECT_EQ(objects.size(), 1u);
  }
}

TEST(MainToolListing, comes_first_in_both_routers_a_client_may_be_served) {
  for (const Router* router : {&general_router(), &extension_router()})
    for (const std::string& name : pinned_names()) {
      const Route* route = router->find(name);
      ASSERT_NE(route, nullptr) << name;
      // Again a comparison of addresses: the merged routers have to carry the main router's own
      // schema object, not an equal copy.
      EXPECT_EQ(route->tool.input_schema.get(), main_tool_router().find(name)->tool.input_schema.get()) << name;
    }
}

// Two small domains for the order's checks; each counts how often its rows are made.
int feed_made = 0;
int notes_made = 0;
// A route with a name and nothing to run: null schemas and an empty handler are enough, since the
// order's checks read only the name and the domain.
Route row(const char* name) { return Route{ToolRecord{name, "A tool.", nullptr, nullptr}, {}}; }
std::vector<Route> feed_rows() {
  ++feed_made;
  return {row("get_feed"), row("count_feed")};
}
std::vector<Route> notes_rows() {
  ++notes_made;
  return {row("add_note")};
}

TEST(MainToolOrder, places_each_domains_rows_where_the_order_lists_them_making_each_domain_once) {
  // The counters are globals that other tests also raise, so the counts below hold only from a
  // fresh start.
  feed_made = notes_made = 0;
  // Feed's rows are made as get_feed, count_feed but listed the other way round, with a row of
  // notes between them. Neither the order of making nor grouping by domain would give the expected
  // result.
  const Listed order[] = {{"count_feed", feed_rows}, {"add_note", notes_rows}, {"get_feed", feed_rows}};
  std::vector<std::string> placed;
  for (const Route& route : routes_in_order(order)) placed.push_back(route.tool.name);
  EXPECT_EQ(placed, (std::vector<std::string>{"count_feed", "add_note", "get_feed"}));
  EXPECT_EQ(feed_made, 1);
  EXPECT_EQ(notes_made, 1);
}

TEST(MainToolOrder, refuses_an_order_that_misses_a_row_or_names_one_its_domain_lacks) {
  // A bad order and the full text of its error. In the third case `add_note` is left over as well,
  // but a wrong line is refused while rows are being placed, before leftovers are looked for, so
  // the error names `count_feed`.
  struct Case {
    const char* what;
    std::vector<Listed> order;
    std::string error;
  };
  const Case cases[] = {
      {"a row left out", {{"get_feed", feed_rows}, {"add_note", notes_rows}},
       "the MCP tool `count_feed` is not listed in the catalogue's order"},
      {"a tool no domain has", {{"get_feed", feed_rows}, {"count_feed", feed_rows}, {"drop_note", notes_rows}},
       "the MCP tool `drop_note` is not among its domain's rows"},
      {"a tool listed with another domain",
       {{"get_feed", feed_rows}, {"count_feed", notes_rows}},
       "the MCP tool `count_feed` is not among its domain's rows"},
      {"a tool listed twice", {{"get_feed", feed_rows}, {"count_feed", feed_rows}, {"get_feed", feed_rows}},
       "the MCP tool `get_feed` is listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      routes_in_order(c.order);
      // Reached only if nothing was thrown; without it an order wrongly accepted would pass in
      // silence.
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
      // Compares text, not pointers, because one side is a std::string.
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

TEST(MainToolOrder, refuses_two_domains_that_make_one_tool) {
  // The lambda has no captures and so converts to a plain function pointer, one that differs from
  // notes_rows. It counts as a new domain, is run, and its `add_note` meets the one already made.
  // The refusal comes while rows are gathered, before the second listing of the name is reached.
  const Listed order[] = {{"add_note", notes_rows}, {"get_feed", feed_rows}, {"count_feed", feed_rows},
                          {"add_note", [] { return std::vector<Route>{row("add_note")}; }}};
  EXPECT_THROW(
      {
        try {
          routes_in_order(order);
        } catch (const std::logic_error& error) {
          EXPECT_STREQ(error.what(), "the MCP tool `add_note` is registered twice");
          // Thrown on after its text is checked, since EXPECT_THROW has to see the exception
          // itself.
          throw;
        }
      },
      std::logic_error);
}

}  // namespace
}  // namespace quorvel::mcp
