#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using testing::Reply;

class MembersTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void start() { AppHarness::start(R"({"token":"t-old","org":"o1"})"); }
};

TEST_F(MembersTest, lists_and_manages_members_and_invitations) {
  start();
  fake().route("GET", "/v1/orgs/o%201/members",
               Reply::json(200, R"({"members":[{"userId":"u2","email":"b@c.d","name":"Bo","role":"member","createdAt":5,"extra":1}]})"));
  fake().route("PUT", "/v1/orgs/o%201/members/u%2F2", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o%201/members/u%202", Reply::no_content());
  fake().route("POST", "/v1/orgs/o%201/invitations",
               Reply::json(200, R"({"id":"i1","code":"12345","email":"c@d.e","role":"admin","expiresAt":9})"));
  fake().route("GET", "/v1/orgs/o%201/invitations",
               Reply::json(200, R"({"invitations":[{"id":"i1","email":"c@d.e","role":"admin","createdBy":"Ann","createdAt":3,"expiresAt":9,"code":"12345"}]})"));
  fake().route("DELETE", "/v1/orgs/o%201/invitations/i%2F1", Reply::no_content());

  auto members = call("org_members", {{"org", "o 1"}});
  ASSERT_TRUE(members.ok) << members.sentence();
  EXPECT_EQ(members.value.dump(),
            R"([{"userId":"u2","email":"b@c.d","name":"Bo","pictureAt":null,"role":"member","createdAt":5}])");
  EXPECT_TRUE(call("set_member_role", {{"org", "o 1"}, {"user", "u/2"}, {"role", "admin"}}).ok);
  EXPECT_TRUE(call("remove_member", {{"org", "o 1"}, {"user", "u 2"}}).ok);
  auto made = call("invite", {{"org", "o 1"}, {"email", "c@d.e"}, {"role", "admin"}});
  ASSERT_TRUE(made.ok) << made.sentence();
  EXPECT_EQ(made.value.dump(), R"({"id":"i1","code":"12345","email":"c@d.e","role":"admin","expiresAt":9})");
  auto listed = call("org_invitations", {{"org", "o 1"}});
  ASSERT_TRUE(listed.ok);
  EXPECT_EQ(listed.value.dump(),
            R"([{"id":"i1","email":"c@d.e","role":"admin","createdBy":"Ann","createdAt":3,"expiresAt":9}])");
  EXPECT_TRUE(call("revoke_invitation", {{"org", "o 1"}, {"id", "i/1"}}).ok);

  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[1].body, R"({"role":"admin"})");
  EXPECT_EQ(requests[3].body, R"({"email":"c@d.e","role":"admin"})");
  for (const auto& r : requests) EXPECT_EQ(r.header("authorization"), "Bearer t-old");
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["members"])"));
}

TEST_F(MembersTest, refuses_a_role_outside_the_two_and_an_unreadable_member_list) {
  start();
  auto owner = call("set_member_role", {{"org", "o1"}, {"user", "u2"}, {"role", "owner"}});
  EXPECT_FALSE(owner.ok);
  EXPECT_TRUE(owner.sentence().starts_with("invalid args `role` for command `set_member_role`")) << owner.sentence();
  EXPECT_TRUE(fake().requests().empty());

  for (std::string member : {R"({"userId":"u2","email":"b","name":"B","role":"owner","createdAt":5})",
                             R"({"userId":"u2","email":"b","name":"B","role":"member"})"}) {
    fake().route("GET", "/v1/orgs/o1/members", Reply::json(200, R"({"members":[)" + member + "]}"));
    auto answer = call("org_members", {{"org", "o1"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.sentence(), "the server answered 200 OK in an unexpected shape");
  }
  fake().route("DELETE", "/v1/orgs/o1/members/u2", Reply::refusal(404, "No such member."));
  EXPECT_EQ(call("remove_member", {{"org", "o1"}, {"user", "u2"}}).sentence(), "No such member.");
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::commands
