// Giving one lead or one company its whole list of tags, against the fake API server.

#include "state/tags.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

using testing::Reply;

// The id holds a space, to show it escaped in the path, and `tagIds` is out of alphabetical order,
// to show that the server's order is kept. Each key is present, so the same text serves as the
// reply and as the expected output.
constexpr const char* tagged_lead =
    R"({"id":"l 1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":["t2","t1"],)"
    R"("companyTagIds":[],"stage":"new"})";

// The server's company, and as it is written back, every key present.
constexpr const char* tagged_company =
    R"({"id":"c/1","linkedinUrl":"https://www.linkedin.com/company/veskand","industries":[],"specialities":[],)"
    R"("createdBy":"u1","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2,"extra":true})";
// Differs from the reply in two ways: `extra`, a key the model does not know, is dropped, and
// optional keys the reply left out, such as `name`, come back as null.
constexpr const char* written_company =
    R"({"id":"c/1","linkedinUrl":"https://www.linkedin.com/company/veskand","linkedinId":null,"name":null,)"
    R"("tagline":null,"description":null,"website":null,"logoUrl":null,"industries":[],"specialities":[],)"
    R"("employeeCount":null,"employeeRange":null,"followerCount":null,"foundedYear":null,)"
    R"("headquarters":null,"companyType":null,"phone":null,"assigneeId":null,"createdBy":"u1",)"
    R"("lookedUpAt":null,"leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})";

// Starts a signed-in app for each test and runs the service's tasks to their end, so a test reads
// as plain sequential code.
class TagOneItem : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The session's org `o1` is what puts `/v1/orgs/o1/` in each routed path below.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Runs the task on the app's own executor and hands back its result, failure included, so that
  // tests can look at either.
  template <class T>
  core::Result<T> run(Task<T> task) {
    return testing::run_task(state()->executor, std::move(task));
  }
  Tags& tags() { return state()->service<state::Tags>(); }
};

TEST_F(TagOneItem, puts_the_whole_list_of_lead_tags_and_announces_leads) {
  fake().route("PUT", "/v1/orgs/o1/leads/l%201/tags", Reply::json(200, tagged_lead));
  // `t2` is given twice on purpose: the body below must still hold both, as the service neither
  // sorts nor removes duplicates.
  auto lead = run(tags().tag_lead("l 1", {"t2", "t1", "t2"}));
  ASSERT_TRUE(lead) << lead.error().message;
  EXPECT_EQ(core::json::write_text(*lead), tagged_lead);
  // One request in all: ids go straight to the server, without first reading the set of tags as
  // `retag` does.
  ASSERT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(fake().requests()[0].body, R"({"tagIds":["t2","t1","t2"]})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["leads"])"});

  // An empty list is a real request that clears the lead's tags, not a call to skip. It must be
  // sent as `[]`, not left out of the body.
  ASSERT_TRUE(run(tags().tag_lead("l 1", {})));
  EXPECT_EQ(fake().requests()[1].body, R"({"tagIds":[]})");
}

TEST_F(TagOneItem, puts_the_whole_list_of_company_tags_and_announces_leads_then_companies) {
  // The slash in the id `c/1` must arrive as `%2F`, or it would split the path into another
  // segment.
  fake().route("PUT", "/v1/orgs/o1/companies/c%2F1/tags", Reply::json(200, tagged_company));
  auto company = run(tags().tag_company("c/1", {}));
  ASSERT_TRUE(company) << company.error().message;
  EXPECT_EQ(core::json::write_text(*company), written_company);
  ASSERT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(fake().requests()[0].body, R"({"tagIds":[]})");
  // Two separate announcements, and their order matters to this comparison: `leads` comes from
  // `leads_changed`, then `companies` on its own.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["leads"])", R"(["companies"])"}));
}

TEST_F(TagOneItem, says_what_failed_and_announces_nothing) {
  fake().route("PUT", "/v1/orgs/o1/companies/gone/tags", Reply::refusal(404, "Company not found"));
  // A 200 whose body lacks required keys fails while it is decoded, so it must not count as a
  // write that was taken.
  fake().route("PUT", "/v1/orgs/o1/companies/odd/tags", Reply::json(200, R"({"id":"odd"})"));
  for (const auto& [id, sentence] : {std::pair{"gone", "no such company"},
                                     std::pair{"odd", "the server answered 200 OK in an unexpected shape"}}) {
    auto company = run(tags().tag_company(id, {"t9"}));
    ASSERT_FALSE(company) << id;
    EXPECT_EQ(company.error().message, sentence);
  }
  fake().route("PUT", "/v1/orgs/o1/leads/gone/tags", Reply::refusal(404, "Lead not found"));
  // A 400 keeps the server's own sentence, whereas the 404 above it is replaced by the service's
  // `no such lead`.
  fake().route("PUT", "/v1/orgs/o1/leads/bad/tags", Reply::refusal(400, "Unknown tag t9"));
  fake().route("PUT", "/v1/orgs/o1/leads/odd/tags", Reply::json(200, R"({"id":"odd"})"));
  struct Case {
    const char* id;
    const char* sentence;
  };
  for (const auto& c : {Case{"gone", "no such lead"}, Case{"bad", "Unknown tag t9"},
                        Case{"odd", "the server answered 200 OK in an unexpected shape"}}) {
    auto lead = run(tags().tag_lead(c.id, {"t9"}));
    ASSERT_FALSE(lead) << c.id;
    EXPECT_EQ(lead.error().message, c.sentence);
  }
  // Checked once, after both loops, so it covers all five failed calls.
  EXPECT_TRUE(announced().empty());
}

}  // namespace
}  // namespace quorvel::state
