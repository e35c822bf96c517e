/*
 * Drives the lead and blocklist tools through their router against a fake API, checking what each
 * call answers, which requests it sends and which topics it announces. A test starts the harness
 * with a session for org `o1` or with none, lays the routes its calls need, and then calls a tool
 * through `ask`, `answer` or `failure`. The list tests also pin the exact bytes of a page and how
 * seldom the server is asked for the leads, since later pages come from a snapshot kept in the app
 * state.
 */
#include "mcp/leads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/from_memory.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Shared by three methods: GET lists the entries, POST adds some, and DELETE takes one off with
// the profile in the query.
constexpr auto blacklist = "/v1/orgs/o1/blacklist";

// The server's answer to one POST of profiles: a single blocked entry, no rejections, and
// `removed` as the count of leads taken off the list. `chunk_answer("a", 2)` names one entry but
// two removed leads, so the two numbers need not agree.
std::string chunk_answer(const std::string& id, int removed) {
  return R"({"blacklisted":[{"id":")" + id + R"(","linkedinUrl":"https://www.linkedin.com/in/)" + id +
         R"(","createdAt":1}],"rejected":[],"removedLeads":)" + std::to_string(removed) + "}";
}

class LeadTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  LeadTools() : ToolHarness(&general_router) {}
};

