/*
 * Tests the company tools from both ends: what the assistant is answered, and what reaches a fake
 * server. The listing tests read the routers directly and compare descriptions and schemas with
 * golden files. The CompanyTools tests call tools by name through the general router, with replies
 * set per method and path, then check the requests sent, their bodies and the topics announced.
 * Requests and announcements pile up between checks, so the order of the checks within a test
 * matters.
 */
#include "mcp/companies.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"
#include "support/wait.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// The one spelling the server should see. Tests that give the page in other forms expect this
// back: https, the www host, the name in lower case, and no subpage, query or trailing slash.
constexpr const char* canonical = "https://www.linkedin.com/company/veskand";

// A company as the server might send it, with ten keys and the optional ones, such as assigneeId,
// left out. That lets a test see the tools fill in the missing keys. A null looked_up_at stands
// for a company still waiting for its look-up.
Json company(const std::string& id, Json looked_up_at = nullptr) {
  return {{"id", id},       {"linkedinUrl", canonical}, {"industries", Json::array()}, {"specialities", Json::array()},
          {"createdBy", "u1"}, {"leadCount", 0},       {"tagIds", Json::array()},     {"createdAt", 1},
          {"updatedAt", 2}, {"lookedUpAt", std::move(looked_up_at)}};
}

// Any change to a tool's name, description or argument schema shows up here as a difference from
// the golden file, so rewording a description means updating that file too.
TEST(CompanyToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(companies_tool_router());
  testing::expect_golden("desktop/golden/mcp.company_tools.json", listed.dump(2) + "\n");
}

TEST(CompanyToolListing, pins_the_generated_schemas_of_its_records) {
  using namespace companies;
  // ordered_json keeps keys in the order they are inserted, so the order of the assignments below
  // is part of the pinned text: moving one changes the output even when no schema has changed.
  Json all = Json::object();
  all["CompaniesArgs"] = core::json::schema_for<CompaniesArgs>();
  all["CompanyArgs"] = core::json::schema_for<CompanyArgs>();
  all["LeadArgs"] = core::json::schema_for<LeadArgs>();
  all["CompanyList"] = core::json::schema_for<CompanyList>();
  all["FindCompanyArgs"] = core::json::schema_for<FindCompanyArgs>();
  all["FoundCompany"] = core::json::schema_for<FoundCompany>();
  all["CompanyItem"] = core::json::schema_for<CompanyItem>();
  all["AssignCompanyArgs"] = core::json::schema_for<AssignCompanyArgs>();
  all["CompanyLeadsArgs"] = core::json::schema_for<CompanyLeadsArgs>();
  all["LinkArgs"] = core::json::schema_for<LinkArgs>();
  testing::expect_golden("desktop/golden/mcp.company_schemas.json", all.dump(2) + "\n");
}

// Checks in one direction: the company tools must be found in both routers, which may hold other
// tools besides.
TEST(CompanyToolListing, is_served_by_both_routers) {
  const Router companies = companies_tool_router();
  for (const Router* router : {&general_router(), &extension_router()})
    for (const auto& route : companies.routes()) EXPECT_NE(router->find(route.tool.name), nullptr) << route.tool.name;
  // The loop above goes over the tools that are there, so it would not notice one dropped from the
  // catalogue. The count does, and has to be raised when a tool is added.
  EXPECT_EQ(companies.size(), 12u);
}

// The harness is a protected base, so its helpers, such as answer, failure and fake, can be used
// in the test bodies, which are classes derived from this one.
class CompanyTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  CompanyTools() : ToolHarness(&general_router) {}
  // The org given here is where the o1 in the expected paths comes from.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Takes the recorded targets away as it returns them, which is why a loop can compare with a
  // single request on each pass.
  std::vector<std::string> targets() { return fake().take_targets(); }
};

