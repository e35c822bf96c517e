/*
 * Tests the tools that edit, publish and read a member's strategy, by running them against a fake
 * server and looking at both the answer and the requests sent. An edit reads the draft, or the
 * published strategy where there is no draft, changes one part and saves the document whole, so
 * most tests compare the full saved body. The fixture's request log and list of announcements
 * carry over from call to call, and the helpers empty the log so that each check sees one call's
 * requests. The last tests run two saves at once, to show that an edit's read and save are not
 * split by another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "core/strategy/member.hpp"
#include "mcp/router.hpp"
#include "mcp/strategy.hpp"
#include "state/strategy.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// The two documents differ only in the last part of the path, and both belong to the org `o1` that
// the fixture signs in to.
constexpr const char* draft_path = "/v1/orgs/o1/me/strategy/draft";
constexpr const char* own_path = "/v1/orgs/o1/me/strategy";

// The member's strategy as it is written back whole: every key, in its order, defaults filled in.
Json whole(const Json& parts) {
  // Gets the full form by reading the parts into the record and writing it out again, so the
  // expected values follow the codec's defaults and need no list of keys here. Parts that do not
  // read fail the test and give null.
  auto read = core::json::read<core::strategy::member::MemberStrategy>(parts);
  EXPECT_TRUE(read.ok()) << parts.dump();
  return read.ok() ? core::json::write(read.value()) : Json();
}

// Wraps a strategy as the server answers a draft. The other fields are fixed, so an expected
// answer built here equals one the fake sends.
Json draft_of(Json strategy) {
  return {{"strategy", std::move(strategy)}, {"basedOn", "v3"}, {"updatedBy", "u1"}, {"updatedAt", 1792000000001}};
}

// The null source is spelled out because saved documents carry every key; leaving it out would
// make the comparisons fail.
Json fact(const char* text) { return {{"text", text}, {"source", nullptr}}; }
Json pick(const char* id, Json share = nullptr) { return {{"id", id}, {"share", std::move(share)}}; }
// Spells out each key a saved pillar has, with its empty value. An empty id is allowed and matters
// below: it is what a pillar sent without an id is matched against.
Json pillar(const char* id, const char* name) {
  return {{"id", id},         {"name", name},           {"about", nullptr}, {"audienceIds", Json::array()},
          {"goal", nullptr},  {"share", nullptr},       {"topics", Json::array()}, {"formats", Json::array()}};
}

// A draft with something in each list: the place and match rules all have something to find.
const Json drafted = {{"role", "CFO"},
                      {"expertise", {"payroll", "tax"}},
                      {"facts", {fact("one"), fact("two")}},
                      {"goals", {"sales", "hiring"}},
                      {"orgPillars", {pick("fear", 70), pick("growth")}},
                      {"pillars", {pillar("p1", "First"), pillar("", "Unnamed")}},
                      {"instructions", "Write as me."}};

TEST(MemberStrategyToolListing, pins_the_generated_schemas_of_its_records) {
  using namespace strategy;
  // An ordered object keeps the keys as they are added, so the golden text follows the order of
  // these lines.
  Json all = Json::object();
  all["SetMemberItemArgs"] = core::json::schema_for<SetMemberItemArgs>();
  all["RemoveMemberItemArgs"] = core::json::schema_for<RemoveMemberItemArgs>();
  all["OwnStrategyChange"] = core::json::schema_for<state::strategy::OwnStrategyChange>();
  all["Drafted<MemberStrategy>"] = core::json::schema_for<Drafted<MemberStrategy>>();
  all["History<MemberStrategy>"] = core::json::schema_for<History<MemberStrategy>>();
  all["BriefArgs"] = core::json::schema_for<BriefArgs>();
  all["CheckTextArgs"] = core::json::schema_for<CheckTextArgs>();
  all["Checked"] = core::json::schema_for<Checked>();
  testing::expect_golden("desktop/golden/mcp.member_strategy_schemas.json", all.dump(2) + "\n");
}

TEST(OwnStrategyChangeReading, gives_only_the_parts_named_and_refuses_any_other_key) {
  // Three cases in one reading. Blank text is a given part and is kept as typed, since trimming
  // comes later; an empty list is given and empty; null counts as not given, just like the missing
  // `expertise`.
  auto change = core::json::read<state::strategy::OwnStrategyChange>(R"({"role":"  ","facts":[],"voice":null})");
  ASSERT_TRUE(change.ok()) << change.error().message;
  EXPECT_EQ(change.value().role, "  ");
  ASSERT_TRUE(change.value().facts);
  EXPECT_TRUE(change.value().facts->empty());
  EXPECT_FALSE(change.value().voice) << "null is a part not given";
  EXPECT_FALSE(change.value().expertise);

  auto stranger = core::json::read<state::strategy::OwnStrategyChange>(R"({"tone":{"serious":1}})");
  ASSERT_FALSE(stranger.ok());
  // Compares the whole sentence, which also pins the list of accepted parts and their order.
  EXPECT_EQ(stranger.error().message,
            "unknown field `tone`, expected one of `role`, `expertise`, `facts`, `goals`, `orgPillars`, `pillars`, "
            "`voice`, `style`, `examples`, `instructions`");
  // Unknown keys are refused at depth too, here inside one trait of the voice. Only the start of
  // the message is looked for, as the rest lists that record's own fields.
  auto deep = core::json::read<state::strategy::OwnStrategyChange>(R"({"voice":{"traits":[{"is":"warm","mood":"x"}]}})");
  ASSERT_FALSE(deep.ok());
  EXPECT_NE(deep.error().message.find("unknown field `mood`"), std::string::npos) << deep.error().message;
}

// Signs in to org `o1` before each test, against the general router, with a published strategy
// that is empty and has no version. Tests set further routes or replace this one.
class MemberStrategyTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  MemberStrategyTools() : ToolHarness(&general_router) {}
  void SetUp() override {
    start(R"({"token":"t","org":"o1"})");
    fake().route("GET", own_path, Reply::json(200, Json{{"strategy", Json::object()}, {"version", nullptr}}.dump()));
  }

  // The draft the server holds; a save answers it as saved.
  void hold_draft(const Json& strategy) {
    // Both answers are fixed: a save does not change what the next read gives. Each row of a table
    // therefore starts from the same draft, and what a tool tried to save has to be taken from the
    // request.
    fake().route("GET", draft_path, Reply::json(200, draft_of(strategy).dump()));
    fake().route("PUT", draft_path, Reply::json(200, draft_of(strategy).dump()));
  }

  // What the one save of the last call sent, after exactly a read of the draft.
  Json saved() {
    // Takes the log and empties it at once, so the next call is counted from zero even if a check
    // here fails.
    auto sent = fake().requests();
    fake().forget_requests();
    EXPECT_EQ(sent.size(), 2u);
    // EXPECT does not stop the method, and gtest's ASSERT cannot be used where a value is
    // returned, so a wrong count leaves here before the elements are read.
    if (sent.size() != 2) return nullptr;
    EXPECT_EQ(sent[0].method + " " + sent[0].target, std::string("GET ") + draft_path);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, std::string("PUT ") + draft_path);
    return Json::parse(sent[1].body);
  }

  // Empties the log as it reads it, so asking twice in a row gives an empty list the second time.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    fake().forget_requests();
    return out;
  }
};

TEST_F(MemberStrategyTools, an_item_goes_at_its_place_or_in_place_of_its_match_else_at_the_end) {
  // The draft filled out with defaults, which is what a save has to send apart from the one part
  // that changed.
  const Json base = whole(drafted);
  // The arguments of one call, the part of the strategy it touches and that part's value in the
  // saved body.
  struct Row {
    Json arguments;
    const char* part;
    Json becomes;
  };
  // With `at`, the item replaces what stands there, even if that makes a double: `hiring` at 0
  // gives hiring, hiring. Without it, a goal or expertise equal to one in the list changes
  // nothing, and an org pillar or pillar replaces the one with its id. So `fear` sent without a
  // share loses its 70, `Fear` is another id and is appended, and a pillar without an id replaces
  // the one whose id is empty. Facts have no match and are appended. Role and instructions ignore
  // `at`, are trimmed of Unicode spaces too, and become null when blank.
  const std::vector<Row> table{
      {{{"item", {{"kind", "role"}, {"value", " \tHead of Payroll\u00a0"}}}}, "role", "Head of Payroll"},
      {{{"item", {{"kind", "role"}, {"value", " \u2003 "}}}}, "role", nullptr},
      {{{"item", {{"kind", "role"}, {"value", "COO"}}}, {"at", 7}}, "role", "COO"},
      {{{"item", {{"value", ""}, {"kind", "instructions"}}}}, "instructions", nullptr},
      {{{"item", {{"kind", "expertise"}, {"value", " tax "}}}}, "expertise", {"payroll", "tax"}},
      {{{"item", {{"kind", "expertise"}, {"value", "law"}}}}, "expertise", {"payroll", "tax", "law"}},
      {{{"item", {{"kind", "expertise"}, {"value", " law "}}}, {"at", 0}}, "expertise", {"law", "tax"}},
      {{{"item", {{"kind", "goal"}, {"value", "sales"}}}}, "goals", {"sales", "hiring"}},
      {{{"item", {{"kind", "goal"}, {"value", "hiring"}}}, {"at", 0}}, "goals", {"hiring", "hiring"}},
      {{{"item", {{"kind", "goal"}, {"value", "community"}}}, {"at", nullptr}}, "goals", {"sales", "hiring", "community"}},
      {{{"item", {{"kind", "fact"}, {"value", fact("one")}}}}, "facts", {fact("one"), fact("two"), fact("one")}},
      {{{"item", {{"kind", "fact"}, {"value", {{"text", "three"}, {"source", "cv.pdf"}}}}}, {"at", 1}},
       "facts", {fact("one"), {{"text", "three"}, {"source", "cv.pdf"}}}},
      {{{"item", {{"kind", "org-pillar"}, {"value", {{"id", "growth"}, {"share", 30}}}}}},
       "orgPillars", {pick("fear", 70), pick("growth", 30)}},
      {{{"item", {{"kind", "org-pillar"}, {"value", {{"id", "fear"}}}}}}, "orgPillars", {pick("fear"), pick("growth")}},
      {{{"item", {{"kind", "org-pillar"}, {"value", {{"id", "Fear"}}}}}}, "orgPillars",
       {pick("fear", 70), pick("growth"), pick("Fear")}},
      {{{"item", {{"kind", "pillar"}, {"value", {{"name", "Plain"}}}, {"note", "passed over"}}}}, "pillars",
       {pillar("p1", "First"), pillar("", "Plain")}},
      {{{"item", {{"kind", "pillar"}, {"value", {{"id", "p1"}, {"name", "Again"}}}}}, {"at", 1}}, "pillars",
       {pillar("p1", "First"), pillar("p1", "Again")}},
      {{{"item", {{"kind", "example"}, {"value", {{"verdict", "good"}, {"why", "Plain."}}}}}}, "examples",
       {{{"refId", nullptr}, {"text", nullptr}, {"verdict", "good"}, {"pillarId", nullptr}, {"why", "Plain."}}}},
  };
  hold_draft(drafted);
  // Drops whatever was recorded so far, because saved() expects exactly two requests.
  fake().forget_requests();
  for (const auto& row : table) {
    SCOPED_TRACE(row.arguments.dump());
    auto answered = answer("set_member_strategy_item", row.arguments);
    // The answer carries the server's reply to the save. The fake replies with the old draft, so
    // an answer built from the tool's own edit would differ.
    EXPECT_EQ(answered, (Json{{"draft", draft_of(whole(drafted))}})) << "the draft as the server saved it";
    Json expected = base;
    // Starting from the full document and changing one part also catches an edit that drops or
    // alters any other part.
    expected[row.part] = row.becomes;
    EXPECT_EQ(saved(), expected);
  }
  // One announcement for each row: an edit is announced even where it left the draft as it was, as
  // with a goal already there.
  EXPECT_EQ(announced_since().size(), table.size());
}

TEST_F(MemberStrategyTools, a_place_past_the_end_is_refused_naming_the_item_and_nothing_is_saved) {
  struct Row {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
  // Places count from 0, so a list of 2 takes 0 and 1. `at` 2 is refused rather than taken as an
  // append, which is done by leaving `at` out. An empty list has no range to give and says `none`.
  // The sentences use a singular name, such as `goal` for the list `goals`.
  const std::vector<Row> table{
      {"set_member_strategy_item", {{"item", {{"kind", "fact"}, {"value", fact("x")}}}, {"at", 2}},
       "There is no fact at 2: the draft has 2 (0 to 1)."},
      {"set_member_strategy_item", {{"item", {{"kind", "example"}, {"value", {{"verdict", "bad"}, {"why", "x"}}}}}, {"at", 0}},
       "There is no example at 0: the draft has none."},
      {"remove_member_strategy_item", {{"list", "goals"}, {"at", 3}}, "There is no goal at 3: the draft has 2 (0 to 1)."},
      {"remove_member_strategy_item", {{"list", "org-pillars"}, {"at", 2}},
       "There is no org pillar at 2: the draft has 2 (0 to 1)."},
      {"remove_member_strategy_item", {{"list", "expertise"}, {"at", 9}},
       "There is no area of expertise at 9: the draft has 2 (0 to 1)."},
  };
  hold_draft(drafted);
  fake().forget_requests();
  for (const auto& row : table) {
    EXPECT_EQ(failure(row.tool, row.arguments), row.sentence);
    // The place can be judged only after the draft is read, so one GET is expected and no save
    // after it.
    EXPECT_EQ(sent(), std::vector<std::string>{std::string("GET ") + draft_path});
  }
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(MemberStrategyTools, a_removal_closes_the_gap_and_the_first_edit_starts_from_the_published_strategy) {
  hold_draft(drafted);
  // Taking out place 0 moves the second fact to the front, so the saved list holds one entry and
  // no hole.
  answer("remove_member_strategy_item", {{"list", "facts"}, {"at", 0}});
  EXPECT_EQ(saved().at("facts"), Json::array({fact("two")}));

  // No draft: the published strategy is read and saved with the change, which makes the draft.
  fake().route("GET", draft_path, Reply::json(200, "null"));
  // Replaces the empty published strategy that SetUp put on this path.
  fake().route("GET", own_path,
               Reply::json(200, Json{{"strategy", drafted}, {"version", {{"id", "v3"}, {"number", 3}, {"savedBy", "u1"},
                                                                          {"savedAt", 1}}}}.dump()));
  // The save answers null here, and the tool is expected to pass that on as a null draft rather
  // than fail.
  fake().route("PUT", draft_path, Reply::json(200, "null"));
  EXPECT_EQ(answer("remove_member_strategy_item", {{"list", "pillars"}, {"at", 1}}).dump(), R"({"draft":null})");
  auto requests = fake().requests();
  // Read draft, read published, save draft. The count is asserted because the checks below index
  // into the list.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, own_path);
  // The body is the published strategy with defaults filled in and the second pillar gone: a first
  // edit keeps what was published instead of starting from nothing.
  Json expected = whole(drafted);
  expected["pillars"] = Json::array({pillar("p1", "First")});
  EXPECT_EQ(Json::parse(requests[2].body), expected);
  fake().forget_requests();

  // Never published, no draft: every list is empty.
  fake().route("GET", own_path, Reply::json(200, R"({"strategy":{},"version":null})"));
  // The published strategy has no `expertise` key at all, and that reads as an empty list, with
  // the same sentence as for an empty one.
  EXPECT_EQ(failure("remove_member_strategy_item", {{"list", "expertise"}, {"at", 0}}),
            "There is no area of expertise at 0: the draft has none.");
  // Both documents were read to find the list empty, and nothing was saved.
  EXPECT_EQ(sent(), (std::vector<std::string>{std::string("GET ") + draft_path, std::string("GET ") + own_path}));
}

// GCC 12 sees the inlined string copy in the loop's check overrun a buffer it does not (-Warray-bounds,
// a false positive), and places it at the test's end, so the whole test is covered.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
TEST_F(MemberStrategyTools, a_failed_read_stops_the_edit_before_anything_else_is_asked) {
  // The refusal's own words have to reach the caller unchanged, for each tool that begins by
  // reading the draft.
  fake().route("GET", draft_path, Reply::refusal(403, "Not yours."));
  for (const auto& [tool, arguments] : std::vector<std::pair<const char*, Json>>{
           {"set_member_strategy_item", {{"item", {{"kind", "role"}, {"value", "CFO"}}}}},
           {"remove_member_strategy_item", {{"list", "facts"}, {"at", 0}}},
           {"update_member_strategy_draft", Json::object()},
           {"publish_member_strategy", Json::object()}}) {
    EXPECT_EQ(failure(tool, arguments), "Not yours.") << tool;
    // The published strategy is not asked for after a refusal. Only an answer of null means that
    // there is no draft; a 403 taken the same way would let an edit start from the published text.
    EXPECT_EQ(sent(), std::vector<std::string>{std::string("GET ") + draft_path}) << tool;
  }
  // Now the draft is truly absent and the second read fails, so the edit has no document to start
  // from and gives that error.
  fake().route("GET", draft_path, Reply::json(200, "null"));
  fake().route("GET", own_path, Reply::refusal(500, "down"));
  EXPECT_EQ(failure("update_member_strategy_draft", {{"role", "CFO"}}), "down");
  EXPECT_TRUE(announced_since().empty());
}
#pragma GCC diagnostic pop

TEST_F(MemberStrategyTools, an_update_replaces_the_parts_it_gives_whole_and_keeps_the_others) {
  // Adds a style and a voice with values in them, so that replacing a part whole can be told from
  // merging into it.
  Json styled = drafted;
  styled["style"] = {{"avoid", {"synergy"}}, {"hashtags", 2}};
  styled["voice"] = {{"tone", {{"serious", 1}}}};
  const Json base = whole(styled);
  struct Row {
    Json change;
    Json parts;  // the parts of the draft it replaces, as they are saved
  };
  // An empty change, or one with only nulls, still saves the draft as it was. Blank text clears a
  // part to null. Lists are kept as given, so ` spaced ` and `spaced` stay two entries, untrimmed,
  // unlike an expertise set as a single item. A style with only `emoji` loses the drafted `avoid`
  // and `hashtags`, which go back to their defaults, and an empty voice clears the drafted tone.
  const std::vector<Row> table{
      {Json::object(), Json::object()},
      {{{"role", nullptr}, {"voice", nullptr}}, Json::object()},
      {{{"role", "  \n "}}, {{"role", nullptr}}},
      {{{"role", " Head of Payroll "}, {"instructions", ""}}, {{"role", "Head of Payroll"}, {"instructions", nullptr}}},
      {{{"facts", Json::array()}, {"expertise", {" spaced ", "spaced"}}},
       {{"facts", Json::array()}, {"expertise", {" spaced ", "spaced"}}}},
      {{{"style", {{"emoji", "sparing"}}}}, {{"style", whole({{"style", {{"emoji", "sparing"}}}}).at("style")}}},
      {{{"voice", Json::object()}}, {{"voice", whole(Json::object()).at("voice")}}},
  };
  hold_draft(styled);
  fake().forget_requests();
  for (const auto& row : table) {
    SCOPED_TRACE(row.change.dump());
    answer("update_member_strategy_draft", row.change);
    Json expected = base;
    // Only the parts named in the row are replaced; the rest of the saved body must equal the
    // draft.
    for (const auto& [key, value] : row.parts.items()) expected[key] = value;
    EXPECT_EQ(saved(), expected);
  }
  EXPECT_EQ(announced_since().size(), table.size());
}

TEST_F(MemberStrategyTools, arguments_that_do_not_read_are_refused_before_any_request) {
  // One fault to a row: a part missing, a place that is negative or not whole, a key that is not
  // known, at the top or inside a value, or a word outside its list. Some are near misses: the
  // removal's list is `org-pillars`, not `org-pillar`, and a version is named by `versionId`, not
  // `id`. A negative limit is refused here, whereas one that is merely too large or 0 is brought
  // into range.
  const std::vector<std::pair<const char*, Json>> table{
      {"set_member_strategy_item", Json::object()},
      {"set_member_strategy_item", {{"item", {{"kind", "role"}, {"value", "CFO"}}}, {"at", -1}}},
      {"set_member_strategy_item", {{"item", {{"kind", "role"}, {"value", "CFO"}}}, {"at", 1.5}}},
      {"set_member_strategy_item", {{"item", {{"kind", "role"}, {"value", "CFO"}}}, {"position", 0}}},
      {"set_member_strategy_item", {{"item", {{"kind", "role"}, {"value", nullptr}}}}},
      {"set_member_strategy_item", {{"item", {{"kind", "fact"}, {"value", {{"text", "x"}, {"when", 2020}}}}}}},
      {"remove_member_strategy_item", {{"list", "facts"}}},
      {"remove_member_strategy_item", {{"list", "org-pillar"}, {"at", 0}}},
      {"update_member_strategy_draft", {{"tone", {{"serious", 1}}}}},
      {"update_member_strategy_draft", {{"orgPillars", {{{"id", "fear"}, {"share", 256}}}}}},
      {"get_member_strategy_versions", {{"limit", -1}}},
      {"get_member_strategy_versions", {{"limit", 2.5}}},
      {"delete_member_strategy_version", {{"id", "v1"}}},
      {"get_brief", {{"task", "post"}}},
      {"get_brief", {{"task", "reply"}, {"text", "x"}}},
      {"check_text", {{"task", "reply"}}},
  };
  for (const auto& [tool, arguments] : table) {
    SCOPED_TRACE(std::string(tool) + " " + arguments.dump());
    auto result = ask(tool, arguments);
    // Asserted first, since an error can be read only from a result that failed.
    ASSERT_FALSE(result);
    // The JSON-RPC code for invalid parameters, so a client can tell a malformed call from one the
    // server turned down.
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
  }
  // Checked once after the loop, which is enough: the log is not emptied in between, so a request
  // from any row would still be there.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(MemberStrategyTools, discard_publish_and_versions_send_their_requests_and_answer_their_records) {
  const Json version = {{"id", "v 3"}, {"number", 3}, {"savedBy", "u1"}, {"savedAt", 1792000000000}};
  const Json published = {{"strategy", whole(drafted)}, {"version", version}};
  // A 404 on discarding means that there is no draft, which is the state asked for. The tool
  // answers as for a discard that worked and announces it; the unknown argument is passed over.
  fake().route("DELETE", draft_path, Reply::refusal(404, "No draft."));
  EXPECT_EQ(answer("discard_member_strategy_draft", {{"ignored", true}}).dump(), R"({"draft":null})");
  EXPECT_EQ(sent(), std::vector<std::string>{std::string("DELETE ") + draft_path});
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["strategy"])"});

  fake().route("GET", draft_path, Reply::json(200, "null"));
  // The draft is read first, and null stops the tool with a sentence of its own instead of
  // publishing an empty strategy.
  EXPECT_EQ(failure("publish_member_strategy", Json::object()), "Nothing is drafted to publish: draft your strategy first.");
  EXPECT_EQ(sent(), std::vector<std::string>{std::string("GET ") + draft_path});
  hold_draft(drafted);
  fake().route("PUT", own_path, Reply::json(200, published.dump()));
  // Publishing reads the draft and puts its strategy, filled out, on the published path. The
  // answer is the server's record of the new version.
  EXPECT_EQ(answer("publish_member_strategy", Json::object()), published);
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method + " " + requests[1].target, std::string("PUT ") + own_path);
  EXPECT_EQ(Json::parse(requests[1].body), whole(drafted));
  fake().forget_requests();
  // One entry again, not two: announced_since gives what was announced since it was last asked.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["strategy"])"});

  fake().route("GET", std::string(own_path) + "/versions",
               Reply::json(200, Json{{"versions", {published}}, {"next", "c 2"}}.dump()));
  // The limit is 10 when missing or null and is otherwise brought into 1 to 50, so 0 becomes 1 and
  // 500 becomes 50. The cursor travels as `from`, ahead of the limit, and is percent-encoded: `c
  // 2/3` is sent as `c%202%2F3`, so its slash and space cannot alter the address.
  const std::vector<std::pair<Json, std::string>> pages{
      {Json::object(), "?limit=10"},
      {{{"limit", nullptr}, {"cursor", nullptr}}, "?limit=10"},
      {{{"limit", 0}}, "?limit=1"},
      {{{"limit", 500}}, "?limit=50"},
      {{{"cursor", "c 2/3"}, {"limit", 5}}, "?from=c%202%2F3&limit=5"},
  };
  for (const auto& [arguments, query] : pages) {
    auto page = answer("get_member_strategy_versions", arguments);
    // The cursor for the next page comes back as the server gave it, not encoded, ready to be
    // passed in again.
    EXPECT_EQ(page, (Json{{"versions", {published}}, {"next", "c 2"}}));
    EXPECT_EQ(sent(), std::vector<std::string>{std::string("GET ") + own_path + "/versions" + query});
  }

  // The id becomes part of the path, so `v 1` has to arrive encoded as `v%201`, while the answer
  // repeats it as the caller wrote it.
  fake().route("DELETE", std::string(own_path) + "/versions/v%201", Reply::no_content());
  fake().route("DELETE", std::string(own_path) + "/versions/v9", Reply::refusal(404, "Not here."));
  EXPECT_EQ(answer("delete_member_strategy_version", {{"versionId", "v 1"}}).dump(), R"({"deleted":"v 1"})");
  // Unlike a discard, deleting a version that is not there is an error, and the server's words
  // give way to a sentence that speaks of the id.
  EXPECT_EQ(failure("delete_member_strategy_version", {{"versionId", "v9"}}), "No version of this strategy has that id.");
  // One announcement from the two deletions and the pages before them: reading and failing
  // announce nothing.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["strategy"])"});
}

TEST_F(MemberStrategyTools, the_brief_and_the_check_read_both_published_documents) {
  fake().route("GET", "/v1/orgs/o1/strategy",
               Reply::json(200, R"({"strategy":{"style":{"avoid":["synergy"]}},"version":null})"));
  // Published without a version but with content, so the author's role in the brief can come only
  // from this document.
  fake().route("GET", own_path, Reply::json(200, Json{{"strategy", drafted}, {"version", nullptr}}.dump()));
  auto brief = answer("get_brief", {{"task", "member-post"}});
  // A member's post is written as the member and so carries an author; an org's post has null
  // there, though the same member is signed in.
  EXPECT_EQ(brief.at("task"), "member-post");
  EXPECT_EQ(brief.at("author").at("role"), "CFO");
  EXPECT_EQ(answer("get_brief", {{"task", "org-post"}}).at("author"), nullptr);

  EXPECT_EQ(answer("check_text", {{"text", ""}, {"task", "reply"}}).dump(), R"({"findings":[]})");
  // A character beyond the Basic Multilingual Plane counts as one place.
  auto found = answer("check_text", {{"text", "\U0001F600 Real synergy here."}, {"task", "org-post"}});
  // Asserted because the next lines read the first finding.
  ASSERT_FALSE(found.at("findings").empty());
  EXPECT_EQ(found.at("findings")[0].at("kind"), "avoided-word");
  // The emoji is place 0, a space 1, `Real` 2 to 5, a space 6, so `synergy` begins at 7 and its 7
  // letters end before 14; `to` is exclusive. Counting UTF-16 units would give 8 and 15, counting
  // UTF-8 bytes 10 and 17.
  EXPECT_EQ(found.at("findings")[0].at("span"), (Json{{"from", 7}, {"to", 14}}));

  // Both reads fail with different words, which shows whose refusal is given: the org's, for both
  // tools.
  fake().route("GET", "/v1/orgs/o1/strategy", Reply::refusal(403, "Org says no."));
  fake().route("GET", own_path, Reply::refusal(403, "Member says no."));
  EXPECT_EQ(failure("get_brief", {{"task", "comment"}}), "Org says no.");
  EXPECT_EQ(failure("check_text", {{"text", "x"}, {"task", "comment"}}), "Org says no.");
  EXPECT_TRUE(announced_since().empty());
}

// The server's draft as a stand-in that keeps what is saved, its reads slow enough that an edit
// without the draft's lock would let another call in between its read and its save.
class KeptDraft {
 public:
  // The handler keeps `this`, so the object has to outlive the requests made to the draft's path.
  // Unlike hold_draft's fixed answers, a read here gives what was last saved.
  explicit KeptDraft(testing::FakeApi& fake) {
    fake.handle(draft_path, [this](const testing::Recorded& request) {
      std::lock_guard guard(lock_);
      // Stored before the reply is built, so a save is answered with the strategy it has just
      // sent.
      if (request.method == "PUT") held_ = Json::parse(request.body);
      seen_.push_back(request.method + (request.method == "PUT" ? " " + held_.value("role", std::string("-")) : ""));
      Reply reply = Reply::json(200, draft_of(held_).dump());
      // Only reads are slowed. The delay widens the gap between an edit's read and its save, which
      // is where a second call could slip in.
      if (request.method == "GET") reply.delay = std::chrono::milliseconds(100);
      return reply;
    });
  }
  // Returns a copy made under the lock, so the test can look at it while requests are still being
  // served.
  Json held() {
    std::lock_guard guard(lock_);
    return held_;
  }
  // Each request in order: "GET", or "PUT" with the role it saved.
  std::vector<std::string> seen() {
    std::lock_guard guard(lock_);
    return seen_;
  }

 private:
  // Guards both members below, which the fake's handler writes and the test's own thread reads.
  std::mutex lock_;
  // Starts as a full document with each part at its default, so the first read finds a draft and
  // the published strategy is not asked for.
  Json held_ = whole(Json::object());
  std::vector<std::string> seen_;
};

TEST_F(MemberStrategyTools, two_edits_sent_at_once_both_land_in_the_draft) {
  KeptDraft kept(fake());
  auto set = [&](const char* text) {
    // launch::async makes the call run on another thread at once; the default policy could put it
    // off until get(), and the two edits would then run one after the other.
    return std::async(std::launch::async, [this, text] {
      return ask("set_member_strategy_item", {{"item", {{"kind", "fact"}, {"value", fact(text)}}}});
    });
  };
  auto first = set("a");
  ASSERT_TRUE(fake().wait_for_requests(1));  // the second is sent while the first reads
  auto second = set("b");
  ASSERT_TRUE(first.get());
  ASSERT_TRUE(second.get());
  // If both edits read the empty draft before either saved, each would save a list of one fact and
  // the later save would wipe out the earlier: 1 instead of 2. Two facts mean that the second edit
  // read what the first had saved.
  EXPECT_EQ(kept.held().at("facts").size(), 2u) << kept.held().dump();
}

TEST_F(MemberStrategyTools, the_pages_save_waits_for_an_edit_in_flight) {
  KeptDraft kept(fake());
  // Runs on another thread so that the test can send the page's save while the edit is under way.
  auto edit = std::async(std::launch::async, [this] {
    return ask("set_member_strategy_item", {{"item", {{"kind", "role"}, {"value", "tool"}}}});
  });
  // The page saves while the edit's read is still on its way back.
  ASSERT_TRUE(fake().wait_for_requests(1));
  // Sent from the test's thread while the edit holds the draft. It saves a whole strategy and
  // reads nothing first, so it adds a PUT and no GET to the log.
  auto page = call("save_own_strategy_draft", {{"strategy", {{"role", "page"}}}});
  ASSERT_TRUE(page.ok) << page.sentence();
  ASSERT_TRUE(edit.get());
  // The order is the point. Without the wait, `PUT page` would land between the edit's read and
  // its save, and the edit would then write an older document over the page's. As it is, the
  // page's save comes last and stands.
  EXPECT_EQ(kept.seen(), (std::vector<std::string>{"GET", "PUT tool", "PUT page"}));
}

}  // namespace
}  // namespace quorvel::mcp
