/*
 * Drives tables of commands through a harness that has already been started with a session, and
 * checks each call against its row. One function compares the request sent, the answer and the
 * topics announced; the other has the server reply 404 and checks how the command reports it.
 */
#include "support/command_rows.hpp"

#include <gtest/gtest.h>

#include "transport/cloud.hpp"
#include "support/app_harness.hpp"

namespace quorvel::testing {

void expect_sent_rows(AppHarness& harness, const std::vector<SentRow>& rows, const std::string& token) {
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.payload.dump());
    // Requests and announcements of earlier rows are cleared first, or the second row would count
    // two requests instead of one.
    harness.fake().forget_requests();
    harness.announced_since();
    harness.fake().route(row.method, row.path, row.reply);
    auto answer = harness.call(row.command, row.payload);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), row.answer);
    auto requests = harness.fake().requests();
    // Ends the whole table on a mismatch, since front below needs a request to read.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().method, row.method);
    EXPECT_EQ(requests.front().target, row.target);
    EXPECT_EQ(requests.front().body, row.body);
    EXPECT_EQ(requests.front().header("authorization"), "Bearer " + token);
    EXPECT_EQ(harness.announced_since(), row.topics);
  }
}

void expect_not_found_rows(AppHarness& harness, const std::vector<NotFoundRow>& rows) {
  harness.announced_since();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.payload.dump());
    harness.fake().route(row.method, row.path, Reply::refusal(404, "The server has no such thing."));
    auto answer = harness.call(row.command, row.payload);
    // A row with a sentence expects a failure in those words; one without expects the 404 to
    // become a successful false.
    if (row.sentence) {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.sentence(), *row.sentence);
    } else {
      ASSERT_TRUE(answer.ok) << answer.sentence();
      EXPECT_EQ(answer.value.dump(), "false");
    }
  }
  EXPECT_TRUE(harness.announced_since().empty());
  EXPECT_TRUE(harness.cloud().scope()) << "a not-found answer keeps the session";
}

}  // namespace quorvel::testing
