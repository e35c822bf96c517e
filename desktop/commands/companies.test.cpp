/*
 * Runs the company commands through the app harness against a fake API and checks three things for
 * each: the answer, the request's exact path or body, and the topics announced. Small builders
 * write the server's short form of a company and the full form the commands answer with, and the
 * two are compared as text, so key order matters. A list of replies on one route is used up call
 * by call, which lets a test walk through success and refusal in turn. Tests sign in themselves,
 * because one of them needs no session.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// The one form in which a company's page is sent to the server, whatever form the page of the app
// passed in.
constexpr const char* veskand = "https://www.linkedin.com/company/veskand";

// A company as the server answers it: its required keys, the optional ones given.
std::string company_json(const std::string& id, const std::string& more = "") {
  // "more" is pasted in just before the closing brace, so it must begin with a comma, as in
  // ,"lookedUpAt":5. Without that key the company counts as never looked up, which matters when it
  // is followed.
  return R"({"id":")" + id + R"(","linkedinUrl":"https://www.linkedin.com/company/veskand","industries":[],)" +
         R"("specialities":[],"createdBy":"u1","leadCount":2,"tagIds":["t1"],"createdAt":1,"updatedAt":2)" + more + "}";
}

// The same company as the commands write it: all 24 keys.
std::string written(const std::string& id, const std::string& assignee = "null", const std::string& looked = "5") {
  // "assignee" and "looked" are pasted in as raw JSON, so a member's id needs its own quotes, as
  // in "u2" with them, and null is the bare word. The default of 5 fits replies that carry
  // "lookedUpAt":5; for the others, pass "null".
  return R"({"id":")" + id + R"(","linkedinUrl":"https://www.linkedin.com/company/veskand","linkedinId":null,)" +
         R"("name":null,"tagline":null,"description":null,"website":null,"logoUrl":null,"industries":[],)" +
         R"("specialities":[],"employeeCount":null,"employeeRange":null,"followerCount":null,"foundedYear":null,)" +
         R"("headquarters":null,"companyType":null,"phone":null,"assigneeId":)" + assignee +
         R"(,"createdBy":"u1","lookedUpAt":)" + looked + R"(,"leadCount":2,"tagIds":["t1"],"createdAt":1,"updatedAt":2})";
}

// Has each key in the order the commands write it, so the same text serves both as the server's
// reply and as the expected answer.
std::string lead_json(const std::string& id) {
  return R"({"id":")" + id + R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/)" + id +
         R"(","name":null,"pictureUrl":null,"headline":null,"location":null,"createdAt":1,"removedAt":null,)" +
         R"("archivedAt":null,"tagIds":[],"companyTagIds":[],"stage":null})";
}

// Makes n distinct ids, l0 up to l(n-1); with 0 the list is empty.
std::vector<std::string> ids(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("l" + std::to_string(i));
  return out;
}

class CompaniesTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Hides the harness's start, which takes a session. A test that needs another session must call
  // AppHarness::start by its full name.
  void start() { AppHarness::start(R"({"token":"t1","org":"o1"})"); }
};

// Topics are compared in order, so changes that touch both lists must announce leads first.
const std::vector<std::string> leads_then_companies{R"(["leads"])", R"(["companies"])"};

TEST_F(CompaniesTest, list_a_page_with_the_filter_and_cursor_in_their_order) {
  start();
  // The reply has no "next" key, and the answer must still write it, as null.
  const std::string page = R"({"companies":[)" + company_json("c1", R"(,"lookedUpAt":5)") + R"(],"total":7})";
  fake().route("GET", "/v1/orgs/o1/companies", Reply::json(200, page));
  struct Case {
    json args;
    const char* target;
  };
  // The limit goes out even when nothing else does, and null filter values and a null cursor are
  // left out. The search text is encoded as UTF-8 without trimming: " data platé " becomes
  // "%20data%20plat%C3%A9%20". The limit stands last, after the filter and the cursor.
  for (const auto& c : std::vector<Case>{
           {{{"filter", json::object()}}, "/v1/orgs/o1/companies?limit=50"},
           {{{"filter", {{"search", nullptr}, {"assignee", nullptr}}}, {"from", nullptr}},
            "/v1/orgs/o1/companies?limit=50"},
           {{{"filter", {{"assignee", "me"}}}, {"from", "c/9"}}, "/v1/orgs/o1/companies?assignee=me&from=c%2F9&limit=50"},
           {{{"filter", {{"search", " data platé "}, {"assignee", "none"}}}},
            "/v1/orgs/o1/companies?search=%20data%20plat%C3%A9%20&assignee=none&limit=50"},
       }) {
    fake().forget_requests();
    auto listed = call("companies", c.args);
    ASSERT_TRUE(listed.ok) << listed.sentence();
    EXPECT_EQ(listed.value.dump(), R"({"companies":[)" + written("c1") + R"(],"total":7,"next":null})");
    ASSERT_EQ(fake().requests().size(), 1u);
    EXPECT_EQ(fake().requests()[0].target, c.target) << c.args.dump();
  }
  // A filter key that is not known is refused rather than ignored, so a misspelt filter cannot
  // quietly list everything.
  EXPECT_TRUE(call("companies", {{"filter", {{"owner", "me"}}}}).sentence().starts_with("invalid args `filter`"));
  EXPECT_TRUE(announced().empty());
}

TEST_F(CompaniesTest, read_one_company_or_say_there_is_none) {
  start();
  fake().route("GET", "/v1/orgs/o1/companies/c%201", Reply::json(200, company_json("c 1", R"(,"lookedUpAt":5)")));
  // Unlike a chat, an unknown company is a failure with the app's own sentence, not a null answer
  // and not the server's words.
  fake().route("GET", "/v1/orgs/o1/companies/gone", Reply::refusal(404, "Company not found."));
  fake().route("GET", "/v1/orgs/o1/companies/bad", Reply::json(200, R"({"id":"bad"})"));
  EXPECT_EQ(call("company", {{"id", "c 1"}}).value.dump(), written("c 1"));
  EXPECT_EQ(call("company", {{"id", "gone"}}).sentence(), "no such company");
  EXPECT_EQ(call("company", {{"id", "bad"}}).sentence(), "the server answered 200 OK in an unexpected shape");
}

TEST_F(CompaniesTest, follow_sends_the_canonical_page_and_announces_companies) {
  start();
  fake().route("POST", "/v1/orgs/o1/companies",
               Reply::json(200, R"({"company":)" + company_json("c1", R"(,"lookedUpAt":5)") + R"(,"added":false})"));
  // These differ in scheme, host prefix, capitals, query, trailing path and surrounding spaces,
  // yet each must reach the server as the same address.
  for (const char* page : {"linkedin.com/company/veskand/people/", "  https://www.linkedin.com/company/veskand/posts ",
                           "http://linkedin.com/company/Veskand?trk=x", "www.linkedin.com/company/veskand"}) {
    fake().forget_requests();
    auto followed = call("follow_company", {{"company", {{"page", page}}}});
    ASSERT_TRUE(followed.ok) << page << ": " << followed.sentence();
    EXPECT_EQ(followed.value.dump(), R"({"company":)" + written("c1") + R"(,"added":false})");
    ASSERT_EQ(fake().requests().size(), 1u) << page;  // looked up already: no look-up starts
    EXPECT_EQ(fake().requests()[0].body, std::string(R"({"page":")") + veskand + R"(","name":null,"logoUrl":null})");
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["companies"])"}) << page;
  }
  fake().forget_requests();
  // An empty name is sent as an empty string, while a key not given is sent as null, as in the
  // loop above.
  ASSERT_TRUE(call("follow_company", {{"company", {{"page", veskand}, {"name", ""}, {"logoUrl", "https://l/o.png"}}}}).ok);
  EXPECT_EQ(fake().requests()[0].body,
            std::string(R"({"page":")") + veskand + R"(","name":"","logoUrl":"https://l/o.png"})");
}

// The company comes back without "lookedUpAt", so following it also starts a look-up. That look-up
// fails here for want of a token, but the follow has already succeeded, so the failure shows up
// only in the log.
TEST_F(CompaniesTest, follow_of_a_company_never_looked_up_answers_at_once_and_logs_a_failed_look_up) {
  start();
  fake().route("POST", "/v1/orgs/o1/companies",
               Reply::json(200, R"({"company":)" + company_json("c1") + R"(,"added":true})"));
  fake().route("GET", "/v1/orgs/o1/companies/c1", Reply::json(200, company_json("c1")));
  fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::refusal(404, "No token."));
  auto followed = call("follow_company", {{"company", {{"page", veskand}, {"name", "Veskand"}}}});
  ASSERT_TRUE(followed.ok) << followed.sentence();
  EXPECT_EQ(followed.value.dump(), R"({"company":)" + written("c1", "null", "null") + R"(,"added":true})");
  // The look-up ends in its own time after the answer, so the test waits for the entry to appear
  // instead of reading the log once.
  ASSERT_TRUE(testing::eventually([&] { return !log_entries("company-look-up-failed").empty(); }));
  auto entries = log_entries("company-look-up-failed");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["level"], "warn");
  EXPECT_EQ(entries[0]["message"], "add your Apify API token in Settings first");
  EXPECT_EQ(entries[0]["context"], json({{"company", "c1"}}));
  // Only the follow is announced; the failed look-up changed nothing that the page should read
  // again.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["companies"])"});
}

TEST_F(CompaniesTest, follow_refuses_what_is_no_company_page_before_any_request) {
  start();
  // A person's profile, another site, an empty string and a blank one. The sentence repeats the
  // input as given, so even the single space comes back untrimmed.
  for (const char* page : {"https://www.linkedin.com/in/ada", "https://example.com/company/veskand", "", " "}) {
    auto refused = call("follow_company", {{"company", {{"page", page}}}});
    EXPECT_EQ(refused.sentence(), std::string("not a LinkedIn company page: ") + page);
  }
  EXPECT_TRUE(call("follow_company", {{"company", {{"page", veskand}, {"url", veskand}}}})
                  .sentence()
                  .starts_with("invalid args `company` for command `follow_company`"));
  fake().route("POST", "/v1/orgs/o1/companies", Reply::refusal(500, "Down."));
  EXPECT_EQ(call("follow_company", {{"company", {{"page", veskand}}}}).sentence(), "Down.");
  // The one request is the follow the server refused with 500; the pages refused earlier never
  // reached it.
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_TRUE(announced().empty());
}

TEST_F(CompaniesTest, lead_companies_answer_the_list_in_the_server_order) {
  start();
  // Three replies for three calls: two companies with c2 first, none, then an unknown lead. The
  // first must not be sorted by id, and for a lead the server's own sentence is passed on.
  fake().route("GET", "/v1/orgs/o1/leads/l%2F1/companies",
               {Reply::json(200, R"({"companies":[)" + company_json("c2") + "," + company_json("c1") + "]}"),
                Reply::json(200, R"({"companies":[]})"), Reply::refusal(404, "Lead not found.")});
  auto listed = call("lead_companies", {{"id", "l/1"}});
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value.dump(), "[" + written("c2", "null", "null") + "," + written("c1", "null", "null") + "]");
  EXPECT_EQ(call("lead_companies", {{"id", "l/1"}}).value.dump(), "[]");
  EXPECT_EQ(call("lead_companies", {{"id", "l/1"}}).sentence(), "Lead not found.");
}

TEST_F(CompaniesTest, company_item_passes_the_stored_item_on_whole) {
  start();
  // The keys are deliberately out of alphabetical order, and one value is a nested null: the item
  // must come back exactly as stored, with nothing sorted, dropped or added.
  const std::string item = R"({"zeta":1,"alpha":{"b":[1,null],"a":"x"},"id":"987"})";
  fake().route("GET", "/v1/orgs/o1/companies/c1/raw",
               {Reply::json(200, "null"), Reply::json(200, item), Reply::refusal(404, "Company not found.")});
  // A stored null is a successful answer, which keeps a company without an item apart from an
  // unknown one, where the call fails.
  auto never = call("company_item", {{"id", "c1"}});
  ASSERT_TRUE(never.ok) << never.sentence();
  EXPECT_TRUE(never.value.is_null());
  EXPECT_EQ(call("company_item", {{"id", "c1"}}).value.dump(), item);
  EXPECT_EQ(call("company_item", {{"id", "c1"}}).sentence(), "no such company");
  EXPECT_TRUE(announced().empty());
}

TEST_F(CompaniesTest, remove_answers_whether_it_was_followed_and_announces_only_a_removal) {
  start();
  struct Case {
    Reply reply;
    const char* answer;  // or the failure's sentence
    bool ok;
    std::vector<std::string> topics;
  };
  // Both 204 and 200 count as a removal, whatever the body. A 404 means the company was not
  // followed, so the answer is false, still a success, and nothing is announced. Other refusals
  // fail with the server's sentence.
  for (const auto& c : std::vector<Case>{{Reply::no_content(), "true", true, leads_then_companies},
                                         {Reply::json(200, "{}"), "true", true, leads_then_companies},
                                         {Reply::refusal(404, "Company not found."), "false", true, {}},
                                         {Reply::refusal(500, "Down."), "Down.", false, {}}}) {
    fake().route("DELETE", "/v1/orgs/o1/companies/c%2F1", c.reply);
    auto removed = call("remove_company", {{"id", "c/1"}});
    ASSERT_EQ(removed.ok, c.ok) << removed.sentence();
    EXPECT_EQ(c.ok ? removed.value.dump() : removed.sentence(), c.answer);
    // announced_since gives the topics new since it was last asked, so each case sees only its own
    // and needs no fresh start.
    EXPECT_EQ(announced_since(), c.topics) << c.answer;
  }
  EXPECT_EQ(fake().requests()[0].body, "");
}

TEST_F(CompaniesTest, assign_sends_the_member_or_null_and_announces_companies_alone) {
  start();
  // One reply for each of the four calls below: assigned to u2, cleared twice, then refused.
  fake().route("PUT", "/v1/orgs/o1/companies/c1/assignee",
               {Reply::json(200, company_json("c1", R"(,"assigneeId":"u2","lookedUpAt":5)")),
                Reply::json(200, company_json("c1", R"(,"lookedUpAt":5)")),
                Reply::json(200, company_json("c1", R"(,"lookedUpAt":5)")),
                Reply::refusal(404, "Company not found.")});
  EXPECT_EQ(call("assign_company", {{"id", "c1"}, {"assigneeId", "u2"}}).value.dump(), written("c1", R"("u2")"));
  // Leaving "assigneeId" out means the same as null: both clear the assignee, and both send the
  // key with null.
  EXPECT_EQ(call("assign_company", {{"id", "c1"}}).value.dump(), written("c1"));
  EXPECT_EQ(call("assign_company", {{"id", "c1"}, {"assigneeId", nullptr}}).value.dump(), written("c1"));
  // Three successful calls, three topics. This also moves the mark forward, so the check after the
  // refused fourth call starts from nothing.
  EXPECT_EQ(announced_since(), (std::vector<std::string>(3, R"(["companies"])")));
  EXPECT_EQ(call("assign_company", {{"id", "c1"}}).sentence(), "no such company");
  EXPECT_TRUE(announced_since().empty());
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].body, R"({"assigneeId":"u2"})");
  EXPECT_EQ(requests[1].body, R"({"assigneeId":null})");
  EXPECT_EQ(requests[2].body, R"({"assigneeId":null})");
}

TEST_F(CompaniesTest, link_and_unlink_send_up_to_500_leads_in_one_call) {
  start();
  // The answer is the bare count under "linked"; the extra "more" key is not passed on.
  fake().route("POST", "/v1/orgs/o1/companies/c1/leads", Reply::json(200, R"({"linked":0,"more":1})"));
  fake().route("POST", "/v1/orgs/o1/companies/c1/leads/remove", Reply::json(200, R"({"unlinked":3})"));
  struct Case {
    const char* command;
    const char* path;
    const char* count;
  };
  for (const auto& c : {Case{"link_leads", "/v1/orgs/o1/companies/c1/leads", "0"},
                        Case{"unlink_leads", "/v1/orgs/o1/companies/c1/leads/remove", "3"}}) {
    fake().forget_requests();
    // 500 is the largest number allowed and 0 is allowed too: an empty list is still sent. Topics
    // are announced even when the server's count is 0.
    for (std::size_t n : {std::size_t{500}, std::size_t{0}}) {
      auto answer = call(c.command, {{"id", "c1"}, {"leads", ids(n)}});
      ASSERT_TRUE(answer.ok) << answer.sentence();
      EXPECT_EQ(answer.value.dump(), c.count);
      EXPECT_EQ(announced_since(), leads_then_companies) << c.command << " " << n;
    }
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 2u) << c.command;
    EXPECT_EQ(requests[0].target, c.path);
    EXPECT_EQ(requests[0].body, json({{"leads", ids(500)}}).dump());
    EXPECT_EQ(requests[1].body, R"({"leads":[]})");

    fake().forget_requests();
    // One lead over the bound is refused in the app: the list is neither cut to 500 nor split into
    // several requests, so the caller has to send the rest itself.
    EXPECT_EQ(call(c.command, {{"id", "c1"}, {"leads", ids(501)}}).sentence(),
              "at most 500 leads at a time: send the rest after");
    EXPECT_TRUE(fake().requests().empty());
    EXPECT_TRUE(announced_since().empty());
  }
  // Entries go as given: duplicates, and profiles in any form.
  fake().forget_requests();
  ASSERT_TRUE(call("link_leads", {{"id", "c1"}, {"leads", {"l1", "linkedin.com/in/Ada/", "l1"}}}).ok);
  EXPECT_EQ(fake().requests()[0].body, R"({"leads":["l1","linkedin.com/in/Ada/","l1"]})");
}

// With 501 leads the sentence is about the bound, although nobody is signed in. With 500 the bound
// is met, and only then does the absent session decide the answer. Checking the session first
// would change the first sentence.
TEST_F(CompaniesTest, the_bound_on_leads_holds_before_the_session_is_looked_for) {
  AppHarness::start(std::nullopt);
  EXPECT_EQ(call("link_leads", {{"id", "c1"}, {"leads", ids(501)}}).sentence(),
            "at most 500 leads at a time: send the rest after");
  EXPECT_EQ(call("unlink_leads", {{"id", "c1"}, {"leads", ids(500)}}).sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(CompaniesTest, company_leads_reads_a_page_from_a_cursor) {
  start();
  // The second reply has no "next" and is answered with null, while the third has no "total" and
  // is refused as an unexpected shape: the cursor is optional, the total is not.
  fake().route("GET", "/v1/orgs/o1/companies/c1/leads",
               {Reply::json(200, R"({"leads":[)" + lead_json("a") + R"(],"total":4,"next":"b"})"),
                Reply::json(200, R"({"leads":[)" + lead_json("b") + R"(],"total":4})"),
                Reply::json(200, R"({"leads":[],"next":null})")});
  auto first = call("company_leads", {{"id", "c1"}});
  ASSERT_TRUE(first.ok) << first.sentence();
  EXPECT_EQ(first.value.dump(), R"({"leads":[)" + lead_json("a") + R"(],"total":4,"next":"b"})");
  EXPECT_EQ(call("company_leads", {{"id", "c1"}, {"from", "b c"}}).value.dump(),
            R"({"leads":[)" + lead_json("b") + R"(],"total":4,"next":null})");
  EXPECT_EQ(call("company_leads", {{"id", "c1"}, {"from", nullptr}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 3u);
  // An absent cursor and a null one give the same address; a given one is encoded and stands
  // before the limit, so "b c" becomes "from=b%20c&limit=50".
  EXPECT_EQ(requests[0].target, "/v1/orgs/o1/companies/c1/leads?limit=50");
  EXPECT_EQ(requests[1].target, "/v1/orgs/o1/companies/c1/leads?from=b%20c&limit=50");
  EXPECT_EQ(requests[2].target, "/v1/orgs/o1/companies/c1/leads?limit=50");
  EXPECT_TRUE(announced().empty());
}

// Linking, unlinking and listing replace the server's 404 sentence with the same words the
// "company" command uses, and a refused link or unlink announces nothing.
TEST_F(CompaniesTest, an_unknown_company_is_no_such_company_for_its_leads) {
  start();
  fake().route("POST", "/v1/orgs/o1/companies/x/leads", Reply::refusal(404, "Company not found."));
  fake().route("POST", "/v1/orgs/o1/companies/x/leads/remove", Reply::refusal(404, "Company not found."));
  fake().route("GET", "/v1/orgs/o1/companies/x/leads", Reply::refusal(404, "Company not found."));
  EXPECT_EQ(call("link_leads", {{"id", "x"}, {"leads", {"l1"}}}).sentence(), "no such company");
  EXPECT_EQ(call("unlink_leads", {{"id", "x"}, {"leads", {"l1"}}}).sentence(), "no such company");
  EXPECT_EQ(call("company_leads", {{"id", "x"}}).sentence(), "no such company");
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
