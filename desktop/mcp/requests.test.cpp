/*
 * Checks what a client gets back from handle_request and list_tools: refusals, argument errors,
 * the call log, the tool listing and the small fixed methods. The fixture holds an AppState with
 * one kept page and shares its Cloud, so a test flips the signed-in and moving flags there and its
 * next request sees them. ask() runs one request to its end on the test's own thread, and call()
 * wraps it for tools/call. The tests of schema editing skip the request and hand list_tools
 * routers built on the spot. The last test compares the page tools' listing with a golden file.
 */
#include "mcp/requests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/annotations.hpp"
#include "mcp/chats.hpp"
#include "mcp/content.hpp"
#include "mcp/github.hpp"
#include "mcp/info.hpp"
#include "mcp/issues.hpp"
#include "mcp/main_router.hpp"
#include "mcp/pages.hpp"
#include "mcp/projects.hpp"
#include "mcp/publications.hpp"
#include "mcp/pulls.hpp"
#include "mcp/refs.hpp"
#include "mcp/router.hpp"
#include "mcp/strategy.hpp"
#include "mcp/switches.hpp"
#include "mcp/zezarir.hpp"
#include "kept_pages/kept.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"
#include "support/golden.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;

// gtest builds a new object for each test, so a flag left flipped at the end of one test does not
// reach the next.
class Requests : public ::testing::Test {
 protected:
  // Signs in first, since read_page would be refused otherwise. The page's text is two lines,
  // which later checks rely on: `lines` is 2, and reading it gives `1: one` and `2: two`.
  Requests() {
    AppState::Parts parts;
    parts.app_version = "2.17.0";
    parts.cloud = cloud;
    state = std::make_shared<AppState>(io.get_executor(), std::move(parts));
    cloud->signed_in_flag()->store(true);
    page_id = page::keep_page(state->kept_pages, page::Page{"https://a/", "A", "<p>x</p>", "one\ntwo", {}})->id;
  }

  // The result as a tree, as a client reads the text the session sends.
  quorvel::core::Result<Json, CallError> ask(const std::string& method, Json params = nullptr,
                                             Peer peer = {"claude-ai", "2025-06-18"}) {
    // Empty until the coroutine has its answer; ask() is no coroutine itself and cannot co_await
    // the result.
    std::optional<CallResult> out;
    Server server = Server::create(state);
    Request request{method, std::move(params), std::nullopt};
    // The lambda captures this frame's locals by reference. That holds because io.run() below
    // returns only once the context is out of work, so the coroutine is over before they go.
    asio::co_spawn(
        io, [&]() -> awaitable<void> { out.emplace(co_await handle_request(server, request, peer)); },
        asio::detached);
    // A run() that ended for want of work leaves the context stopped, and the next run() would
    // return at once. Tests call ask() several times on one context, so it is restarted each time.
    io.restart();
    io.run();
    // The star reaches the CallResult inside the optional, so this tests for a JSON-RPC error. A
    // tool's own failure is a result with `isError` and leaves by the line below.
    if (!*out) return quorvel::core::fail(std::move(*out).error());
    return std::move(*out).value().as_value();
  }
  // For calls that must end in a result, error results included. A JSON-RPC error fails the test
  // here and gives back a null tree.
  Json call(Json params) {
    auto r = ask("tools/call", std::move(params));
    // The streamed message is evaluated only when the check fails, so error() is not asked of a
    // good result.
    EXPECT_TRUE(r.ok()) << r.error().message;
    return r ? *r : Json();
  }
  static std::string text_of(const Json& result) { return result["content"][0]["text"].get<std::string>(); }

  // Declared before `state`, which is given its executor: members are destroyed in reverse order,
  // so the context outlives this hold on the state.
  asio::io_context io;
  std::shared_ptr<Cloud> cloud = std::make_shared<Cloud>(nullptr, nullptr, "test", std::nullopt);
  std::shared_ptr<AppState> state;
  std::string page_id;
};

