/*
 * Drives the strategy tools through the router against a fake API and checks what they list,
 * request, answer and announce. Most tests take the same path: replies are set for the draft or
 * published path, a tool is called with JSON arguments, and the recorded requests and the body of
 * the PUT are compared with an expected strategy. The fake's record grows until it is forgotten,
 * so a loop that checks requests case by case clears it before each call. The last two tests call
 * the state service directly instead, to have two writes of the draft in flight together.
 */
#include "mcp/strategy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "runtime/at_once.hpp"
#include "state/strategy.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Both the keys of the fake's routes and the targets expected in its record. The o1 in them has to
// match the org that SetUp starts the harness with.
constexpr const char* draft_path = "/v1/orgs/o1/strategy/draft";
constexpr const char* published_path = "/v1/orgs/o1/strategy";

// A draft whose lists hold what the placement cases need: three alternatives, two audiences, two
// pillars, two goals, one channel note, no examples.
Json fixture_strategy() {
  // Positions matter as much as counts: "hr" and "trust" both stand at index 1, and two goals mean
  // that an added one lands at index 2. A case that relies on a place breaks when an entry is
  // inserted before it.
  return Json::parse(R"({
    "positioning": {"oneLiner": "Payroll, done", "category": "payroll software",
                    "alternatives": [{"name": "spreadsheets"}, {"name": "an accountant"}, {"name": "nothing"}],
                    "differentiators": [{"attribute": "files itself", "value": "no trips"}]},
    "audiences": [{"id": "founders", "name": "Founders"}, {"id": "hr", "name": "HR"}],
    "messaging": {"valueProposition": "An afternoon a month", "messages": []},
    "pillars": [{"id": "fear", "name": "Fines"}, {"id": "trust", "name": "Proof"}],
    "goals": [{"what": "demos"}, {"what": "hires"}],
    "channels": [{"channel": "linkedin"}]
  })");
}

// The strategy as the service writes it back: every part, with its defaults.
Json whole(const Json& strategy) {
  // Reading into the typed record and writing it out again fills in what the input left out: an
  // alternative of {"name":"nothing"} comes back with "why":null. Saved drafts are compared in
  // this form because the tools send the strategy whole.
  auto read = core::json::read<core::strategy::org::Strategy>(strategy);
  EXPECT_TRUE(read.ok());
  return core::json::write(read.value());
}

// The envelope the service puts around a draft. Requests that save or publish carry the bare
// strategy, without these fields.
Json draft_of(const Json& strategy) {
  return {{"strategy", strategy}, {"basedOn", "v3"}, {"updatedBy", "u1"}, {"updatedAt", 1792000000000}};
}

// The envelope of a published strategy. Tests recognise it in answers by its id "v3" and number 3,
// so changing either changes what they expect.
Json versioned(const Json& strategy) {
  return {{"strategy", strategy},
          {"version", {{"id", "v3"}, {"number", 3}, {"savedBy", "u1"}, {"savedAt", 1792000000000}}}};
}

// The listing is compared in its dumped form, where ordered_json keeps keys in insertion order, so
// a reordered field shows up as well as a reworded description.
TEST(StrategyToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(strategy_tool_router());
  testing::expect_golden("desktop/golden/mcp.strategy_tools.json", listed.dump(2) + "\n");
}

// Schemas are generated from the record types themselves rather than taken from the routes, so a
// difference appears under the name of the record that caused it.
TEST(StrategyToolListing, pins_the_generated_schemas_of_its_records) {
  using namespace strategy;
  Json all = Json::object();
  all["SetOrgItemArgs"] = core::json::schema_for<SetOrgItemArgs>();
  all["RemoveOrgItemArgs"] = core::json::schema_for<RemoveOrgItemArgs>();
  all["MemberStrategyArgs"] = core::json::schema_for<MemberStrategyArgs>();
  all["VersionsArgs"] = core::json::schema_for<VersionsArgs>();
  all["VersionArgs"] = core::json::schema_for<VersionArgs>();
  all["StrategyChange"] = core::json::schema_for<state::strategy::StrategyChange>();
  all["DeletedVersion"] = core::json::schema_for<DeletedVersion>();
  all["Drafted<Strategy>"] = core::json::schema_for<Drafted<OrgStrategy>>();
  all["History<Strategy>"] = core::json::schema_for<History<OrgStrategy>>();
  testing::expect_golden("desktop/golden/mcp.strategy_schemas.json", all.dump(2) + "\n");
}

