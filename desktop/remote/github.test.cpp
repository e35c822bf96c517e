/*
 * Runs the repository listing against a fake API and checks both what is sent and what comes back.
 * The fixture signs in before each test, list() then takes the scope from that session and runs
 * the call to completion on the app's executor. One test covers a good answer, the other the
 * sentences that failures turn into.
 */
#include "remote/github.hpp"

#include <gtest/gtest.h>

#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::github {
namespace {

using testing::Reply;

class RepositoryCalls : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The space in the organisation id makes the tests cover its encoding: "o 1" has to show up as
  // "o%201" in the path.
  void SetUp() override { start(R"({"token":"t","org":"o 1"})"); }

  // Dereferences the scope without a check, so it relies on SetUp having started the app with a
  // session.
  quorvel::core::Result<std::vector<core::github::Repository>> list() {
    return testing::run_task(app().executor(), repositories(*cloud().scope()));
  }
};

constexpr const char* path = "/v1/orgs/o%201/repositories";

// The ids arrive as r2, then r1, so sorting by id anywhere on the way would fail the test.
TEST_F(RepositoryCalls, list_the_orgs_repositories_in_the_servers_order) {
  fake().route("GET", path,
               Reply::json(200, R"({"repositories":[)"
                                R"({"id":"r2","owner":"Veskand","name":"Quorvel","description":"The app","context":null,"createdAt":1,"updatedAt":2},)"
                                R"({"id":"r1","owner":"veskand","name":"www","description":"The site","context":"Skip docs/","createdAt":3,"updatedAt":4})"
                                R"(]})"));
  auto listed = list();
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].id, "r2");
  EXPECT_EQ((*listed)[0].owner, "Veskand");
  EXPECT_FALSE((*listed)[0].context);
  EXPECT_EQ((*listed)[1].context, "Skip docs/");
  ASSERT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(fake().requests()[0].method, "GET");
  EXPECT_EQ(fake().requests()[0].target, path);
  EXPECT_EQ(fake().requests()[0].body, "");
}

TEST_F(RepositoryCalls, fail_with_the_clients_sentence) {
  struct Row {
    Reply reply;
    const char* sentence;
  };
  // The first reply's record has neither name nor context, the second repeats a member, which
  // strict reading refuses even though both lists are empty. Only the 403 carries a sentence of
  // the server's own, and that one comes through unchanged.
  for (auto& [reply, sentence] : std::vector<Row>{
           {Reply::json(200, R"({"repositories":[{"id":"r1","owner":"o","description":"d","createdAt":1,"updatedAt":2}]})"),
            "the server answered 200 OK in an unexpected shape"},
           {Reply::json(200, R"({"repositories":[],"repositories":[]})"), "the server answered 200 OK in an unexpected shape"},
           {Reply::json(403, R"({"error":"Only members see the repositories"})"), "Only members see the repositories"},
       }) {
    fake().route("GET", path, reply);
    auto listed = list();
    ASSERT_FALSE(listed) << sentence;
    EXPECT_EQ(listed.error().message, sentence);
  }
}

}  // namespace
}  // namespace quorvel::remote::github
