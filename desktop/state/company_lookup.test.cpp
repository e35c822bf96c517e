/*
 * Runs the company look-up against two fakes, one standing in for the organisation's server and
 * one for Apify, and checks the requests both receive, the sentence a failure gives, and the
 * topics announced. The fixture routes three replies that let a look-up succeed: the company, the
 * Apify token and the stored details. Each test scripts the actor's run and replaces a route where
 * it needs a failure. Tests of the background look-up hold runs open at the fake's polls, so that
 * they decide when a task can end.
 */
#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "state/companies.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/fake_apify.hpp"
#include "support/wait.hpp"

namespace quorvel::state {
namespace {

using json = nlohmann::json;
using testing::FakeApify;
using testing::Reply;

constexpr const char* actor = "harvestapi/linkedin-company";
// The tests repeat this address as a literal in the expected actor input and in the sentence for a
// run without items, so all three change together.
constexpr const char* page = "https://www.linkedin.com/company/veskand";

json company(std::optional<std::int64_t> looked_up_at = std::nullopt) {
  // Without a time, lookedUpAt is sent as null rather than left out.
  return json{{"id", "c1"},           {"linkedinUrl", page}, {"industries", json::array()},
              {"specialities", json::array()}, {"createdBy", "u1"},  {"leadCount", 0},
              {"tagIds", json::array()},       {"createdAt", 1},     {"updatedAt", 2},
              {"lookedUpAt", looked_up_at ? json(*looked_up_at) : json()}};
}

// The app under test comes from AppHarness, signed in to organisation o1; the routes below are
// written for that organisation and for company c1.
class CompanyLookUp : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    // A base address that is not empty makes look_up_with build its client for the fake instead of
    // the default Apify address.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) { parts.apify_base = apify.base(); });
    fake().route("GET", "/v1/orgs/o1/companies/c1", Reply::json(200, company().dump()));
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"apify-secret"})"));
    // This reply carries a look-up time while the GET reply has none, so a test can tell that
    // look_up returns the record answered by the PUT and not the one it read first.
    fake().route("PUT", "/v1/orgs/o1/companies/c1/details", Reply::json(200, company(1767225600000).dump()));
  }

  core::Result<core::companies::Company> look_up() {
    return testing::run_task(app().executor(), state()->service<state::Companies>().look_up("c1"));
  }
  // The bodies of the PUT requests, in the order the server fake lists them. A PUT counts even
  // when the server refused it.
  std::vector<json> stored() {
    std::vector<json> out;
    for (const auto& r : fake().requests())
      if (r.method == "PUT") out.push_back(json::parse(r.body));
    return out;
  }

  FakeApify apify;
};

// The fake returns two items and reports no usage. Only the first is stored, yet the cost covers
// both: 0.008 for two items, so 0.004 each.
TEST_F(CompanyLookUp, runs_the_actor_once_and_stores_the_first_item_with_the_cost_of_all) {
  const json first = {{"id", "76543210"}, {"name", " Veskand "}, {"tagline", "  "}, {"extra", {{"kept", true}}}};
  apify.actor(actor, {.start_status = "SUCCEEDED", .usage_usd = std::nullopt, .items = json::array({first, {{"id", "2"}}})});

  auto looked = look_up();
  ASSERT_TRUE(looked) << looked.error().message;
  EXPECT_EQ(looked->looked_up_at, 1767225600000);

  auto requests = apify.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v2/acts/harvestapi~linkedin-company/runs");
  // The run time-out comes from the client's limits; the item limit and the charge cap are the two
  // arguments look_up_with gives to run_actor.
  EXPECT_EQ(requests[0].query, "timeout=180&maxItems=1&maxTotalChargeUsd=0.02");
  EXPECT_EQ(json::parse(requests[0].body), json::parse(R"({"companies":["https://www.linkedin.com/company/veskand"]})"));
  EXPECT_EQ(requests[0].authorization, "Bearer apify-secret");
  EXPECT_EQ(apify.started().size(), 1u);

  auto bodies = stored();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["details"]["linkedinId"], "76543210");
  // The details are tidied, with the name trimmed and the blank tagline turned into null, while
  // raw keeps the item exactly as the actor gave it, down to the extra key.
  EXPECT_EQ(bodies[0]["details"]["name"], "Veskand");
  EXPECT_EQ(bodies[0]["details"]["tagline"], nullptr);
  EXPECT_EQ(bodies[0]["raw"], first);
  EXPECT_DOUBLE_EQ(bodies[0]["costUsd"].get<double>(), 0.008);
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["companies"])"});
}

// One item comes to 0.004 by the price seen in the test above; the reported 0.013 is higher and is
// stored unchanged.
TEST_F(CompanyLookUp, a_reported_usage_above_the_items_price_is_the_cost) {
  apify.actor(actor, {.start_status = "SUCCEEDED", .usage_usd = 0.013, .items = json::parse(R"([{"id":"1"}])")});
  ASSERT_TRUE(look_up());
  auto bodies = stored();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_DOUBLE_EQ(bodies[0]["costUsd"].get<double>(), 0.013);
}