TEST(StrategyToolListing, is_served_by_both_routers) {
  const Router strategy = strategy_tool_router();
  // The loop below only shows that the tools in this router are also found in the other two. A
  // tool dropped from this router would leave the loop passing, so the number is held here.
  EXPECT_EQ(strategy.size(), 20u);
  for (const Router* router : {&general_router(), &extension_router()})
    for (const auto& route : strategy.routes()) EXPECT_NE(router->find(route.tool.name), nullptr) << route.tool.name;
}

TEST(StrategyToolListing, tools_without_arguments_share_the_empty_schema) {
  // One tool without arguments serves as the reference, and the other six are compared with it
  // rather than with a schema written out here.
  const Router strategy = strategy_tool_router();
  const auto* org = strategy.find("get_org_strategy");
  for (const char* name : {"get_org_strategy_draft", "discard_org_strategy_draft", "publish_org_strategy",
                           "get_member_strategy_draft", "discard_member_strategy_draft", "publish_member_strategy"})
    EXPECT_EQ(strategy.find(name)->tool.input_schema, org->tool.input_schema) << name;
  // The five organisation tools that answer its draft share one output schema.
  const auto* drafted = strategy.find("get_org_strategy_draft");
  for (const char* name : {"update_org_strategy_draft", "set_org_strategy_item", "remove_org_strategy_item",
                           "discard_org_strategy_draft"})
    EXPECT_EQ(strategy.find(name)->tool.output_schema, drafted->tool.output_schema) << name;
}

class StrategyTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  StrategyTools() : ToolHarness(&general_router) {}
  // Signs in to org o1 before each test, which is why the expected targets start with /v1/orgs/o1.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // The requests since the last look, as "METHOD target".
  std::vector<std::string> targets() {
    // Looking does not clear the record, so targets() and saved_draft() can both examine the same
    // call; forget_requests() is what begins a new look.
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  // The body of the one PUT of the draft since the last look, or null when none was sent.
  Json saved_draft() {
    // A default Json is null. The first PUT therefore finds it null, while a second finds the
    // earlier body and fails the check.
    Json body;
    for (const auto& r : fake().requests())
      if (r.method == "PUT" && r.target == draft_path) {
        EXPECT_TRUE(body.is_null()) << "a second PUT of the draft";
        body = Json::parse(r.body);
      }
    return body;
  }
  // Lets an edit pass through both its steps, the GET of the draft and the PUT of the result,
  // without any need for the published strategy.
  void with_draft(const Json& strategy) {
    fake().route("GET", draft_path, Reply::json(200, draft_of(strategy).dump()));
    // The server answers the draft it saved; the tests read what was sent.
    fake().route("PUT", draft_path, Reply::json(200, draft_of(strategy).dump()));
  }
  // For calls whose arguments do not read: they fail with -32602, the JSON-RPC code for invalid
  // params, whereas a tool's own error sentence is read with failure(). An unexpected success
  // gives an empty string, so no error is asked of a result that has none.
  std::string refusal(const std::string& tool, const Json& arguments) {
    auto result = ask(tool, arguments);
    EXPECT_FALSE(result.ok()) << tool << " " << arguments.dump();
    if (result.ok()) return {};
    EXPECT_EQ(result.error().code, -32602);
    return result.error().message;
  }
};

