// The Apify token read back from the organisation's secrets.

#include "remote/settings.hpp"

#include <gtest/gtest.h>

#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::settings {
namespace {

using testing::Reply;

// The target as the server sees it, with the space of the organisation "o 1" encoded.
constexpr const char* path = "/v1/orgs/o%201/secrets/apify-token";

// Signs in to a fake server and reads the token through the real call.
class ApifyToken : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t","org":"o 1"})"); }
  quorvel::core::Result<std::optional<std::string>> look_up() {
    return testing::run_task(app().executor(), apify_token(*cloud().scope()));
  }
};

TEST_F(ApifyToken, answers_the_saved_token_or_none_when_the_server_has_none) {
  // The replies are given in order: the first look-up gets the token, the second the 404.
  fake().route("GET", path, {Reply::json(200, R"({"token":"apify_api_x","hint":"apif…"})"),
                             Reply::refusal(404, "no such secret")});
  auto saved = look_up();
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, "apify_api_x");
  auto none = look_up();
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_FALSE(*none);
  // Two requests for two look-ups show that the first answer is not kept and reused.
  EXPECT_EQ(fake().count("GET", path), 2u);
  EXPECT_TRUE(cloud().signed_in());
  EXPECT_NE(log_text().find("/secrets/apify-token"), std::string::npos);
  // The log may name the path but must not hold the token itself.
  EXPECT_EQ(log_text().find("apify_api_x"), std::string::npos);
}

// Only not found means none; a 200 without the token key must not pass for it.
TEST_F(ApifyToken, an_answer_without_the_token_is_a_failure_not_none) {
  fake().route("GET", path, Reply::json(200, "{}"));
  auto read = look_up();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "the server answered 200 OK in an unexpected shape");
}

TEST_F(ApifyToken, a_signed_out_answer_forgets_the_session_first) {
  fake().route("GET", path, Reply::refusal(401, "expired"));
  auto read = look_up();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "expired");
  // By the time the caller sees the failure, the session is gone both from memory and from disk.
  EXPECT_FALSE(cloud().signed_in());
  EXPECT_FALSE(std::filesystem::exists(session_path()));
}

}  // namespace
}  // namespace quorvel::remote::settings