TEST_F(CompanyLookUp, fails_with_its_sentence_storing_and_announcing_nothing) {
  // The three replies are the server's answers to the company, token and details requests, and run
  // is the script of the actor. The two flags say how far the look-up gets before it fails.
  struct Case {
    const char* name;
    Reply company;
    Reply token;
    FakeApify::Actor run;
    Reply details;
    const char* sentence;
    bool reaches_apify;
    // True when the PUT is sent, whether or not it is accepted: in the last case the server
    // answers it with 404.
    bool stores;
  };
  const Reply known = Reply::json(200, company().dump());
  const Reply token = Reply::json(200, R"({"token":"a"})");
  const json one = json::parse(R"([{"id":"1"}])");
  // Each case breaks one step and leaves the steps before it working, so the sentence can only
  // come from that step. A 404 for the token is read as no token being set, not as a failed
  // request.
  const std::vector<Case> cases{
      {"unknown company", Reply::refusal(404, "not here"), token, {.start_status = "SUCCEEDED", .items = one}, known,
       "no such company", false, false},
      {"no token", known, Reply::refusal(404, "no secret"), {.start_status = "SUCCEEDED", .items = one}, known,
       "add your Apify API token in Settings first", false, false},
      {"failed run", known, token, {.start_status = "FAILED", .items = one}, known,
       "HarvestAPI failed: the actor run ended as FAILED", true, false},
      {"refused token", known, token, {.start = Reply::json(401, R"({"error":{"type":"token-not-valid"}})")}, known,
       "HarvestAPI failed: Apify rejected the API token (401)", true, false},
      {"no item", known, token, {.start_status = "SUCCEEDED"}, known,
       "HarvestAPI found no company at https://www.linkedin.com/company/veskand", true, false},
      {"gone before storing", known, token, {.start_status = "SUCCEEDED", .items = one}, Reply::refusal(404, "gone"),
       "no such company", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below read the whole request list. Without this, the token request would be
    // counted twice by the third case, since the second has already made one.
    fake().forget_requests();
    fake().route("GET", "/v1/orgs/o1/companies/c1", c.company);
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", c.token);
    fake().route("PUT", "/v1/orgs/o1/companies/c1/details", c.details);
    apify.actor(actor, c.run);
    // The Apify fake serves all the cases, so whether one reached it is judged by growth from this
    // number and not from zero.
    const auto before = apify.requests().size();
    (void)announced_since();

    auto looked = look_up();
    ASSERT_FALSE(looked);
    EXPECT_EQ(looked.error().message, c.sentence);
    EXPECT_EQ(apify.requests().size() > before, c.reaches_apify);
    EXPECT_EQ(stored().size(), c.stores ? 1u : 0u);
    EXPECT_TRUE(announced_since().empty());
    // The token is read only for a company the server knows.
    EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/secrets/apify-token"), c.company.status == 404 ? 0u : 1u);
  }
}

// Adds nothing to the fixture; it only gives the background tests a suite name of their own.
class BackgroundLookUp : public CompanyLookUp {};

TEST_F(BackgroundLookUp, a_failure_is_written_to_the_event_log_with_the_company) {
  // The look-up stops at the token, before a client is made, which is why no Apify request is
  // expected at the end.
  fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::refusal(404, "no secret"));
  state()->service<state::Companies>().look_up_in_background("c1");
  // look_up_in_background returns nothing and does not wait for its task, so the failure shows
  // only in the log, some time later.
  ASSERT_TRUE(testing::eventually([&] { return !log_entries("company-look-up-failed").empty(); }));
  auto entries = log_entries("company-look-up-failed");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["level"], "warn");
  EXPECT_EQ(entries[0]["message"], "add your Apify API token in Settings first");
  EXPECT_EQ(entries[0]["context"].dump(), R"({"company":"c1"})");
  EXPECT_TRUE(apify.requests().empty());
}

TEST_F(BackgroundLookUp, starts_no_second_run_for_a_company_whose_look_up_runs) {
  // No start status is given, so the run stays unfinished and its poll is held until the test
  // releases it.
  apify.actor(actor, {.items = json::parse(R"([{"id":"1"}])")});
  state()->service<state::Companies>().look_up_in_background("c1");
  // The id is claimed before the first call returns; this wait is for its run to have started, so
  // that the counts below include it.
  ASSERT_TRUE(apify.wait_for_open_polls(1));
  state()->service<state::Companies>().look_up_in_background("c1");
  // A look-up asked for by name is not held back.
  auto asked =
      asio::co_spawn(app().executor(), testing::as_optional(state()->service<state::Companies>().look_up("c1")),
                     asio::use_future);
  // The two polls belong to the first background task and to the direct look_up, which does not
  // consult the claimed ids.
  ASSERT_TRUE(apify.wait_for_open_polls(2));
  EXPECT_EQ(apify.started().size(), 2u);

  while (apify.release_next()) {
  }
  // The answer is an optional around a result, so the check below asks first for a value and then
  // for success.
  auto answered = asked.get();
  ASSERT_TRUE(answered && *answered);
  ASSERT_TRUE(testing::eventually([&] { return stored().size() == 2; }));

  // Once it ended, a later follow looks the company up again; until the first task has ended, asking
  // again starts nothing, and the new run is held open, so one ask at most is taken.
  ASSERT_TRUE(testing::eventually([&] {
    // The PUT is sent while the task still holds its claim, so two stored bodies do not prove the
    // id is free. A single ask could be dropped, hence the repeated one.
    state()->service<state::Companies>().look_up_in_background("c1");
    return apify.started().size() >= 3;
  }));
  EXPECT_EQ(apify.started().size(), 3u);
  ASSERT_TRUE(apify.release_next());
  // Each stored look-up announces once it has its answer: the last of three is the task's last step.
  ASSERT_TRUE(testing::eventually([&] { return announced().size() == 3; }));
  // Within a look-up the PUT comes before the announcement, so three announcements mean that three
  // PUTs were already made.
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_TRUE(log_entries("company-look-up-failed").empty());
}

}  // namespace
}  // namespace quorvel::state
