/*
 * Runs the link, visit count and plan commands against a fake server and a headless application
 * that notes which links it was told to open. Opening and recording are two steps: the command
 * answers once the page is opened, and the visit is sent by a task of its own. Tests therefore
 * compare opened links right after the call, but wait for visits and log entries with
 * sent_visits() or eventually(). The harness has to be started before the first call.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

constexpr const char* visits_path = "/v1/orgs/o1/visits";

// Sessions differ between tests, so start() is called by the test itself; the one on failing
// recordings skips it and builds its own harnesses.
class VisitsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void start() { AppHarness::start(R"({"token":"t","org":"o1"})"); }

  // The visits sent so far, in the order the server received them, once n of them arrived.
  std::vector<json> sent_visits(std::size_t n) {
    std::vector<json> out;
    // Polls, because a command may answer before its visit reaches the server. On a timeout it
    // notes a failure and still returns what came, so callers that index into the result check its
    // size first.
    EXPECT_TRUE(testing::eventually([&] {
      // Each poll reads the whole request list again; without clearing, visits found by an earlier
      // poll would be counted twice.
      out.clear();
      for (const auto& r : fake().requests())
        if (r.method == "POST" && r.target == visits_path) {
          const json body = json::parse(r.body);
          // A request carries an array of visits, so requests and visits need not match in number.
          for (const auto& v : body["visits"]) out.push_back(v);
        }
      // More than n also ends the wait, so a test that wants an exact number has to compare the
      // size or the content itself.
      return out.size() >= n;
    })) << "only " << out.size() << " of " << n << " visits arrived";
    return out;
  }
};

TEST_F(VisitsTest, open_link_opens_any_web_link_and_records_only_linkedin_pages) {
  start();
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":1})"));
  // The link as the page sends it, the link as the browser gets it, and whether a visit follows.
  struct Case {
    const char* url;
    const char* opened;  // as the browser is handed it
    bool recorded;
  };
  // Scheme and host are lower-cased but the path keeps its case, so `/in/Ada` stays. A port or a
  // two-letter subdomain such as `uk` still counts as LinkedIn; `abcd` does not, nor does a host
  // that merely begins with linkedin.com.
  const std::vector<Case> cases = {
      {"https://www.linkedin.com/in/ada", "https://www.linkedin.com/in/ada", true},
      {"HTTPS://WWW.LinkedIn.COM/in/Ada", "https://www.linkedin.com/in/Ada", true},
      {"https://uk.linkedin.com/in/ada?x=1#top", "https://uk.linkedin.com/in/ada?x=1#top", true},
      {"https://linkedin.com:8443/feed/", "https://linkedin.com:8443/feed/", true},
      // Tabs and line breaks go, white space inside is encoded; Unicode white space around it still
      // leaves a LinkedIn page.
      {" \thttps://www.linkedin.com/in/\nada \u00a0", "https://www.linkedin.com/in/ada%20%C2%A0", true},
      {"  https://www.linkedin.com/in/ada\n", "https://www.linkedin.com/in/ada", true},
      {"https://abcd.linkedin.com/in/ada", "https://abcd.linkedin.com/in/ada", false},
      {"https://linkedin.com.example.org/in/ada", "https://linkedin.com.example.org/in/ada", false},
      {"http://example.org/a\tb", "http://example.org/ab", false},
  };
  std::vector<std::string> expected_opened, expected_recorded;
  for (const auto& c : cases) {
    auto answer = call("open_link", {{"url", c.url}});
    if (!c.opened) {
      EXPECT_EQ(answer.sentence(), std::string("not a web link: ") + c.url);
      continue;
    }
    ASSERT_TRUE(answer.ok) << c.url << ": " << answer.sentence();
    EXPECT_TRUE(answer.value.is_null());
    expected_opened.push_back(c.opened);
    if (c.recorded) expected_recorded.push_back(c.url);
  }
  // Compared in call order without waiting, as the page is opened before the command answers.
  EXPECT_EQ(app().opened(), expected_opened);

  // Six of the nine cases are recorded, so this waits for six visits.
  auto visits = sent_visits(expected_recorded.size());
  std::vector<std::string> recorded;
  for (const auto& v : visits) {
    recorded.push_back(v["url"]);
    EXPECT_EQ(v["origin"], "agent");
  }
  // Each in a task of its own, so in any order; the visit keeps the link exactly as received.
  std::ranges::sort(recorded);
  // Both sides are sorted, since the order of arrival says nothing here.
  std::ranges::sort(expected_recorded);
  EXPECT_EQ(recorded, expected_recorded);
}

TEST_F(VisitsTest, open_link_refuses_what_is_no_web_link_and_opens_nothing) {
  start();
  // Other schemes, a link without a scheme and one without a host are refused. The last one shows
  // that a no-break space in front is not stripped, while the plain spaces and tabs of the test
  // above are.
  for (const char* url : {"mailto:ada@example.org", "file:///etc/passwd", "quorvel://leads", "linkedin.com/in/ada",
                          "https://", "tel:+4930123", "", "\u00a0https://www.linkedin.com/in/ada"}) {
    auto answer = call("open_link", {{"url", url}});
    EXPECT_EQ(answer.sentence(), std::string("not a web link: ") + url);
  }
  EXPECT_TRUE(app().opened().empty());
  // rfind with position 0 tests for a prefix, so the rest of the sentence is left open.
  EXPECT_EQ(call("open_link", {{"url", 5}}).sentence().rfind("invalid args `url` for command `open_link`", 0), 0u);
}

TEST_F(VisitsTest, open_linkedin_takes_only_the_exact_prefix_and_records_each_with_the_window) {
  start();
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":1})"));
  for (const char* url : {"https://linkedin.com/in/ada", "http://www.linkedin.com/in/ada",
                          "HTTPS://www.linkedin.com/in/ada", "https://www.LinkedIn.com/in/ada",
                          " https://www.linkedin.com/in/ada", "https://www.linkedin.com", "https://uk.linkedin.com/"}) {
    EXPECT_EQ(call("open_linkedin", {{"url", url}}).sentence(), std::string("not a LinkedIn link: ") + url);
  }
  EXPECT_TRUE(app().opened().empty());

  for (const char* url : {"https://www.linkedin.com/", "https://www.linkedin.com/company/veskand/posts/"})
    EXPECT_TRUE(call("open_linkedin", {{"url", url}}).ok) << url;
  EXPECT_EQ(app().opened(),
            (std::vector<std::string>{"https://www.linkedin.com/", "https://www.linkedin.com/company/veskand/posts/"}));
  auto visits = sent_visits(2);
  // The origin tells the two commands apart: `window` here, `agent` for `open_link`.
  for (const auto& v : visits) EXPECT_EQ(v["origin"], "window");
}

TEST_F(VisitsTest, a_recorded_visit_is_a_fresh_uuid_with_its_keys_in_order) {
  start();
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":1})"));
  // Taken before the calls, as a lower bound in milliseconds for `visitedAt`.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  ASSERT_TRUE(call("open_linkedin", {{"url", "https://www.linkedin.com/in/ada"}}).ok);
  // The same link again on purpose: two openings are two visits with different ids and are not
  // merged.
  ASSERT_TRUE(call("open_linkedin", {{"url", "https://www.linkedin.com/in/ada"}}).ok);
  auto visits = sent_visits(2);
  ASSERT_EQ(visits.size(), 2u);
  std::vector<std::string> keys;
  // ordered_json keeps the keys as they were sent; plain nlohmann::json would sort them, and this
  // check of the order would mean nothing.
  for (auto it = visits[0].begin(); it != visits[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "url", "source", "origin", "visitedAt"}));
  EXPECT_EQ(visits[0]["source"], "quorvel");
  EXPECT_GE(visits[0]["visitedAt"].get<std::int64_t>(), before);
  for (const auto& v : visits) {
    const std::string id = v["id"];
    // The text form of a version 4 UUID: 36 characters with dashes, the version digit at index 14,
    // the variant digit (8, 9, a or b) at index 19, and letters in lower case.
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_TRUE(std::ranges::none_of(id, [](char ch) { return ch >= 'A' && ch <= 'Z'; })) << id;
  }
  EXPECT_NE(visits[0]["id"], visits[1]["id"]);
  for (const auto& r : fake().requests()) EXPECT_EQ(r.header("authorization"), "Bearer t");
  // The server having the visit does not mean that it has been announced yet, so the two
  // announcements are waited for separately.
  EXPECT_TRUE(testing::eventually([&] { return announced().size() == 2; }));
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["visits"])"));
}

TEST_F(VisitsTest, a_failing_opener_fails_the_command_and_records_nothing) {
  start();
  // Makes the opener fail with this text, which both commands put after their own words.
  app().fail_opener("no default browser");
  for (const char* command : {"open_link", "open_linkedin"}) {
    EXPECT_EQ(call(command, {{"url", "https://www.linkedin.com/in/ada"}}).sentence(),
              "could not open the browser: no default browser");
  }
  // The opener works again from here, and one good call follows. Its visit being the sole one to
  // arrive shows that the two failed calls sent none.
  app().fail_opener("");
  fake().route("POST", visits_path, Reply::json(200, R"({"recorded":1})"));
  ASSERT_TRUE(call("open_link", {{"url", "https://www.linkedin.com/in/bo"}}).ok);
  auto visits = sent_visits(1);
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0]["url"], "https://www.linkedin.com/in/bo");
}

// Recording can fail before a request, for want of a session, or at the server's refusal. In both
// cases the command has already succeeded, so a warning in the log is all that remains.
TEST_F(VisitsTest, a_recording_that_fails_after_the_page_opened_is_only_logged) {
  struct Case {
    const char* session;
    bool refused;  // the server refuses the visit
    const char* message;
  };
  for (const auto& c : {Case{nullptr, false, "You're signed out. Sign in again."},
                        Case{R"({"token":"t","org":"o1"})", true, "visits are closed"}}) {
    SCOPED_TRACE(c.message);
    // A new harness per round keeps the opened links and log entries of the first out of the
    // second.
    testing::AppHarness harness;
    harness.start(c.session ? std::optional<std::string>(c.session) : std::nullopt);
    if (c.refused) harness.fake().route("POST", visits_path, Reply::refusal(403, "visits are closed"));
    // The spaces around it are dropped for the browser but kept in the log's context, which holds
    // the link as received.
    const std::string url = " https://www.linkedin.com/in/ada ";
    auto answer = harness.call("open_link", {{"url", url}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(harness.app().opened(), std::vector<std::string>{"https://www.linkedin.com/in/ada"});
    std::vector<json> logged;
    // The entry is written by the recording task, possibly after the answer, hence the wait.
    ASSERT_TRUE(testing::eventually([&] {
      logged = harness.log_entries("open-record-failed");
      return !logged.empty();
    }));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["level"], "warn");
    EXPECT_EQ(logged[0]["message"], c.message);
    EXPECT_EQ(logged[0]["context"], (json{{"url", url}}));
    EXPECT_TRUE(harness.announced().empty());
  }
}

// A member's visits as the server answers them: no plan, no engagements, and a member the reader
// does not know.
constexpr const char* counted =
    R"({"profiles":{"day":{"quorvel":9,"own":4},"week":{"quorvel":40,"own":20},"month":{"quorvel":90,"own":50}},)"
    R"("limits":{"day":60,"week":300,"month":null},"levels":{"day":"calm","week":"near","month":"calm","worst":"near"},)"
    R"("byKind":[{"source":"own","kind":"search","day":1,"week":2,"month":3}],)"
    R"("days":[{"date":"2026-11-22","quorvel":0,"own":3}],"streak":4})";

// `counted` lacks the plan and the engagements and has a `streak`; the answer fills in null and
// zeros, drops `streak` and puts `plan` first.
TEST_F(VisitsTest, counts_are_passed_on_as_read_and_another_members_id_is_one_path_segment) {
  start();
  fake().route("GET", "/v1/orgs/o1/me/visits", Reply::json(200, counted));
  // The member id `u/2 x` has both its slash and its space escaped, so it stays one segment.
  fake().route("GET", "/v1/orgs/o1/members/u%2F2%20x/visits", Reply::json(200, counted));
  fake().route("GET", "/v1/orgs/o1/members/u3/visits", Reply::refusal(403, "only admins read others' visits"));
  // Swaps the six letters of `search` for `jobs`, a kind that the reader does not know: the whole
  // answer is then refused, not just that row.
  fake().route("GET", "/v1/orgs/o1/members/u4/visits",
               Reply::json(200, std::string(counted).replace(std::string(counted).find("search"), 6, "jobs")));
  const std::string written =
      R"({"plan":null,"profiles":{"day":{"quorvel":9,"own":4},"week":{"quorvel":40,"own":20},)"
      R"("month":{"quorvel":90,"own":50}},"limits":{"day":60,"week":300,"month":null},)"
      R"("levels":{"day":"calm","week":"near","month":"calm","worst":"near"},)"
      R"("byKind":[{"source":"own","kind":"search","day":1,"week":2,"month":3}],)"
      R"("days":[{"date":"2026-11-22","quorvel":0,"own":3}],"engagements":{"day":{"comments":0,"reactions":0},)"
      R"("week":{"comments":0,"reactions":0},"month":{"comments":0,"reactions":0}}})";
  auto own = call("count_visits");
  ASSERT_TRUE(own.ok) << own.sentence();
  EXPECT_EQ(own.value.dump(), written);
  auto other = call("count_member_visits", {{"memberId", "u/2 x"}});
  ASSERT_TRUE(other.ok) << other.sentence();
  EXPECT_EQ(other.value.dump(), written);
  EXPECT_EQ(call("count_member_visits", {{"memberId", "u3"}}).sentence(), "only admins read others' visits");
  EXPECT_EQ(call("count_member_visits", {{"memberId", "u4"}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
  // Reading counts changes nothing, so nothing is announced, whether the read succeeded or failed.
  EXPECT_TRUE(announced().empty());
}

TEST_F(VisitsTest, set_linkedin_plan_sends_the_plan_or_null_then_announces_settings_and_visits) {
  start();
  // The server answers with the full settings, but the command passes none of them on: its own
  // answer is null.
  fake().route("PUT", "/v1/orgs/o1/me/settings",
               Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                                R"("scheduling":true,"advanced":false,"timeZone":"UTC","folders":[],"linkedinPlan":null,)"
                                R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})"));
  struct Case {
    json payload;
    const char* body;
  };
  // Leaving `plan` out does the same as sending null: both put an explicit null in the body.
  for (const auto& c : {Case{{{"plan", nullptr}}, R"({"linkedinPlan":null})"}, Case{json::object(), R"({"linkedinPlan":null})"},
                        Case{{{"plan", "sales-navigator"}}, R"({"linkedinPlan":"sales-navigator"})"}}) {
    auto answer = call("set_linkedin_plan", c.payload);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_TRUE(answer.value.is_null());
    auto requests = fake().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().body, c.body);
    // `settings` comes before `visits`, and the comparison holds the order; announced_since()
    // keeps each round to its own pair.
    EXPECT_EQ(announced_since(), (std::vector<std::string>{R"(["settings"])", R"(["visits"])"}));
  }
  fake().forget_requests();
  // Plans are matched against known words, case included, and refused while the arguments are
  // read.
  for (const char* plan : {"Premium", "gold"}) {
    auto refused = call("set_linkedin_plan", {{"plan", plan}});
    EXPECT_EQ(refused.sentence().rfind("invalid args `plan` for command `set_linkedin_plan`", 0), 0u) << refused.sentence();
  }
  fake().route("PUT", "/v1/orgs/o1/me/settings", Reply::refusal(409, "settings changed meanwhile"));
  EXPECT_EQ(call("set_linkedin_plan", {{"plan", "free"}}).sentence(), "settings changed meanwhile");
  // The one request is the PUT for `free`; the two refused plans never reached the server.
  EXPECT_EQ(fake().requests().size(), 1u);
  // A change that the server refused must not make the page reload settings or visits.
  EXPECT_TRUE(announced_since().empty());
}

}  // namespace
}  // namespace quorvel::commands