// A change is announced even when the server had nothing to do: unblocking a profile it does not
// know (404) still announces `activities`, and blocking an empty list still announces `leads`. The
// two reads announce nothing.
TEST_F(LeadTools, announce_what_the_blocklist_changed_and_nothing_for_reads) {
  start(R"({"token":"t","org":"o1"})");
  struct Case {
    const char* tool;
    Json arguments;
    const char* method;
    std::string path;
    std::vector<Reply> replies;
    std::vector<std::string> topics;
  };
  const std::string profile = "/v1/orgs/o1/blacklist?profile=x";
  const std::vector<Case> cases = {
      {"unblock_profile", {{"profile", "x"}}, "DELETE", profile, {Reply::no_content()}, {R"(["activities"])"}},
      {"unblock_profile", {{"profile", "x"}}, "DELETE", profile, {Reply::refusal(404, "No such entry.")}, {R"(["activities"])"}},
      {"block_profiles", {{"profiles", Json::array()}}, "POST", blacklist, {}, {R"(["leads"])"}},
      {"block_profiles", {{"profiles", {"a"}}}, "POST", blacklist, {Reply::json(200, chunk_answer("a", 1))}, {R"(["leads"])"}},
      {"list_blocklist", Json::object(), "GET", blacklist, {Reply::json(200, R"({"blacklisted":[]})")}, {}},
      {"find_lead", {{"profile", "x"}}, "GET", "/v1/orgs/o1/leads/find", {Reply::json(200, R"({"lead":null})")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
    // The empty `block_profiles` case has no replies, so no route is laid and the call has to
    // succeed without one.
    if (!c.replies.empty()) fake().route(c.method, c.path, c.replies);
    // Reading the announcements also uses them up, so this drops those of the start and of the
    // case before; what is read after the call is the call's own.
    announced_since();
    auto result = ask(c.tool, c.arguments);
    ASSERT_TRUE(result);
    EXPECT_EQ(announced_since(), c.topics);
  }
}

// The 1200 profiles are too many for one POST, so the tool sends them in chunks. The second chunk
// is refused after the first has removed two leads, and the call fails as a whole while still
// announcing that the leads changed.
TEST_F(LeadTools, a_blocklist_chunk_that_fails_answers_its_sentence_after_dropping_what_earlier_chunks_changed) {
  start(R"({"token":"t","org":"o1"})");
  std::vector<std::string> profiles;
  for (int i = 0; i < 1200; ++i) profiles.push_back("p" + std::to_string(i));
  fake().route("POST", blacklist,
               {Reply::json(200, chunk_answer("a", 2)), Reply::refusal(400, "Too many at once."),
                Reply::json(200, chunk_answer("c", 1))});
  announced_since();
  // The server's sentence comes through word for word, with no mention of the chunk that went
  // well.
  EXPECT_EQ(failure("block_profiles", {{"profiles", profiles}}), "Too many at once.");
  // A third reply stands ready, so a loop that went on after the refusal would show here as a
  // third request.
  EXPECT_EQ(fake().count("POST", blacklist), 2u);
  // The first chunk's leads are off the list on the server: the run order is read again.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["leads"])"});
  EXPECT_EQ(state()->run_order.get(), nullptr);

  // A first chunk that fails changed nothing.
  fake().route("POST", blacklist, {Reply::refusal(400, "Too many at once.")});
  // The new route takes the place of the old one, whose unused third reply would otherwise have
  // let this first chunk succeed.
  EXPECT_EQ(failure("block_profiles", {{"profiles", profiles}}), "Too many at once.");
  EXPECT_TRUE(announced_since().empty());
}

// Each call carries arguments its tool can read, so the refusal comes from the missing session and
// not from parsing. The empty lists count too: signed in, `block_profiles` with no profiles
// succeeds, so the session has to be checked even where there is nothing to send.
TEST_F(LeadTools, refuse_every_call_while_signed_out_before_sending_anything) {
  start(std::nullopt);
  const std::vector<std::pair<const char*, Json>> calls = {
      {"list_runs", Json::object()},
      {"list_leads", Json::object()},
      {"count_leads", Json::object()},
      {"get_lead_profile", {{"leadId", "l1"}}},
      {"list_lead_activities", {{"leadId", "l1"}}},
      {"find_lead", {{"profile", "x"}}},
      {"add_leads", {{"profiles", Json::array()}}},
      {"list_blocklist", Json::object()},
      {"block_profiles", {{"profiles", Json::array()}}},
      {"unblock_profile", {{"profile", "x"}}},
      {"remove_lead", {{"lead", "l1"}}},
      {"remove_leads", {{"leads", Json::array()}}},
      {"archive_leads", {{"leads", {"l1"}}}},
      {"unarchive_leads", {{"leads", {"l1"}}}},
      {"list_archived_leads", Json::object()},
      {"assign_leads", {{"leads", Json::array()}, {"owner", "u1"}}},
  };
  for (const auto& [tool, arguments] : calls) EXPECT_EQ(failure(tool, arguments), "You're signed out. Sign in again.") << tool;
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// The page's text is written from its records rather than from the structured value: both must
// still say the same, byte for byte, whatever the leads' texts hold.
TEST_F(LeadTools, list_leads_answers_its_page_as_text_and_structure_alike) {
  start(R"({"token":"t","org":"o1"})");
  // The texts hold what JSON writers may escape differently: quotes, a backslash, a tab, a control
  // character, U+2028 and an emoji. The leads also differ in which fields are null and which are
  // left out. The escapes inside the raw strings are JSON's, so they are decoded when the reply is
  // read.
  const std::string all =
      R"({"leads":[{"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":"Zoë \"Z\" \\ Ünal",)"
      R"("headline":"tab\there\u0001 \u2028 😀","createdAt":1,"tagIds":["t1"],"stage":"warm"},)"
      R"({"id":"l2","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/b","name":null,"createdAt":-2,)"
      R"("removedAt":null,"companyTagIds":["c1","c2"]},)"
      R"({"id":"l3","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/c","createdAt":3}]})";
  fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, all));
  // With no candidates for a run, the leads come out in the order the server lists them.
  fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  struct Case {
    Json arguments;
    std::vector<std::string> ids;
    Json next;
  };
  // `next` names the first lead left out, not the last one given: two of three leads leave `l3`,
  // and a call with cursor `l3` starts at that lead. The search ignores case, as `zoë` finds
  // `Zoë`, and a search that finds nobody answers an empty page with no `next`.
  const std::vector<Case> cases = {
      {{{"limit", 2}}, {"l1", "l2"}, "l3"},
      {{{"limit", 2}, {"cursor", "l3"}}, {"l3"}, nullptr},
      {{{"search", "zoë"}}, {"l1"}, nullptr},
      {{{"search", "nobody"}}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    auto result = ask("list_leads", c.arguments);
    ASSERT_TRUE(result);
    const Json& structured = result.value()["structuredContent"];
    // `Json` keeps its keys in the order they were read, so this also catches a text that writes
    // the same fields in another order.
    EXPECT_EQ(result.value()["content"][0]["text"], structured.dump());
    std::vector<std::string> ids;
    for (const auto& lead : structured["leads"]) ids.push_back(lead["id"]);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(structured["next"], c.next);
  }
  auto first = answer("list_leads", {{"limit", 1}});
  EXPECT_EQ(first["leads"][0]["name"], "Zoë \"Z\" \\ Ünal");
  EXPECT_EQ(first["leads"][0]["headline"], "tab\there\u0001 \u2028 😀");
  // The total counts the whole list, not the one lead on this page.
  EXPECT_EQ(first["total"], 3);
  // The five calls above share one fetch of the leads.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/all"), 1u);
}

// A walk as the assistant makes it, following `next` with a filter: every page's bytes, in order.
TEST_F(LeadTools, list_leads_walks_a_filter_page_by_page_in_the_bytes_it_always_wrote) {
  start(R"({"token":"t","org":"o1"})");
  // Tag `t1` is on `l1`, `l3` and `l4`; `l2` has no tags and `l5` only `t2`, so the filter has
  // leads to skip between matches and at the end.
  const std::string all =
      R"({"leads":[{"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":"Ann",)"
      R"("headline":"Recruiter","createdAt":1,"tagIds":["t1"],"stage":"warm"},)"
      R"({"id":"l2","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/b","createdAt":2,"tagIds":[]},)"
      R"({"id":"l3","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/c","name":"Cy \"C\" \\",)"
      R"("createdAt":3,"tagIds":["t1"],"companyTagIds":["c1"]},)"
      R"({"id":"l4","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/d","name":"Di",)"
      R"("pictureUrl":"https://media.example/d.jpg","location":"Zürich","createdAt":4,"tagIds":["t2","t1"]},)"
      R"({"id":"l5","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/e","name":"Ed","createdAt":5,)"
      R"("tagIds":["t2"]}]})";
  fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, all));
  fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
  // Fields the server left out are written all the same, as null or as an empty list. The total is
  // 3, the leads that match, on both pages.
  const std::vector<std::string> pages = {
      R"({"leads":[{"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/a","name":"Ann",)"
      R"("pictureUrl":null,"headline":"Recruiter","location":null,"createdAt":1,"removedAt":null,)"
      R"("archivedAt":null,"tagIds":["t1"],"companyTagIds":[],"stage":"warm"},)"
      R"({"id":"l3","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/c","name":"Cy \"C\" \\",)"
      R"("pictureUrl":null,"headline":null,"location":null,"createdAt":3,"removedAt":null,"archivedAt":null,)"
      R"("tagIds":["t1"],"companyTagIds":["c1"],"stage":null}],"total":3,"next":"l4"})",
      R"({"leads":[{"id":"l4","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/d","name":"Di",)"
      R"("pictureUrl":"https://media.example/d.jpg","headline":null,"location":"Zürich","createdAt":4,)"
      R"("removedAt":null,"archivedAt":null,"tagIds":["t2","t1"],"companyTagIds":[],"stage":null}],)"
      R"("total":3,"next":null})",
  };
  Json arguments = {{"limit", 2}, {"leadTags", {"t1"}}};
  for (const auto& expected : pages) {
    SCOPED_TRACE(arguments.dump());
    auto result = ask("list_leads", arguments);
    ASSERT_TRUE(result);
    const Json& structured = result.value()["structuredContent"];
    EXPECT_EQ(structured.dump(), expected);
    EXPECT_EQ(result.value()["content"][0]["text"], expected);
    // The cursor is passed on just as it came; after the last page it is null, which the check
    // below the loop relies on.
    arguments["cursor"] = structured["next"];
  }
  EXPECT_TRUE(arguments["cursor"].is_null());

  // The whole list the same way, two at a time: each lead once, in the server's order. A page is
  // answered from memory, on the thread that read its call, once the snapshot holds its list and
  // that list has found a cursor: from the walk's third page on.
  auto server = Server::create(state());
  std::vector<std::string> walked;
  Json all_of = {{"limit", 2}};
  // Five leads at two a page take three pages; the bound only stops a walk whose `next` never
  // ends.
  for (int page = 0; page < 5; ++page) {
    // Asked before the call itself, because answering the page is what fills the memory the next
    // one is served from.
    EXPECT_EQ(answers_from_memory(server, "list_leads", all_of), page >= 2) << page;
    auto listed = answer("list_leads", all_of);
    EXPECT_EQ(listed["total"], 5);
    for (const auto& lead : listed["leads"]) walked.push_back(lead["id"]);
    if (listed["next"].is_null()) break;
    all_of["cursor"] = listed["next"];
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"l1", "l2", "l3", "l4", "l5"}));
  // The filtered walk and the whole one were both served from a single fetch.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/all"), 1u);
  // A list not met yet waits for its matches, and one of a snapshot a change emptied for the snapshot.
  EXPECT_FALSE(answers_from_memory(server, "list_leads", {{"limit", 2}, {"leadTags", {"t2"}}}));
  // Emptying the snapshot takes the remembered lists with it, so even a cursor that was just in
  // use has to wait.
  state()->run_order.clear();
  EXPECT_FALSE(answers_from_memory(server, "list_leads", {{"limit", 2}, {"cursor", "l5"}}));
}

