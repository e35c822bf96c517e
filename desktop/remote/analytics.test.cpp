// The analytics facts read at their path with `since`, a shape the records do not read failing
// the whole answer.

#include "remote/analytics.hpp"

#include <gtest/gtest.h>

#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::analytics {
namespace {

using testing::Reply;

// Starts the app signed in for each test and lets a test wait for a call's result as if it were
// synchronous. Replies come from the fake server, which also keeps the requests it was sent.
class AnalyticsCalls : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The organisation o1 given here is the one in the expected targets: the calls name only
  // "/analytics/…", and the scope puts /v1/orgs/o1 before it.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  template <class T>
  core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  cloud::Scope scope() { return *cloud().scope(); }
};

TEST_F(AnalyticsCalls, read_the_coverage_and_usage_facts_since_the_window_began) {
  fake().route("GET", "/v1/orgs/o1/analytics/coverage",
               Reply::json(200, R"({"runBudgetCents":35,"runs":[],"checks":[]})"));
  fake().route("GET", "/v1/orgs/o1/analytics/usage",
               Reply::json(200, R"({"runBudgetCents":250,"runs":[],"researches":[],"lookups":[
                 {"linkedinUrl":"https://www.linkedin.com/company/veskand","costUsd":0.01,"createdAt":3}]})"));
  // This moment does not fit in 32 bits, so the target checked below also shows that it is sent
  // whole.
  auto facts = run(coverage(scope(), 1'700'000'000'000));
  ASSERT_TRUE(facts.ok()) << facts.error().message;
  EXPECT_EQ(facts->run_budget_cents, 35u);
  EXPECT_EQ(fake().requests().back().target, "/v1/orgs/o1/analytics/coverage?since=1700000000000");
  // Zero is a real value for since and is sent as since=0, not left out.
  auto spent = run(usage(scope(), 0));
  ASSERT_TRUE(spent.ok()) << spent.error().message;
  EXPECT_EQ(spent->lookups.at(0).created_at, 3);
  EXPECT_EQ(fake().requests().back().target, "/v1/orgs/o1/analytics/usage?since=0");
}

TEST_F(AnalyticsCalls, refuse_an_answer_of_another_shape) {
  fake().route("GET", "/v1/orgs/o1/analytics/usage",
               Reply::json(200, R"({"runBudgetCents":250,"runs":[],"researches":[{"profileUrl":"u","details":true,)"
                                R"("posts":0,"comments":0,"returned":1}],"lookups":[]})"));
  // The reply is valid JSON with status 200, and its one research entry is enough to refuse
  // everything.
  auto spent = run(usage(scope(), 0));
  ASSERT_FALSE(spent.ok());
  EXPECT_EQ(spent.error().message, "the server answered 200 OK in an unexpected shape");
}

}  // namespace
}  // namespace quorvel::remote::analytics
