// The real executable, started hidden with a saved session and the fake Claude Code first on its
// PATH, leases one proposal from the fake API server, writes it and posts the answer with its
// transcript.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/strategy/brief.hpp"
#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"
#include "support/process.hpp"
#include "support/skill_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "writer/engagement.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Runs the program against one fake lease and a scripted Claude run, then checks what reached each
// side. The answer is built first, in the shape the writer accepts; the fake program prints it as
// its structured output, and the executable must post it back with the lease it was given. The
// routes keep the strategy, notes and past empty, so that the checks the writer asks for match the
// ones answered here. The session's token must show up in the posted request and nowhere in what
// the fake program was started with.
json answer_for_an_empty_brief() {
  namespace brief = core::strategy::brief;
  json verdicts = json::object();
  // The keys are taken from the writer's own checks instead of being written out, so a check added
  // or renamed there is answered here too. Each of the three choices below carries this same set
  // of verdicts.
  for (const auto& check : writer::engagement::self_checks(brief::build({}, {}, brief::Task::comment), {}))
    verdicts[check.key] = {{"isSatisfied", true}, {"rationale", "It does."}};
  json choices = json::array();
  for (const char* text : {"What changed with the hundredth hire?", "Congratulations to the team.", "A fine milestone."})
    choices.push_back({{"approach", "asks"}, {"text", text}, {"reason", "Starts a talk."}, {"selfCheck", verdicts}});
  return {{"summary", "منشور عن التوظيف"}, {"leadRecap", "Hiring."},       {"language", "english"},
          {"choices", choices},         {"pickRationale", "A question."}, {"pick", 1},
          {"suggestion", {{"reaction", "like"}, {"action", "comment"}, {"reason", "A milestone."}}}};
}

TEST(ProposalWriterApp, writes_one_leased_proposal_and_posts_its_answer_with_the_transcript) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  const std::string org = "/v1/orgs/o1";
  const json proposal{{"id", "p1"},  {"activityId", "a1"}, {"kind", "comment"}, {"status", "writing"},
                      {"choices", json::array()}, {"suggestion", nullptr}, {"error", nullptr},
                      {"createdAt", 1}, {"updatedAt", 1}};
  const json activity{{"id", "a1"},       {"leadId", "l1"},   {"leadUrl", "https://www.linkedin.com/in/ada"},
                      {"kind", "post"},   {"url", "https://www.linkedin.com/feed/update/a1"},
                      {"text", "We hired our 100th engineer."}, {"media", {{"images", json::array()}}},
                      {"tags", json::array()}, {"createdAt", 1}};
  // The replies are given in order: the first request gets the lease, the next one nothing to
  // write. One lease is what lets the test expect a single answer and a single run.
  fake.route("POST", org + "/proposals/lease",
             {Reply::json(200, json{{"lease", "lease-1"}, {"proposal", proposal}, {"activity", activity}}.dump()),
              Reply::no_content()});
  fake.route("GET", org + "/feed", Reply::json(200, R"({"activities":[]})"));
  fake.route("GET", org + "/leads/l1/notes", Reply::json(200, R"({"notes":[]})"));
  fake.route("GET", org + "/leads/l1/past", Reply::json(200, R"({"past":[]})"));
  fake.route("GET", org + "/me/settings",
             Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                              R"("scheduling":true,"advanced":false,"timeZone":"UTC",)"
                              R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0},"folders":[],"instructions":null})"));
  fake.route("GET", org + "/strategy", Reply::json(200, R"({"strategy":{},"version":null})"));
  fake.route("GET", org + "/me/strategy", Reply::json(200, R"({"strategy":{},"version":null})"));
  fake.route("GET", org + "/knowledge", Reply::json(200, R"({"files":[],"links":[]})"));
  SkillServer skills(fake, "o1");
  skills.list({});
  fake.route("GET", org + "/settings",
             Reply::json(200, R"({"runBudgetCents":100,"postsPerLead":2,"collectComments":false,"autoRunSince":null,)"
                              R"("importance":{"high":null,"medium":null,"low":null},"defaultOwnerId":null,)"
                              R"("mockZezarir":false,"secrets":{}})"));
  fake.route("GET", org + "/tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("POST", org + "/proposals/p1/answer", Reply::json(200, proposal.dump()));

  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});
  FakeClaude claude(home.path() / "claude");
  // One run of two output lines, the opening and the result. The transcript's attempt is expected
  // to hold 2 messages, so a line added here changes that number.
  claude.run()
      .line(R"({"type":"system","subtype":"init","model":"claude-sonnet-5-5"})")
      .line(json{{"type", "result"}, {"is_error", false}, {"structured_output", answer_for_an_empty_brief()}}.dump());
  ProcessOptions options;
  options.env = claude.env(home.env());
  // Longer than the 60s waited for the answer below, so that a missing answer fails at that wait
  // and not by the program being ended.
  options.limit = 90s;
  Child app(quorvel_executable(), {"--hidden"}, options);

  // Nothing else ends the program in this test: it is killed once its answer is in, and the
  // requests are read after that.
  ASSERT_TRUE(eventually([&] { return fake.count("POST", org + "/proposals/p1/answer") == 1; }, 60s));
  app.kill();

  auto requests = fake.requests();
  auto sent = std::ranges::find_if(requests, [&](const Recorded& r) { return r.target == org + "/proposals/p1/answer"; });
  ASSERT_NE(sent, requests.end());
  EXPECT_EQ(sent->header("authorization"), "Bearer tok-7");
  auto body = json::parse(sent->body);
  EXPECT_EQ(body["lease"], "lease-1");
  EXPECT_EQ(body["pick"], 1);
  ASSERT_EQ(body["transcript"]["attempts"].size(), 1u);
  EXPECT_EQ(body["transcript"]["attempts"][0]["outcome"], "accepted");
  EXPECT_EQ(body["transcript"]["attempts"][0]["messages"].size(), 2u);
  auto runs = claude.runs();
  ASSERT_EQ(runs.size(), 1u);
  // An assertion and not an expectation, since the next line reads through the optional.
  ASSERT_TRUE(runs[0].prompt);
  EXPECT_EQ(runs[0].prompt->text, body["transcript"]["system"].get<std::string>());
  // Only standard input, output and error may be open in the started program; a file or socket of
  // the parent leaking into it would add a number to this list.
  EXPECT_EQ(runs[0].fds, (std::vector<int>{0, 1, 2}));
  for (const auto& arg : runs[0].argv) EXPECT_EQ(arg.find("tok-7"), std::string::npos);
  for (const auto& [name, value] : runs[0].env) EXPECT_EQ(value.find("tok-7"), std::string::npos) << name;
}

}  // namespace
}  // namespace quorvel::testing