// The device is signed out during the loop, yet the answer is the `fields` refusal, which shows
// that `fields` is checked before the sign-in.
TEST_F(Requests, refuses_fields_that_are_not_a_list_of_texts_before_anything_else) {
  cloud->signed_in_flag()->store(false);
  // Null is refused too and does not count as left out; so are a bare text and a list with one
  // member that is no text.
  for (Json fields : {Json(nullptr), Json("name"), Json::array({"name", 3})}) {
    auto result = call({{"name", "read_page"}, {"arguments", {{"pageId", page_id}, {"fields", fields}}}});
    EXPECT_EQ(result["isError"], true);
    EXPECT_EQ(text_of(result), std::string(fields_refusal)) << fields.dump();
  }
  cloud->signed_in_flag()->store(true);
  // An empty list is well formed and cuts nothing: `lines` is still there.
  auto whole = call({{"name", "read_page"}, {"arguments", {{"pageId", page_id}, {"fields", Json::array()}}}});
  EXPECT_EQ(whole["structuredContent"]["lines"], 2);
}

// Starts with both reasons to refuse in force, so their order shows: the signed-out refusal wins,
// and the moving one appears only after signing in.
TEST_F(Requests, refuses_while_signed_out_then_while_moving_except_two_tools) {
  cloud->signed_in_flag()->store(false);
  cloud->moving_flag()->store(true);
  // An unknown name is refused the same way, because the tool is looked up after the refusals.
  // Signed in, it would be a JSON-RPC error and call() would fail the test.
  for (const char* name : {"read_page", "no_such_tool"})
    EXPECT_EQ(text_of(call({{"name", name}, {"arguments", {{"pageId", page_id}}}})), std::string(signed_out_refusal));
  cloud->signed_in_flag()->store(true);
  EXPECT_EQ(text_of(call({{"name", "read_page"}, {"arguments", {{"pageId", page_id}}}})), std::string(moving_refusal));
  // Both pass the refusal and reach their tool: get_account answers where the device stands, the
  // extension's check answers.
  cloud->signed_in_flag()->store(false);
  // Signed out and with data still moving, so these two tools pass both refusals at once.
  auto account = call({{"name", "get_account"}, {"arguments", {{"version", "0.2.0"}}}});
  EXPECT_EQ(text_of(account), R"({"account":{"state":"signed-out"}})");
  auto checked = call({{"name", "check_extension"}, {"arguments", {{"version", "0.2.0"}}}});
  EXPECT_EQ(checked["isError"], false) << checked.dump();
  EXPECT_EQ(checked["structuredContent"]["installed"], "0.2.0");
  cloud->signed_in_flag()->store(true);
  cloud->moving_flag()->store(false);
  EXPECT_EQ(call({{"name", "read_page"}, {"arguments", {{"pageId", page_id}}}})["isError"], false);
}

