/*
 * Calls the channel commands through the app harness against a fake API, checking what the page
 * gets, what goes to the server and what is announced. Each route is set before the call that
 * needs it; setting the channel list again gives the later call the new reply.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

class ChannelsTest : public ::testing::Test, protected testing::AppHarness {};

TEST_F(ChannelsTest, lists_channels_as_an_array_and_gives_one_an_owner) {
  start(R"({"token":"t","org":"o"})");
  fake().route("GET", "/v1/orgs/o/channels",
               Reply::json(200, R"({"channels":[{"platform":"bluesky","platformId":"bluesky-9","owner":null}]})"));
  // Keys the server left out come back as null, and comparing the dumped text pins their order
  // too.
  EXPECT_EQ(call("channels").value.dump(),
            R"([{"platform":"bluesky","platformId":"bluesky-9","displayName":null,"username":null,)"
            R"("profileImageUrl":null,"profileUrl":null,"connectionStatus":null,"owner":null}])");
  fake().route("PUT", "/v1/orgs/o/channels/bluesky-9/owner",
               Reply::json(200, R"({"platform":"bluesky","platformId":"bluesky-9","owner":{"kind":"org"}})"));
  auto owned = call("set_channel_owner", {{"channel", "bluesky-9"}, {"owner", nullptr}});
  ASSERT_TRUE(owned.ok) << owned.sentence();
  EXPECT_EQ(owned.value["owner"], json({{"kind", "org"}}));
  EXPECT_EQ(fake().requests().back().body, R"({"owner":null})");
  // The list read before this added no topic; only the change of owner did.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["channels"])"});
  // The page always sends the key, null for nobody's.
  EXPECT_TRUE(call("set_channel_owner", {{"channel", "bluesky-9"}}).sentence().starts_with("invalid args `owner`"));
  // This body has a capital B in the platform and no owner key, and the list is refused whole.
  fake().route("GET", "/v1/orgs/o/channels",
               Reply::json(200, R"({"channels":[{"platform":"Bluesky","platformId":"bluesky-9"}]})"));
  EXPECT_EQ(call("channels").sentence(), "the server answered 200 OK in an unexpected shape");
}

}  // namespace
}  // namespace quorvel::commands