// Places count from zero. A list item with `at` replaces the entry there, so `at` 1 turns "an
// accountant" into "an agency" and the list stays at three. Without `at`, or with it null, the
// item goes to the end, and "a bank" becomes the fourth. Audiences and pillars are first matched
// by id when no place is given.
TEST_F(StrategyTools, an_item_is_placed_by_its_kind_and_place_and_the_draft_saved_whole) {
  // Each case: the arguments, and the same change made by hand to the fixture.
  struct Case {
    Json arguments;
    // A plain function pointer is enough because the lambdas capture nothing: each edit works only
    // on the strategy handed to it.
    void (*edit)(Json& strategy);
  };
  // The first value has a no-break space among its leading blanks and a newline at its end, and
  // both ends are trimmed down to "AI hiring agent". A text left empty by trimming is saved as
  // null, not as "". Placing pillar "fear" at 1 overwrites "trust", so the saved draft then holds
  // two pillars with the id "fear": a given place wins over the match by id.
  const std::vector<Case> cases{
      {{{"item", {{"kind", "category"}, {"value", " \u00a0AI hiring agent\n"}}}},
       [](Json& s) { s["positioning"]["category"] = "AI hiring agent"; }},
      // A text ignores `at`, and one of blanks clears its field.
      {{{"item", {{"kind", "category"}, {"value", "   "}}}, {"at", 7}},
       [](Json& s) { s["positioning"]["category"] = nullptr; }},
      {{{"item", {{"kind", "one-liner"}, {"value", ""}}}}, [](Json& s) { s["positioning"]["oneLiner"] = nullptr; }},
      {{{"item", {{"kind", "alternative"}, {"value", {{"name", "a bank"}}}}}, {"at", nullptr}},
       [](Json& s) { s["positioning"]["alternatives"].push_back({{"name", "a bank"}}); }},
      {{{"item", {{"kind", "value-proposition"}, {"value", "Payroll in an afternoon"}}}},
       [](Json& s) { s["messaging"]["valueProposition"] = "Payroll in an afternoon"; }},
      {{{"item", {{"kind", "alternative"}, {"value", {{"name", "an agency"}}}}}, {"at", 1}},
       [](Json& s) { s["positioning"]["alternatives"][1] = {{"name", "an agency"}}; }},
      {{{"item", {{"kind", "differentiator"}, {"value", {{"attribute", "Arabic payslips"}}}}}},
       [](Json& s) { s["positioning"]["differentiators"].push_back({{"attribute", "Arabic payslips"}}); }},
      // An audience whose id is there takes that one's place; a new id is added.
      {{{"item", {{"kind", "audience"}, {"value", {{"id", "hr"}, {"name", "HR leads"}}}}}},
       [](Json& s) { s["audiences"][1] = {{"id", "hr"}, {"name", "HR leads"}}; }},
      {{{"item", {{"kind", "audience"}, {"value", {{"id", "cfo"}, {"primary", true}}}}}},
       [](Json& s) { s["audiences"].push_back({{"id", "cfo"}, {"primary", true}}); }},
      // With a place, a pillar replaces the one there even when its id stands elsewhere.
      {{{"item", {{"kind", "pillar"}, {"value", {{"id", "fear"}, {"name", "Fines again"}}}}}, {"at", 1}},
       [](Json& s) { s["pillars"][1] = {{"id", "fear"}, {"name", "Fines again"}}; }},
      {{{"item", {{"kind", "pillar"}, {"value", {{"id", "trust"}, {"name", "Customers"}}}}}},
       [](Json& s) { s["pillars"][1] = {{"id", "trust"}, {"name", "Customers"}}; }},
      // Goals and the other lists are never matched: an equal goal is added again.
      {{{"item", {{"kind", "goal"}, {"value", {{"what", "demos"}}}}}},
       [](Json& s) { s["goals"].push_back({{"what", "demos"}}); }},
      {{{"item", {{"kind", "example"}, {"value", {{"verdict", "good"}, {"why", "concrete"}}}}}},
       [](Json& s) { s["examples"] = {{{"verdict", "good"}, {"why", "concrete"}}}; }},
      {{{"item", {{"kind", "message"}, {"value", {{"text", "Fines stop"}, {"proof", {{{"claim", "1,200 firms"}}}}}}}}},
       [](Json& s) { s["messaging"]["messages"] = {{{"text", "Fines stop"}, {"proof", {{{"claim", "1,200 firms"}}}}}}; }},
      {{{"item", {{"kind", "channel"}, {"value", {{"channel", "ch_41f2"}, {"cadence", "3 a week"}}}}}, {"at", 0}},
       [](Json& s) { s["channels"][0] = {{"channel", "ch_41f2"}, {"cadence", "3 a week"}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    with_draft(fixture_strategy());
    // Without this, targets() would still list the previous case's requests and saved_draft()
    // would report a second PUT.
    fake().forget_requests();
    Json answered = answer("set_org_strategy_item", c.arguments);
    EXPECT_EQ(answered["draft"]["updatedBy"], "u1");
    // The order is part of the check: the draft is read, then written once. The published strategy
    // is not asked for, since a draft exists.
    EXPECT_EQ(targets(), (std::vector<std::string>{std::string("GET ") + draft_path, std::string("PUT ") + draft_path}));
    Json expected = fixture_strategy();
    // The edit by hand comes before whole() fills in the defaults, so a case names only the fields
    // it is about; an audience given as an id and "primary" gains its other fields in the
    // comparison.
    c.edit(expected);
    EXPECT_EQ(saved_draft(), whole(expected));
  }
  // Forgetting requests leaves announcements alone, so they add up over the loop to one for each
  // saved edit.
  EXPECT_EQ(announced().size(), cases.size());
}

// Removing place 0 of the three alternatives leaves "an accountant" at 0 and "nothing" at 1.
// Removing the only channel note leaves an empty list, not null.
TEST_F(StrategyTools, items_are_removed_from_the_named_list_the_rest_moving_up) {
  struct Case {
    Json arguments;
    // A JSON pointer into the saved draft. Pointing at a single id, such as /pillars/0/id, shows
    // which entry now stands in that place.
    const char* part;
    Json expected;
  };
  const std::vector<Case> cases{
      {{{"list", "alternatives"}, {"at", 0}}, "/positioning/alternatives",
       Json::parse(R"([{"name":"an accountant","why":null},{"name":"nothing","why":null}])")},
      {{{"list", "audiences"}, {"at", 1}}, "/audiences/0/id", "founders"},
      {{{"list", "pillars"}, {"at", 0}}, "/pillars/0/id", "trust"},
      {{{"list", "channels"}, {"at", 0}}, "/channels", Json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    with_draft(fixture_strategy());
    fake().forget_requests();
    answer("remove_org_strategy_item", c.arguments);
    EXPECT_EQ(saved_draft().at(Json::json_pointer(c.part)), c.expected);
  }
}

// The range in the sentence runs from 0 to the length less one, so two goals give "0 to 1" and a
// single channel note gives "0 to 0"; an empty list has its own wording. A place equal to the
// length is refused too, not taken as an addition: three alternatives refuse `at` 3. Nor does a
// known id help, as audience "hr" with `at` 2 is refused although "hr" stands at 1.
TEST_F(StrategyTools, a_place_past_a_lists_end_is_refused_and_nothing_is_saved) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
  const std::vector<Case> cases{
      {"set_org_strategy_item", {{"item", {{"kind", "alternative"}, {"value", Json::object()}}}, {"at", 3}},
       "There is no alternative at 3: the draft has 3 (0 to 2)."},
      {"set_org_strategy_item", {{"item", {{"kind", "example"}, {"value", {{"verdict", "bad"}, {"why", "vague"}}}}}, {"at", 0}},
       "There is no example at 0: the draft has none."},
      {"set_org_strategy_item", {{"item", {{"kind", "audience"}, {"value", {{"id", "hr"}}}}}, {"at", 2}},
       "There is no audience at 2: the draft has 2 (0 to 1)."},
      {"remove_org_strategy_item", {{"list", "goals"}, {"at", 3}}, "There is no goal at 3: the draft has 2 (0 to 1)."},
      {"remove_org_strategy_item", {{"list", "examples"}, {"at", 0}}, "There is no example at 0: the draft has none."},
      {"remove_org_strategy_item", {{"list", "channels"}, {"at", 1}},
       "There is no channel note at 1: the draft has 1 (0 to 0)."},
      {"remove_org_strategy_item", {{"list", "messages"}, {"at", 0}}, "There is no message at 0: the draft has none."},
  };
  with_draft(fixture_strategy());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    fake().forget_requests();
    EXPECT_EQ(failure(c.tool, c.arguments), c.sentence);
    // The one GET is expected: a place can only be judged against the length of the draft's list,
    // so the draft is read first and the refusal comes before the PUT.
    EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + draft_path});
  }
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

TEST_F(StrategyTools, the_first_edit_starts_from_the_published_strategy) {
  // A body of null means that there is no draft, which sends the edit on to the published strategy
  // as its starting point.
  fake().route("GET", draft_path, Reply::json(200, "null"));
  fake().route("GET", published_path, Reply::json(200, versioned(fixture_strategy()).dump()));
  fake().route("PUT", draft_path, Reply::json(200, "null"));
  Json answered = answer("set_org_strategy_item", {{"item", {{"kind", "goal"}, {"value", {{"what", "trust"}}}}}});
  // The server keeps no draft when the edit matches what is published: the answer says so.
  EXPECT_EQ(answered, Json::parse(R"({"draft":null})"));
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string("GET ") + draft_path, std::string("GET ") + published_path,
                                                 std::string("PUT ") + draft_path}));
  // Here the defaults are filled in before the goal is added, so the goal has to spell out its
  // null measure itself.
  Json expected = whole(fixture_strategy());
  expected["goals"].push_back({{"what", "trust"}, {"measure", nullptr}});
  EXPECT_EQ(saved_draft(), expected);
  // The PUT succeeded, so the change is announced even though the answer holds no draft.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["strategy"])"});
}