// Covers a wrong type, a null list, an unknown field, missing fields, and limits that are negative
// or fractional, which are refused rather than brought into range.
TEST_F(LeadTools, refuse_arguments_the_records_do_not_take) {
  start(R"({"token":"t","org":"o1"})");
  const std::vector<std::pair<const char*, Json>> calls = {
      {"remove_leads", {{"leads", "l1"}}},
      {"add_leads", {{"profiles", {"a"}}, {"details", nullptr}}},
      {"add_leads", {{"profiles", {"a"}}, {"details", {{{"profile", "a"}, {"age", 3}}}}}},
      {"add_leads", {{"profiles", {"a"}}, {"details", {{{"name", "Ada"}}}}}},
      {"find_lead", Json::object()},
      {"list_archived_leads", {{"limit", -1}}},
      {"list_lead_activities", {{"leadId", "l1"}, {"limit", 1.5}}},
      {"assign_leads", {{"leads", {"l1"}}}},
  };
  for (const auto& [tool, arguments] : calls) {
    auto result = ask(tool, arguments);
    ASSERT_FALSE(result) << tool << " " << arguments.dump();
    // JSON-RPC's code for invalid params: the call fails as a protocol error, not as a tool's
    // failure sentence.
    EXPECT_EQ(result.error().code, -32602) << tool;
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
  }
  // The session is valid here, so it is the arguments alone that keep the calls from reaching the
  // server.
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