// Follows paging arguments from the tool call to the query string, for both paged tools.
TEST_F(CompanyTools, page_sizes_and_filters_reach_the_server_as_the_query) {
  fake().route("GET", "/v1/orgs/o1/companies", Reply::json(200, R"({"companies":[],"total":0})"));
  fake().route("GET", "/v1/orgs/o1/companies/c1/leads", Reply::json(200, R"({"leads":[],"total":0})"));
  struct Case {
    const char* tool;
    Json arguments;
    const char* target;
  };
  // A limit left out or null becomes 50, 0 is raised to 1, and 500 or 250 is lowered to 100. Null
  // search words and a null assignee leave no trace in the query. The cursor travels as `from`,
  // and values are encoded as UTF-8 bytes: "é" gives %C3%A9, and the slash of "c/9" gives %2F. The
  // parameters keep a fixed order, as whole targets are compared.
  const std::vector<Case> cases{
      {"list_companies", Json::object(), "/v1/orgs/o1/companies?limit=50"},
      {"list_companies", {{"limit", nullptr}, {"cursor", nullptr}}, "/v1/orgs/o1/companies?limit=50"},
      {"list_companies", {{"limit", 0}}, "/v1/orgs/o1/companies?limit=1"},
      {"list_companies", {{"limit", 500}}, "/v1/orgs/o1/companies?limit=100"},
      {"list_companies", {{"filter", {{"search", nullptr}, {"assignee", nullptr}}}}, "/v1/orgs/o1/companies?limit=50"},
      {"list_companies",
       {{"filter", {{"search", "data platform é"}, {"assignee", "me"}}}, {"cursor", "c/9"}, {"limit", 20}},
       "/v1/orgs/o1/companies?search=data%20platform%20%C3%A9&assignee=me&from=c%2F9&limit=20"},
      {"list_company_leads", {{"id", "c1"}}, "/v1/orgs/o1/companies/c1/leads?limit=50"},
      {"list_company_leads", {{"id", "c1"}, {"limit", 0}}, "/v1/orgs/o1/companies/c1/leads?limit=1"},
      {"list_company_leads", {{"id", "c1"}, {"limit", 250}, {"cursor", "l 7"}},
       "/v1/orgs/o1/companies/c1/leads?from=l%207&limit=100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    auto answered = answer(c.tool, c.arguments);
    EXPECT_EQ(answered["next"], nullptr);
    // Comparing with a list of one also proves that the call sent a single request.
    EXPECT_EQ(targets(), std::vector<std::string>{std::string("GET ") + c.target});
  }
}

TEST_F(CompanyTools, arguments_that_do_not_read_are_refused_before_any_request) {
  struct Case {
    const char* tool;
    Json arguments;
  };
  // The refusals come from different rules. Closed records reject unknown keys, such as `owner` or
  // `hard`. `filter` may be left out but not be null. A limit must be a whole number that fits 32
  // unsigned bits, so 4294967296, one past the largest, is refused and not wrapped to 0. The rest
  // lack a required key or give a value of the wrong type, such as a lone string where `leads`
  // takes a list.
  const std::vector<Case> cases{
      {"list_companies", {{"filter", nullptr}}},
      {"list_companies", {{"filter", {{"owner", "me"}}}}},
      {"list_companies", {{"limit", -1}}},
      {"list_companies", {{"limit", 2.5}}},
      {"list_companies", {{"limit", 4294967296}}},
      {"get_company", Json::object()},
      {"list_lead_companies", {{"leadId", nullptr}}},
      {"find_company", {{"page", 7}}},
      {"follow_company", {{"url", canonical}}},
      {"follow_company", {{"page", canonical}, {"name", Json::object()}}},
      {"assign_company", {{"companyId", "c1"}}},
      {"remove_company", {{"id", "c1"}, {"hard", true}}},
      {"link_leads_to_company", {{"companyId", "c1"}, {"leads", "l1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
    auto result = ask(c.tool, c.arguments);
    // An assertion and not an expectation, because the lines below read the error, which a
    // successful result does not have.
    ASSERT_FALSE(result);
    // -32602 is JSON-RPC's code for invalid params: these calls fail as protocol errors, before a
    // tool runs.
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(CompanyTools, find_company_asks_for_the_canonical_page_whatever_its_form) {
  fake().route("GET", "/v1/orgs/o1/companies/find", Reply::json(200, Json{{"company", company("c1")}}.dump()));
  // Three ways to write the same page: no scheme and a subpage, upper case with a query, and
  // surrounding white space with a longer path. They must lead to the same request, in which even
  // the dots are encoded, as %2E.
  for (const char* page : {"linkedin.com/company/veskand/people/", "HTTPS://WWW.LINKEDIN.COM/company/VESKAND?trk=x",
                           "  https://www.linkedin.com/company/veskand/posts/?feedView=all \n"}) {
    SCOPED_TRACE(page);
    auto found = answer("find_company", {{"page", page}});
    EXPECT_EQ(found["company"]["id"], "c1");
    EXPECT_EQ(targets(), std::vector<std::string>{
                             "GET /v1/orgs/o1/companies/find?profile=https%3A%2F%2Fwww%2Elinkedin%2Ecom%2Fcompany%2Fveskand"});
  }
  // A server that finds no company may send null or leave the key out; the tool answers both with
  // an explicit null.
  for (const char* none : {R"({"company":null})", "{}"}) {
    fake().route("GET", "/v1/orgs/o1/companies/find", Reply::json(200, none));
    EXPECT_EQ(answer("find_company", {{"page", canonical}}).dump(), R"({"company":null})");
  }
  // Drops the requests of the successful finds above, so the check for no requests below speaks of
  // the refused pages alone.
  fake().forget_requests();
  // A person's profile, another host and an empty page. follow_company must refuse them in the
  // same words as find_company.
  for (const char* page : {"https://www.linkedin.com/in/ada", "https://example.com/company/veskand", ""}) {
    EXPECT_EQ(failure("find_company", {{"page", page}}), std::string("not a LinkedIn company page: ") + page);
    EXPECT_EQ(failure("follow_company", {{"page", page}}), std::string("not a LinkedIn company page: ") + page);
  }
  EXPECT_TRUE(fake().requests().empty());
  // Nothing has been taken from the announcements earlier in this test, so this also covers the
  // finds that succeeded: reading announces no topic.
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(CompanyTools, answers_the_companies_records_with_every_key) {
  fake().route("GET", "/v1/orgs/o1/companies/c1", Reply::json(200, company("c1").dump()));
  fake().route("GET", "/v1/orgs/o1/companies/c1/raw", Reply::json(200, "null"));
  fake().route("GET", "/v1/orgs/o1/leads/l1/companies", Reply::json(200, R"({"companies":[]})"));
  auto one = answer("get_company", {{"id", "c1"}});
  // The server sent ten keys and the tool answers 24: optional fields without a value are written
  // as null, so the assistant sees the same keys for any company.
  EXPECT_EQ(one.size(), 24u);
  EXPECT_EQ(one["assigneeId"], nullptr);
  EXPECT_EQ(one["tagIds"], Json::array());
  EXPECT_EQ(answer("get_company_item", {{"id", "c1"}}).dump(), R"({"item":null})");
  EXPECT_EQ(answer("list_lead_companies", {{"leadId", "l1"}}).dump(), R"({"companies":[]})");

  // The server's own sentence is not passed on: the tools answer a 404 with "no such company".
  fake().route("GET", "/v1/orgs/o1/companies/c9", Reply::refusal(404, "Company not found"));
  fake().route("GET", "/v1/orgs/o1/companies/c9/raw", Reply::refusal(404, "Company not found"));
  for (const char* tool : {"get_company", "get_company_item", "look_up_company"})
    EXPECT_EQ(failure(tool, {{"id", "c9"}}), "no such company") << tool;
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(CompanyTools, writes_announce_their_topics_and_a_removal_that_found_nothing_none) {
  // The id "c/1" must be encoded as one path segment, c%2F1, or its slash would lead to another
  // route.
  fake().route("PUT", "/v1/orgs/o1/companies/c%2F1/assignee", Reply::json(200, company("c/1").dump()));
  // The two replies are used in turn: the first removal succeeds and the second meets a 404, which
  // is answered as `removed` false and not as a failure.
  fake().route("DELETE", "/v1/orgs/o1/companies/c1", {Reply::no_content(), Reply::refusal(404, "gone")});
  fake().route("POST", "/v1/orgs/o1/companies/c1/leads", Reply::json(200, R"({"linked":2})"));
  fake().route("POST", "/v1/orgs/o1/companies/c1/leads/remove", Reply::json(200, R"({"unlinked":0})"));

  // Leaving `assigneeId` out means the same as null: the body still carries the key, and the
  // company ends up with no one.
  EXPECT_EQ(answer("assign_company", {{"id", "c/1"}})["assigneeId"], nullptr);
  EXPECT_EQ(fake().requests().back().body, R"({"assigneeId":null})");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["companies"])"});

  EXPECT_EQ(answer("remove_company", {{"id", "c1"}}).dump(), R"({"removed":true})");
  // A removal touches the leads as well, since its links go with it, so both topics are announced,
  // leads first. The second removal changes nothing and announces nothing.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["leads"])", R"(["companies"])"}));
  EXPECT_EQ(answer("remove_company", {{"id", "c1"}}).dump(), R"({"removed":false})");
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("link_leads_to_company", {{"companyId", "c1"}, {"leads", {"l1", "linkedin.com/in/ada"}}}).dump(),
            R"({"linked":2})");
  EXPECT_EQ(fake().requests().back().body, R"({"leads":["l1","linkedin.com/in/ada"]})");
  EXPECT_EQ(answer("unlink_leads_from_company", {{"companyId", "c1"}, {"leads", Json::array()}}).dump(),
            R"({"unlinked":0})");
  // Two calls, two topics each: unlinking announces even though the server reported 0 unlinked.
  EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["leads"])", R"(["companies"])", R"(["leads"])",
                                                   R"(["companies"])"}));

  fake().forget_requests();
  // 501 is one past the most a call may link. The whole call is refused before a request, so no
  // part of the list is sent.
  EXPECT_EQ(failure("link_leads_to_company", {{"companyId", "c1"}, {"leads", std::vector<std::string>(501, "l")}}),
            "at most 500 leads at a time: send the rest after");
  EXPECT_TRUE(fake().requests().empty());
}

// Answering at once shows in the single request: the tool does not go on to ask whether the
// look-up is done.
TEST_F(CompanyTools, follow_company_sends_the_canonical_page_and_answers_at_once) {
  fake().route("POST", "/v1/orgs/o1/companies",
               Reply::json(200, Json{{"company", company("c1", 5)}, {"added", false}}.dump()));
  auto followed = answer("follow_company", {{"page", "linkedin.com/company/Veskand/about"}, {"name", ""}});
  EXPECT_EQ(followed["added"], false);
  EXPECT_EQ(followed["company"]["id"], "c1");
  auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 1u);
  // An empty name is sent as it was given, while a logo left out is sent as null, so the two stay
  // distinct for the server.
  EXPECT_EQ(sent[0].body, R"({"page":"https://www.linkedin.com/company/veskand","name":"","logoUrl":null})");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["companies"])"});
}

}  // namespace
}  // namespace quorvel::mcp