TEST_F(StrategyTools, a_change_replaces_each_part_it_gives_whole_and_keeps_the_rest) {
  struct Case {
    Json change;
    // Takes the base by value, so a case can alter its copy and return it.
    Json (*expected)(Json base);
  };
  // An empty change still sends a PUT of the unchanged strategy; otherwise saved_draft() would be
  // null and differ from the base. A part given as null counts as not given, while an empty list
  // is a value: null audiences stay as they were, and [] empties the pillars. Repeated entries in
  // designSystem are kept as sent.
  const std::vector<Case> cases{
      {Json::object(), [](Json base) { return base; }},
      {{{"voice", nullptr}, {"audiences", nullptr}}, [](Json base) { return base; }},
      // A positioning holding only its category clears the rest of it.
      {{{"positioning", {{"category", "HR software"}}}},
       [](Json base) {
         base["positioning"] = Json::parse(
             R"({"oneLiner":null,"category":"HR software","alternatives":[],"differentiators":[]})");
         return base;
       }},
      {{{"pillars", Json::array()}, {"designSystem", {"a1", "a1"}}},
       [](Json base) {
         base["pillars"] = Json::array();
         base["designSystem"] = {"a1", "a1"};
         return base;
       }},
      // Texts are kept as given, blanks included.
      {{{"messaging", {{"valueProposition", " spaced "}}}},
       [](Json base) {
         base["messaging"] = Json::parse(R"({"valueProposition":" spaced ","messages":[]})");
         return base;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change.dump());
    with_draft(fixture_strategy());
    fake().forget_requests();
    answer("update_org_strategy_draft", c.change);
    // The base already has its defaults when the case edits it, so a replaced part must be written
    // out in full, nulls and empty lists included.
    EXPECT_EQ(saved_draft(), c.expected(whole(fixture_strategy())));
  }
}

// No route is set, as none of these calls may get as far as a request. The record is not cleared
// between cases, so the single check after the loop covers them all.
TEST_F(StrategyTools, arguments_that_do_not_read_are_refused_before_any_request) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* reason;  // after "failed to deserialize parameters: "
  };
  // Null stands for "not given" at the top of a change, but the lists, texts and length inside its
  // parts refuse it: null audiences pass, null alternatives within a positioning do not. Kinds are
  // matched by exact spelling, so "Goal" is unknown. A negative number fails to read as an
  // unsigned one, unlike a limit of 0 or 500, which reads and is then brought into range.
  const std::vector<Case> cases{
      {"set_org_strategy_item", {{"item", {{"kind", "goal"}, {"value", Json::object()}}}, {"position", 1}},
       "unknown field `position`, expected `item` or `at`"},
      {"set_org_strategy_item", {{"item", {{"kind", "Goal"}, {"value", Json::object()}}}},
       "unknown variant `Goal`, expected one of `one-liner`, `category`, `value-proposition`, `alternative`, "
       "`differentiator`, `audience`, `message`, `pillar`, `example`, `goal`, `channel`"},
      {"set_org_strategy_item", {{"item", {{"kind", "goal"}}}}, "missing field `value`"},
      {"set_org_strategy_item", {{"item", {{"value", "x"}}}}, "missing field `kind`"},
      {"set_org_strategy_item", {{"item", "goal"}}, "invalid type: string \"goal\", expected adjacently tagged enum OrgItem"},
      {"set_org_strategy_item", {{"item", {{"kind", "category"}, {"value", nullptr}}}}, "invalid type: null, expected a string"},
      {"set_org_strategy_item", {{"item", {{"kind", "alternative"}, {"value", {{"reason", "x"}}}}}},
       "unknown field `reason`, expected `name` or `why`"},
      {"set_org_strategy_item", {{"item", {{"kind", "audience"}, {"value", {{"primary", "yes"}}}}}},
       "invalid type: string \"yes\", expected a boolean"},
      {"set_org_strategy_item", {{"item", {{"kind", "example"}, {"value", {{"text", "a post"}}}}}},
       "missing field `verdict`"},
      {"set_org_strategy_item", {{"item", {{"kind", "message"}, {"value", {{"proof", {{"claim", "x"}}}}}}}},
       "invalid type: map, expected a sequence"},
      {"set_org_strategy_item", {{"item", {{"kind", "goal"}, {"value", Json::object()}}}, {"at", -1}},
       "invalid value: integer `-1`, expected usize"},
      {"remove_org_strategy_item", {{"list", "goals"}}, "missing field `at`"},
      {"remove_org_strategy_item", {{"list", "tones"}, {"at", 0}},
       "unknown variant `tones`, expected one of `alternatives`, `differentiators`, `audiences`, `messages`, "
       "`pillars`, `examples`, `goals`, `channels`"},
      {"update_org_strategy_draft", {{"tone", {{"serious", 1}}}},
       "unknown field `tone`, expected one of `positioning`, `audiences`, `messaging`, `pillars`, `voice`, `style`, "
       "`examples`, `goals`, `channels`, `designSystem`"},
      {"update_org_strategy_draft", {{"positioning", {{"alternatives", nullptr}}}}, "invalid type: null, expected a sequence"},
      {"update_org_strategy_draft", {{"designSystem", {"a1", nullptr}}}, "invalid type: null, expected a string"},
      {"update_org_strategy_draft", {{"style", {{"length", nullptr}}}}, "invalid type: null, expected struct Length"},
      {"get_org_strategy_versions", {{"limit", -1}}, "invalid value: integer `-1`, expected u32"},
      {"get_org_strategy_versions", {{"limit", 2.5}}, "invalid type: floating point `2.5`, expected u32"},
      {"delete_org_strategy_version", {{"id", "v1"}}, "unknown field `id`, expected `versionId`"},
      {"get_member_strategy", {{"memberId", 7}}, "invalid type: integer `7`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    EXPECT_EQ(refusal(c.tool, c.arguments), std::string("failed to deserialize parameters: ") + c.reason);
  }
  EXPECT_EQ(targets(), std::vector<std::string>{});
}

