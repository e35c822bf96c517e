#include "commands/leads.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/dispatch.hpp"
#include "commands/registry.hpp"
#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

constexpr const char* lead_a =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":"Recruiter","location":"Cairo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":["t1"],)"
    R"("companyTagIds":[],"stage":"warm"})";

// The leads domain over the real dispatch; the domain joins every command's registry once all of
// its commands are served.
class LeadsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    AppHarness::start(std::move(session));
    auto registry = std::make_shared<Registry>();
    register_leads_commands(*registry);
    dispatch_ = std::make_unique<Dispatch>(app(), registry);
  }
  Answer call(std::string name, json payload = json::object()) {
    return testing::answer_of(*dispatch_, std::move(name), std::move(payload));
  }

 private:
  std::unique_ptr<Dispatch> dispatch_;
};

TEST_F(LeadsTest, lists_every_lead_as_the_server_lists_them) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/all",
               Reply::json(200, std::string(R"({"leads":[)") + lead_a +
                                    R"(,["b","u2","https://www.linkedin.com/in/bo",null,null,null,null,2,null,3,[],[],null]],"more":1})"));
  auto listed = call("leads");
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value.dump(),
            std::string("[") + lead_a +
                R"(,{"id":"b","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/bo","name":null,)"
                R"("pictureUrl":null,"headline":null,"location":null,"createdAt":2,"removedAt":null,"archivedAt":3,)"
                R"("tagIds":[],"companyTagIds":[],"stage":null}])");
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/all"), 1u);
  EXPECT_TRUE(announced().empty());
}

TEST_F(LeadsTest, answers_the_sentence_of_a_failed_or_unreadable_list) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/all",
               {Reply::json(200, R"({"leads":[{"id":"a","ownerId":"u","linkedinUrl":"x","createdAt":1,"stage":"Warm"}]})"),
                Reply::refusal(403, "members only")});
  EXPECT_EQ(call("leads").sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(call("leads").sentence(), "members only");
}

TEST_F(LeadsTest, sends_nothing_signed_out) {
  start(std::nullopt);
  EXPECT_EQ(call("leads").sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::commands
