// Long answers read a list item at a time, their text given back to the system as the reader passes
// it: the records are those the whole reader reads, and a fault late in the text is still refused.

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "core/leads.hpp"
#include "headless_app.hpp"
#include "remote/leads.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "transport/api_error.hpp"

namespace quorvel::remote {
namespace {

using testing::Reply;

class StreamedAnswers : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  quorvel::core::Result<core::leads::Leads> all() {
    return testing::run_task(app().executor(), leads::all(*cloud().scope()));
  }
};

// About 3.5 MiB: the reader passes several whole pages and mebibytes on its way.
std::string leads_text(const std::string& last) {
  std::string text = R"({"leads":[)";
  for (int i = 0; i < 12'000; ++i)
    text += R"({"id":"lead-)" + std::to_string(i) + R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/person-)" +
            std::to_string(i) + R"(","name":"Person )" + std::to_string(i) +
            R"(","pictureUrl":null,"headline":"Head of Payments at Northwind, building tools for shops",)"
            R"("location":"London, United Kingdom","createdAt":)" +
            std::to_string(1'700'000'000'000 + i) + R"(,"removedAt":null,"archivedAt":null,"tagIds":["t1"]},)";
  return text + last + "]}";
}

TEST_F(StreamedAnswers, a_long_lead_list_reads_as_the_whole_reader_reads_it) {
  const std::string text = leads_text(R"({"id":"last","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/last","createdAt":1})");
  ASSERT_GT(text.size(), std::size_t(3) << 20);
  fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, text));
  auto read = all();
  ASSERT_TRUE(read) << read.error().message;
  auto expected = core::json::read<core::leads::Leads>(text);
  ASSERT_TRUE(expected) << expected.error().message;
  ASSERT_EQ(read->leads.size(), 12'001u);
  EXPECT_EQ(read->leads, expected->leads);
}

TEST_F(StreamedAnswers, a_fault_at_the_end_of_a_long_list_is_still_refused) {
  for (const std::string& last : {std::string(R"({"id":5})"), std::string(R"({"id":"x"}], "leads": [)")}) {
    fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, leads_text(last)));
    auto read = all();
    ASSERT_FALSE(read) << last;
    EXPECT_EQ(read.error().message, cloud::sentences::unexpected_shape(200)) << last;
  }
}

}  // namespace
}  // namespace quorvel::remote