// The kind decides what the value is read as, so the order of the two keys must not matter. An
// unknown key inside the item is passed over, whereas one beside `item`, such as `position`, is
// refused.
TEST_F(StrategyTools, an_item_reads_with_its_value_first_and_passes_over_other_keys) {
  with_draft(fixture_strategy());
  const std::vector<Json> items{
      Json::parse(R"({"value": {"what": "leads", "measure": "40 a quarter"}, "kind": "goal"})"),
      Json::parse(R"({"note": {"anything": [1]}, "kind": "goal", "value": {"what": "leads", "measure": "40 a quarter"}})"),
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.dump());
    fake().forget_requests();
    answer("set_org_strategy_item", {{"item", item}});
    // The fixture has two goals, so the added one is at index 2.
    EXPECT_EQ(saved_draft()["goals"][2], Json::parse(R"({"what":"leads","measure":"40 a quarter"})"));
  }
}

// The limit is 10 when absent or null and is held between 1 and 50: 0 becomes 1, 500 becomes 50
// and 20 stays. The cursor is sent as `from`, percent-encoded, so "v/2 b" becomes "v%2F2%20b".
TEST_F(StrategyTools, versions_are_paged_with_the_limit_brought_into_range) {
  // The route is set without a query and still answers targets that have one, so only the check of
  // targets() below proves the query.
  fake().route("GET", "/v1/orgs/o1/strategy/versions",
               Reply::json(200, Json{{"versions", {versioned(fixture_strategy())}}, {"next", "c2"}}.dump()));
  struct Case {
    Json arguments;
    const char* target;
  };
  const std::vector<Case> cases{
      {Json::object(), "/v1/orgs/o1/strategy/versions?limit=10"},
      {{{"cursor", nullptr}, {"limit", nullptr}}, "/v1/orgs/o1/strategy/versions?limit=10"},
      {{{"limit", 0}}, "/v1/orgs/o1/strategy/versions?limit=1"},
      {{{"limit", 500}}, "/v1/orgs/o1/strategy/versions?limit=50"},
      {{{"cursor", "v/2 b"}, {"limit", 20}}, "/v1/orgs/o1/strategy/versions?from=v%2F2%20b&limit=20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    fake().forget_requests();
    Json page = answer("get_org_strategy_versions", c.arguments);
    EXPECT_EQ(page["next"], "c2");
    EXPECT_EQ(page["versions"][0]["version"]["number"], 3);
    EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + c.target});
  }
}

