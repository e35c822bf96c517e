/*
 * Runs the two settings writers against a fake API server and looks at three things: the request
 * sent, the outcome, and the topics announced. The fixture starts the application with a session,
 * and its write helper runs a writer to its end and turns the result into one string. One test
 * walks a table of good and malformed answers, then a refusal; the other shows that a missing
 * session or organisation stops the call before any request.
 */
#include "state/settings.hpp"

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

constexpr const char* org_answer =
    R"({"runBudgetCents":250,"postsPerLead":2,"collectComments":false,"importance":{"high":null,"medium":null,"low":null},)"
    R"("mockZezarir":false,"secrets":{}})";
constexpr const char* member_answer =
    R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,"scheduling":true,)"
    R"("advanced":false,"timeZone":"UTC","folders":[],"linkedinPlan":"free",)"
    R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})";

// Both writers share one signature, so a plain function pointer lets a table row name the one it
// tests.
class SettingsWriters : public ::testing::Test, protected testing::AppHarness {
 protected:
  using Writer = Task<void> (*)(Shared&, json);

  std::string write(Writer writer, json change) {
    auto done = testing::run_task(app().executor(), writer(*state(), std::move(change)));
    return done ? "ok" : done.error().message;
  }
};

TEST_F(SettingsWriters, send_the_change_and_announce_settings_once_it_reads) {
  start(R"({"token":"t1","org":"o 1"})");
  struct Row {
    Writer writer;
    const char* path;
    const char* answer;
    const char* outcome;
  };
  const std::string unexpected = "the server answered 200 OK in an unexpected shape";
  std::string org_with_fourth = org_answer;
  // The replaced text "low":null is 10 characters long. The added key makes the answer one level
  // richer than the record, and the whole answer must then be refused.
  org_with_fourth.replace(org_with_fourth.find(R"("low":null)"), 10, R"("low":null,"urgent":"x")");
  std::string pace_with_sixth = member_answer;
  // Here the extra key sits inside the nested pace object, 11 characters being replaced, to show
  // that the strict reading reaches below the top level.
  pace_with_sixth.replace(pace_with_sixth.find(R"("strikes":0)"), 11, R"("strikes":0,"paused":true)");
  // The last row repeats a good one after two failures, to show that a malformed answer does not
  // hinder the next write. The space in the org "o 1" must appear as %20 in the paths.
  for (const auto& [writer, path, answer, outcome] : {
           Row{&update_org_settings, "/v1/orgs/o%201/settings", org_answer, "ok"},
           Row{&update_member_settings, "/v1/orgs/o%201/me/settings", member_answer, "ok"},
           Row{&update_org_settings, "/v1/orgs/o%201/settings", org_with_fourth.c_str(), unexpected.c_str()},
           Row{&update_member_settings, "/v1/orgs/o%201/me/settings", pace_with_sixth.c_str(), unexpected.c_str()},
           Row{&update_member_settings, "/v1/orgs/o%201/me/settings", member_answer, "ok"},
       }) {
    // Requests are cleared for each row, while announcements pile up, so those are compared as a
    // difference from the count before.
    fake().forget_requests();
    const auto before = announced().size();
    fake().route("PUT", path, Reply::json(200, answer));
    EXPECT_EQ(write(writer, json{{"advanced", true}}), outcome) << path;
    auto sent = fake().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].target, path);
    EXPECT_EQ(sent[0].body, R"({"advanced":true})");
    EXPECT_EQ(announced().size() - before, std::string_view(outcome) == "ok" ? 1u : 0u) << path;
  }
  for (const auto& text : announced()) EXPECT_EQ(text, R"(["settings"])");

  fake().route("PUT", "/v1/orgs/o%201/settings", Reply::refusal(403, "Only an admin can change that."));
  EXPECT_EQ(write(&update_org_settings, json{{"postsPerLead", 3}}), "Only an admin can change that.");
  // Three rows succeeded and announced once each; the refused write must leave that count at 3.
  EXPECT_EQ(announced().size(), 3u);
}

TEST_F(SettingsWriters, send_nothing_without_a_session_or_an_org) {
  // The empty string stands for no session at all, the other for a signed-in session that has no
  // organisation. Each round builds its own harness, so nothing carries over.
  for (const char* session : {"", R"({"token":"t1"})"}) {
    testing::AppHarness harness;
    harness.start(*session ? std::optional<std::string>(session) : std::nullopt);
    auto done = testing::run_task(harness.app().executor(), update_member_settings(*harness.state(), {{"model", "x"}}));
    EXPECT_EQ(done.error().message,
              *session ? "Choose the org you work in first." : "You're signed out. Sign in again.");
    EXPECT_TRUE(harness.fake().requests().empty());
    EXPECT_TRUE(harness.announced().empty());
  }
}

}  // namespace
}  // namespace quorvel::state