// Bad arguments and a failing tool both come back as results with a text to read. A JSON-RPC error
// in their place would fail the test inside call().
TEST_F(Requests, answers_argument_errors_and_tool_failures_as_error_results) {
  auto missing = call({{"name", "read_page_html"}, {"arguments", {{"pageId", page_id}}}});
  EXPECT_EQ(text_of(missing), "failed to deserialize parameters: missing field `from`");
  // An argument error has its text alone, with no structured part beside it.
  EXPECT_FALSE(missing.contains("structuredContent"));
  // `fields` is taken out before the tool reads its arguments, so the complaint is about `page`
  // alone and `fields` is not among the expected names.
  auto stranger = call({{"name", "read_page_text"}, {"arguments", {{"page", "x"}, {"fields", {"text"}}}}});
  EXPECT_EQ(text_of(stranger), "failed to deserialize parameters: unknown field `page`, expected one of `pageId`, "
                               "`from`, `limit`");
  // Variants are matched with their case: `HTML` is not `html`.
  auto upper = call({{"name", "grep_page"}, {"arguments", {{"pageId", page_id}, {"pattern", "x"}, {"within", "HTML"}}}});
  EXPECT_EQ(text_of(upper), "failed to deserialize parameters: unknown variant `HTML`, expected one of `text`, "
                            "`links`, `html`");
  // A number in quotes is not converted.
  auto quoted = call({{"name", "read_page_text"}, {"arguments", {{"pageId", page_id}, {"limit", "10"}}}});
  EXPECT_EQ(text_of(quoted), "failed to deserialize parameters: invalid type: string \"10\", expected usize");
  // The arguments read well this time, so the message is the tool's own, without the `failed to
  // deserialize` prefix.
  auto gone = call({{"name", "read_page"}, {"arguments", {{"pageId", "nope"}}}});
  EXPECT_EQ(gone["isError"], true);
  EXPECT_TRUE(text_of(gone).starts_with("no page with id nope: "));
  // Null for an optional argument counts as left out, so the whole page is read from its first
  // line.
  auto nulls = call({{"name", "read_page_text"}, {"arguments", {{"pageId", page_id}, {"from", nullptr}, {"limit", nullptr}}}});
  EXPECT_EQ(nulls["structuredContent"]["text"], "1: one\n2: two");
  // The same arguments without a fault pass, so the error below comes from `argument_fault`.
  auto twice = ask("tools/call", {{"name", "read_page"}, {"arguments", {{"pageId", page_id}}}});
  ASSERT_TRUE(twice.ok());
  std::optional<CallResult> faulted;
  Server server = Server::create(state);
  // Built by hand, since ask() sends no fault. The params hold `pageId` once, as a parsed tree
  // cannot show that the text had it twice.
  Request request{"tools/call", Json{{"name", "read_page"}, {"arguments", {{"pageId", page_id}}}},
                  std::string("duplicate field `pageId`")};
  asio::co_spawn(
      io, [&]() -> awaitable<void> { faulted.emplace(co_await handle_request(server, request, Peer{})); },
      asio::detached);
  io.restart();
  io.run();
  EXPECT_EQ(text_of(faulted->value().as_value()), "failed to deserialize parameters: duplicate field `pageId`");
}

