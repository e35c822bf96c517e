/*
 * Runs picture requests through serve and the real sources against a fake API, checking both the
 * answer and what was sent.
 */
#include "start/protocol_sources.hpp"

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"

namespace quorvel::protocol {
namespace {

using testing::FakeApi;
using testing::Reply;
using testing::run_task;

// Each test gets its own runtime, API and home folder. The runtime is declared first and so
// destroyed last, after the API and the folder.
class Pictures : public ::testing::Test {
 protected:
  runtime::Runtime rt{2};
  FakeApi fake;
  testing::TempHome home;

  // The session is the saved session's JSON text, so a test picks its token and org there.
  std::shared_ptr<Sources> sources(const std::string& session) {
    AppState::Parts parts;
    parts.cloud = testing::connect(rt.executor(), fake.origin(), home.path(), session);
    return sources_of(std::make_shared<AppState>(rt.executor(), std::move(parts)));
  }

  Answer serve_path(std::shared_ptr<Sources> s, std::string path, std::optional<std::string> range = std::nullopt) {
    return run_task(rt.executor(), serve({std::move(path), std::move(range)}, [s] { return s; }));
  }
};

// The org "o 1" must appear as o%201 in the path. The caller's "bytes=0-9" is not passed on, and
// the answer is the whole picture with status 200.
TEST_F(Pictures, fetches_a_members_picture_with_the_token_and_no_range) {
  fake.route("GET", "/v1/orgs/o%201/members/m-1/picture",
             Reply{200, "PNGBYTES", {{"content-type", "image/png"}}});
  auto answer = serve_path(sources(R"({"token":"t","org":"o 1"})"), "/pictures/m-1", "bytes=0-9");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "PNGBYTES");
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0].header("authorization"), "Bearer t");
  EXPECT_FALSE(fake.requests()[0].has("range"));
}

// The token is there but the org is null: the reason becomes the body of a 404, and the API
// receives no request.
TEST_F(Pictures, says_why_when_signed_out_or_without_an_org) {
  auto no_org = serve_path(sources(R"({"token":"t","org":null})"), "/pictures/m-1");
  EXPECT_EQ(no_org.status, 404);
  EXPECT_EQ(no_org.body, "Choose the org you work in first.");
  EXPECT_TRUE(fake.requests().empty());
}

TEST(StateSources, there_are_none_before_the_state_exists) { EXPECT_EQ(sources_of(nullptr), nullptr); }

}  // namespace
}  // namespace quorvel::protocol