TEST_F(StrategyTools, deleting_a_version_answers_its_id_or_the_unknown_id_sentence) {
  // The id is encoded into a single path segment for the request, while the answer gives it back
  // as the caller wrote it, "v 1".
  fake().route("DELETE", "/v1/orgs/o1/strategy/versions/v%201", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o1/strategy/versions/gone", Reply::refusal(404, "no such version"));
  EXPECT_EQ(answer("delete_org_strategy_version", {{"versionId", "v 1"}}), Json::parse(R"({"deleted":"v 1"})"));
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["strategy"])"});
  EXPECT_EQ(failure("delete_org_strategy_version", {{"versionId", "gone"}}), "No version of this strategy has that id.");
  // announced_since() holds only what came after the previous look, so the first deletion's
  // announcement is gone and an empty list shows that the failed one announced nothing.
  EXPECT_EQ(announced_since(), std::vector<std::string>{});
}

TEST_F(StrategyTools, publishing_sends_the_draft_whole_or_refuses_when_nothing_is_drafted) {
  // The two replies are given in turn: the first publish finds no draft, the second finds one.
  fake().route("GET", draft_path, {Reply::json(200, "null"), Reply::json(200, draft_of(fixture_strategy()).dump())});
  fake().route("PUT", published_path, Reply::json(200, versioned(fixture_strategy()).dump()));
  EXPECT_EQ(failure("publish_org_strategy", Json::object()), "Nothing is drafted to publish: draft the strategy first.");
  EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + draft_path});
  fake().forget_requests();
  // This tool takes no arguments, and an extra key is passed over rather than refused.
  Json published = answer("publish_org_strategy", {{"ignored", true}});
  EXPECT_EQ(published["version"]["id"], "v3");
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string("GET ") + draft_path, std::string("PUT ") + published_path}));
  // The record was cleared before this call, so index 0 is the GET and index 1 the PUT. Its body
  // is the strategy alone, without the draft's basedOn or updatedBy.
  EXPECT_EQ(Json::parse(fake().requests()[1].body), whole(fixture_strategy()));
}