// Each call's entry names its client, its time and whether it failed (a JSON-RPC error, not an error
// result), written as the tree of the three would dump; a client name that is not UTF-8 makes none,
// as that tree would not dump.
TEST_F(Requests, logs_each_call_with_its_client_its_time_and_whether_it_failed) {
  logs::Scope none;
  testing::TempHome home;
  logs::init(home.path());
  ASSERT_NE(logs::installed(), nullptr);
  const Json kept = {{"name", "read_page"}, {"arguments", {{"pageId", page_id}}}};
  const Json gone = {{"name", "read_page"}, {"arguments", {{"pageId", "nope"}}}};
  const Json unknown = {{"name", "no_such_tool"}, {"arguments", Json::object()}};
  struct Case {
    Json params;
    Peer peer;
    // What the entry must show; null when the peer gave no name.
    Json client;
    bool failed;
  };
  // The first name has a quote, a backslash and a letter outside ASCII, to try the escaping.
  const Case cases[] = {
      {kept, {"cl\"aude \\ \u00e9", "2025-06-18"}, "cl\"aude \\ \u00e9", false},
      {gone, {}, nullptr, false},  // answered, as an error result
      {unknown, {"claude-ai", "2025-06-18"}, "claude-ai", true},
  };
  // One call after another, so line i of the log belongs to case i. The answers are dropped, as
  // only the entries matter here.
  for (const Case& c : cases) (void)ask("tools/call", c.params, c.peer);
  (void)ask("tools/call", kept, {"caf\xe9", "2025-06-18"});
  std::vector<std::string> lines;
  std::istringstream in(testing::slurp(home.path() / "logs.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Four calls were made and three entries are expected. It asserts because the loop below uses
  // the line's index to read `cases`.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto entry = Json::parse(lines[i]);
    EXPECT_EQ(entry["event"], "mcp-called");
    EXPECT_EQ(entry["message"], cases[i].params["name"]);
    const Json& context = entry["context"];
    ASSERT_EQ(context.size(), 3u) << lines[i];
    // ordered_json keeps members in the order they were written, so the first one can be checked.
    EXPECT_EQ(context.begin().key(), "client");
    EXPECT_EQ(context["client"], cases[i].client);
    // The time differs from run to run, so only its kind is checked.
    EXPECT_TRUE(context["ms"].is_number_unsigned());
    EXPECT_EQ(context["failed"], cases[i].failed);
    // Dumping the parsed entry gives the compact form with the same member order, so equal text
    // means that spacing and escapes agree as well.
    EXPECT_EQ(lines[i], entry.dump()) << "written as its tree dumps";
  }
}

// Splits the listed names into those known to a router named here and the rest. The rest must
// match the list written out below, so a new tool that is in none of those routers has to be added
// there.
TEST_F(Requests, lists_tools_sorted_with_fields_and_without_required_in_answers) {
  auto listed = ask("tools/list").value();
  std::vector<std::string> names;
  std::vector<std::string> all;
  // The strategy, content, ref, issue, project, publication and Zezarir tools are pinned by their
  // own listings.
  const Router strategy = strategy_tool_router();
  const Router content = content_tool_router();
  const Router refs = refs_tool_router();
  const Router issues = issues_tool_router();
  const Router projects = projects_tool_router();
  const Router publications = publications_tool_router();
  const Router zezarir = zezarir_tool_router();
  // So are the code-review tools.
  const Router github = Router::merge({github_tool_router(), pulls_tool_router(), annotations_tool_router()});
  for (const auto& t : listed["tools"]) {
    all.push_back(t["name"]);
    if (!main_tool_router().find(all.back()) && !strategy.find(all.back()) && !content.find(all.back()) &&
        !refs.find(all.back()) && !issues.find(all.back()) && !projects.find(all.back()) &&
        !publications.find(all.back()) && !zezarir.find(all.back()) && !github.find(all.back()))
      names.push_back(all.back());
  }
  EXPECT_TRUE(std::ranges::is_sorted(all));
  // If the sum is right, no router has a tool that the listing lacks, and no tool is in two of
  // them: either would make the right side larger.
  EXPECT_EQ(listed["tools"].size(), names.size() + main_tool_router().size() + strategy.size() + content.size() +
                                       refs.size() + issues.size() + projects.size() + publications.size() +
                                       zezarir.size() + github.size());
  // Collected in listing order, so this list has to be kept sorted.
  EXPECT_EQ(names, (std::vector<std::string>{"add_asset", "add_subject_tag", "assign_company", "clear_lead_marks",
                                             "count_member_visits", "count_visits", "create_skill", "download_asset",
                                             "find_company", "follow_company", "get_asset", "get_asset_link",
                                             "get_company", "get_company_item", "get_lead_stage", "get_stage_rule",
                                             "grep_page", "import_skill", "link_leads_to_company", "list_assets",
                                             "list_companies", "list_company_leads", "list_lead_companies",
                                             "list_leads_to_connect", "list_page_links", "list_skills",
                                             "list_subject_tags", "look_up_company", "preview_stage_rule",
                                             "read_page", "read_page_html", "read_page_text", "read_skill_file",
                                             "record_connections", "record_visits", "remove_asset", "remove_company",
                                             "remove_skill", "remove_subject_tag", "set_lead_marks",
                                             "set_linkedin_plan", "set_skill_enabled", "set_stage_rule",
                                             "tag_companies", "tag_leads", "unlink_leads_from_company",
                                             "update_asset", "update_skill", "update_subject_tag", "use_skill",
                                             "view_asset"}));
  EXPECT_EQ(listed.size(), 1u) << "one page, no nextCursor";
  std::vector<std::string> sorted;
  for (const auto& t : listed["tools"]) sorted.push_back(t["name"]);
  EXPECT_TRUE(std::ranges::is_sorted(sorted));
  for (const auto& t : listed["tools"]) {
    auto properties = t["inputSchema"]["properties"];
    if (page_tools().find(t["name"].get<std::string>())) {
      EXPECT_EQ(properties.items().begin().key(), "pageId");
    }
    // `fields` is added after a tool's own properties; stepping back from the end gives the last
    // one.
    EXPECT_EQ((--properties.end()).key(), "fields");
    // Checks the length in place of the whole text, so a rewording that changes it shows up here.
    EXPECT_EQ(properties["fields"]["description"].get<std::string>().size(), 193u);
    // A tool whose arguments are all optional lists none as required, as its record's schema says.
    const Route* route = general_router().find(t["name"].get<std::string>());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(t["inputSchema"].contains("required"), route->tool.input_schema->contains("required")) << t["name"];
    EXPECT_FALSE(t["inputSchema"].contains("title"));
    // The tool that answers pictures lists no output schema.
    if (t.contains("outputSchema")) {
      // A search of the dumped text finds the member at any depth, without walking the tree.
      EXPECT_EQ(t["outputSchema"].dump().find("\"required\""), std::string::npos);
    }
  }
  // The extension is listed the same tools with the chat tools sorted among them.
  auto extension = ask("tools/list", nullptr, {"quorvel-extension", "2025-06-18"}).value();
  // The client's name picks the router: ask() sends `claude-ai` by default and gets the listing
  // checked above, while `quorvel-extension` gets this one.
  EXPECT_EQ(extension, list_tools(extension_router()));
  EXPECT_EQ(extension["tools"].size(), listed["tools"].size() + chat_tool_router().size());
}

// Starts from a copy of a real route and changes its name and schemas. The schemas are new
// objects, so those of read_page stay as they are.
TEST_F(Requests, lists_schemas_as_registered_but_for_the_two_changes) {
  Route bare = *page_tools().find("read_page");
  bare.tool.name = "bare";
  bare.tool.input_schema = std::make_shared<const Json>(Json{{"type", "object"}});
  // Has `required` at the root, in a property and under `$defs`, and also a property that is
  // itself called `required`. That one goes too, since members are removed by name alone: what is
  // left under `properties` is `a`.
  bare.tool.output_schema = std::make_shared<const Json>(Json::parse(
      R"({"type":"object","required":["a"],"properties":{"required":{"type":"string"},"a":{"type":"object","required":["b"]}},"$defs":{"X":{"required":["y"]}}})"));
  Route odd = bare;
  odd.tool.name = "odd";
  // `properties` as true is no object that could take a member, so `fields` is not added and the
  // schema is listed unchanged.
  odd.tool.input_schema = std::make_shared<const Json>(Json{{"type", "object"}, {"properties", true}});
  Router router{bare, odd};
  // `bare` sorts before `odd`, so they are listed[0] and listed[1].
  auto listed = list_tools(router)["tools"];
  Json want_input = Json::object();
  want_input["type"] = "object";
  // Taken from the listing itself: what counts here is that `properties` is made for a schema
  // without one and holds `fields` alone.
  want_input["properties"]["fields"] = listed[0]["inputSchema"]["properties"]["fields"];
  EXPECT_EQ(listed[0]["inputSchema"].dump(), want_input.dump());
  EXPECT_EQ(listed[0]["outputSchema"].dump(), R"({"type":"object","properties":{"a":{"type":"object"}},"$defs":{"X":{}}})");
  EXPECT_EQ(listed[1]["inputSchema"].dump(), R"({"type":"object","properties":true})");
}

// The switch tools register a schema that keeps its title; no published root shows one.
TEST_F(Requests, lists_no_root_title_or_description_whatever_a_tool_registered) {
  Route titled = *page_tools().find("read_page");
  // The registered schema has the title `CommentsArgs`; the listing must drop it from its own
  // copy.
  titled.tool.input_schema = switch_input_schema();
  // The description under `$defs` must survive, as only the root loses its title and description.
  titled.tool.output_schema = std::make_shared<const Json>(
      Json::parse(R"({"title":"Thing","description":"A thing.","type":"object","$defs":{"X":{"description":"An x."}}})"));
  auto listed = list_tools(Router{titled})["tools"][0];
  EXPECT_FALSE(listed["inputSchema"].contains("title"));
  EXPECT_EQ(listed["inputSchema"]["properties"]["enabled"], Json({{"type", "boolean"}}));
  EXPECT_EQ(listed["outputSchema"].dump(), R"({"type":"object","$defs":{"X":{"description":"An x."}}})");
  EXPECT_EQ((*switch_input_schema())["title"], "CommentsArgs") << "the registered schema is left as it is";
}

TEST_F(Requests, answers_the_other_methods_as_a_tools_only_server) {
  EXPECT_EQ(ask("ping").value(), Json::object());
  EXPECT_EQ(ask("ping", nullptr, {"x", std::nullopt}).value(), Json::object());
  // Only the agreed version differs from the call before. -32601 is JSON-RPC's code for an unknown
  // method, and the message is the method's name.
  auto late = ask("ping", nullptr, {"x", "2026-07-28"});
  ASSERT_FALSE(late.ok());
  EXPECT_EQ((std::pair{late.error().code, late.error().message}), (std::pair{-32601, std::string("ping")}));
  for (const char* method : {"logging/setLevel", "prompts/get", "resources/read", "resources/subscribe",
                             "resources/unsubscribe", "subscriptions/listen", "tasks/get", "tasks/cancel", "what/ever"}) {
    auto r = ask(method);
    ASSERT_FALSE(r.ok()) << method;
    EXPECT_EQ((std::pair{r.error().code, r.error().message}), (std::pair{-32601, std::string(method)}));
  }
  // These lists are answered as empty and not refused, though the server offers tools alone.
  EXPECT_EQ(ask("prompts/list").value().dump(), R"({"prompts":[]})");
  EXPECT_EQ(ask("resources/list").value().dump(), R"({"resources":[]})");
  EXPECT_EQ(ask("resources/templates/list").value().dump(), R"({"resourceTemplates":[]})");
  EXPECT_EQ(ask("completion/complete").value().dump(), R"({"completion":{"values":[]}})");
  // The peer agreed on 2025-06-18, yet the answer names 2026-07-28: it does not follow the peer's
  // version.
  auto discover = ask("server/discover").value();
  EXPECT_EQ(discover["protocolVersion"], "2026-07-28");
  EXPECT_EQ(discover["supportedVersions"].size(), 5u);
}

// mcp_get_info repeats the version it is given, while agree_version picks one: 2024-11-05 comes
// back unchanged, and the unknown 2030-01-01 becomes 2026-07-28.
TEST(ServerInfo, names_the_server_and_declares_tools_alone) {
  auto info = mcp_get_info("2.17.0", "2025-06-18");
  EXPECT_EQ(info["protocolVersion"], "2025-06-18");
  EXPECT_EQ(info["capabilities"].dump(), R"({"tools":{}})");
  EXPECT_EQ(info["serverInfo"].dump(), R"({"name":"quorvel","version":"2.17.0"})");
  std::string text = info["instructions"];
  EXPECT_TRUE(text.starts_with("Quorvel monitors LinkedIn leads. The user keeps"));
  EXPECT_TRUE(text.ends_with("ask for only what you need when you need few fields of many items."));
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(agree_version("2024-11-05"), "2024-11-05");
  EXPECT_EQ(agree_version("2030-01-01"), "2026-07-28");
}

}  // namespace
}  // namespace quorvel::mcp

namespace quorvel::mcp {
namespace {

// A change to a page tool's name, description or schema, or to the server's instructions, shows as
// a difference from the golden file. The instructions are added to the listing's tree so that one
// file holds both.
TEST(PageToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(page_tools());
  listed["instructions"] = std::string(instructions());
  testing::expect_golden("desktop/golden/mcp.page_tools.json", listed.dump(2) + "\n");
}

}  // namespace
}  // namespace quorvel::mcp