TEST_F(StrategyTools, reads_and_the_discard_answer_the_documents_as_the_server_gives_them) {
  fake().route("GET", published_path, Reply::json(200, R"({"strategy":{},"version":null})"));
  // Blanks around the null must not keep it from being read as "no draft".
  fake().route("GET", draft_path, Reply::json(200, " null "));
  // Discarding a draft that does not exist is no failure: the 404 is answered as {"draft":null},
  // the same as when nothing is drafted, and the discard is still announced.
  fake().route("DELETE", draft_path, Reply::refusal(404, "no draft"));
  fake().route("GET", "/v1/orgs/o1/me/strategy", Reply::json(200, R"({"strategy":{},"version":null})"));
  fake().route("GET", "/v1/orgs/o1/me/strategy/draft", Reply::json(200, "null"));
  // The slash in "u/2" has to be encoded, or the id would split into two path segments.
  fake().route("GET", "/v1/orgs/o1/members/u%2F2/strategy", Reply::json(200, R"({"strategy":{"role":"CFO"}})"));
  fake().route("GET", "/v1/orgs/o1/members/nobody/strategy", Reply::refusal(404, "no such member"));

  Json org = answer("get_org_strategy", Json::object());
  EXPECT_EQ(org["version"], nullptr);
  // The server sent an empty strategy, and the answer shows every part with its default.
  EXPECT_EQ(org["strategy"], whole(Json::object()));
  EXPECT_EQ(answer("get_org_strategy_draft", Json::object()), Json::parse(R"({"draft":null})"));
  EXPECT_EQ(answer("discard_org_strategy_draft", Json::object()), Json::parse(R"({"draft":null})"));
  EXPECT_EQ(answer("get_member_strategy_draft", Json::object()), Json::parse(R"({"draft":null})"));
  // A null member id means the caller's own strategy, read from the "me" path.
  EXPECT_EQ(answer("get_member_strategy", {{"memberId", nullptr}})["version"], nullptr);
  EXPECT_EQ(answer("get_member_strategy", {{"memberId", "u/2"}})["strategy"]["role"], "CFO");
  // The server's own 404 text is replaced by the tool's sentence about the id.
  EXPECT_EQ(failure("get_member_strategy", {{"memberId", "nobody"}}), "No member of this org has that id.");
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           std::string("GET ") + published_path, std::string("GET ") + draft_path,
                           std::string("DELETE ") + draft_path, "GET /v1/orgs/o1/me/strategy/draft",
                           "GET /v1/orgs/o1/me/strategy", "GET /v1/orgs/o1/members/u%2F2/strategy",
                           "GET /v1/orgs/o1/members/nobody/strategy"}));
  // Only the discard wrote.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["strategy"])"});
}

// A refused read is an error, unlike a null draft, and the server's sentence reaches the caller
// unchanged.
TEST_F(StrategyTools, a_failed_read_writes_nothing_and_its_sentence_is_the_tools_error) {
  fake().route("GET", draft_path, Reply::refusal(403, "Only the org's admins may."));
  EXPECT_EQ(failure("update_org_strategy_draft", Json::object()), "Only the org's admins may.");
  EXPECT_EQ(failure("set_org_strategy_item", {{"item", {{"kind", "category"}, {"value", "x"}}}}),
            "Only the org's admins may.");
  EXPECT_EQ(failure("publish_org_strategy", Json::object()), "Only the org's admins may.");
  // The record is not cleared between the three calls, so a write by any of them would fail here.
  for (const auto& r : fake().requests()) EXPECT_EQ(r.method, "GET");
}

// The fake's draft as the server keeps it: a PUT replaces it, a GET answers it a while later, so
// two edits in flight would both read the same draft if nothing kept them apart.
class DraftKeeper {
 public:
  // The handler captures this object's address, so the keeper must live for as long as requests
  // can reach the draft's path. Its mutex member rules out copying and moving, which keeps that
  // address fixed.
  explicit DraftKeeper(testing::FakeApi& fake) {
    fake.handle(draft_path, [this](const testing::Recorded& r) {
      std::lock_guard lock(mutex_);
      if (r.method == "PUT") draft_ = draft_of(Json::parse(r.body));
      // The body is taken on arrival and the wait of 50 milliseconds belongs to the reply, so the
      // lock is not held through it. A PUT can land in that gap, leaving the reader with an older
      // draft, which is the overlap the tests below need.
      Reply reply = Reply::json(200, draft_.dump());
      if (r.method == "GET") reply.delay = std::chrono::milliseconds(50);
      return reply;
    });
  }
  // Returns a copy made under the lock, so a test can look at it without racing the handler.
  Json strategy() {
    std::lock_guard lock(mutex_);
    return draft_["strategy"];
  }

 private:
  std::mutex mutex_;
  Json draft_ = draft_of(fixture_strategy());
};

// Each edit reads the draft, adds its goal and writes the whole back. If both read the fixture's
// two goals, the later PUT would erase the earlier goal and leave three; one after the other, they
// leave four.
TEST_F(StrategyTools, edits_of_the_draft_made_at_once_each_start_from_the_other) {
  DraftKeeper keeper(fake());
  auto& service = state()->service<state::Strategy>();
  const auto goal = [](const char* what) {
    return state::drafting::OrgItem{state::drafting::OrgKind::goal, core::strategy::org::Goal{what, std::nullopt}};
  };
  auto first = service.set_strategy_item(goal("first"), std::nullopt);
  auto second = service.set_strategy_item(goal("second"), std::nullopt);
  // Neither task is waited for alone; joined here, they are in flight together.
  auto both = runtime::both_finished(std::move(first), std::move(second));
  auto [a, b] = testing::run_task(state()->executor, std::move(both));
  ASSERT_TRUE(a.ok() && b.ok());
  Json goals = keeper.strategy()["goals"];
  // Stops the test before indexes 2 and 3 are read from a list that may be shorter.
  ASSERT_EQ(goals.size(), 4u) << goals.dump();
  // Compared as a set because either edit may go first.
  EXPECT_EQ((std::set<std::string>{goals[2]["what"], goals[3]["what"]}), (std::set<std::string>{"first", "second"}));
}

TEST_F(StrategyTools, a_save_from_the_page_waits_for_an_edit_in_flight) {
  DraftKeeper keeper(fake());
  auto& service = state()->service<state::Strategy>();
  // The page saves a whole strategy that lacks the tool's goal, so whether that goal survives
  // depends on which write goes last, and it is not checked.
  auto from_page = core::json::read<core::strategy::org::Strategy>(fixture_strategy()).value();
  // The keeper starts with "payroll software", so an edit writing back a draft it read before the
  // save would bring that category back.
  from_page.positioning.category = "from the page";
  state::drafting::OrgItem goal{state::drafting::OrgKind::goal, core::strategy::org::Goal{"from a tool", std::nullopt}};
  auto edit = service.set_strategy_item(std::move(goal), std::nullopt);
  auto save = service.save_strategy_draft(std::move(from_page));
  auto both = runtime::both_finished(std::move(edit), std::move(save));
  auto [a, b] = testing::run_task(state()->executor, std::move(both));
  ASSERT_TRUE(a.ok() && b.ok());
  // Whichever went first, the edit never wrote back a draft read before the page's save.
  EXPECT_EQ(keeper.strategy()["positioning"]["category"], "from the page");
}

}  // namespace
}  // namespace quorvel::mcp
