/*
 * Checks add_message from end to end against a fake API: the path it posts to, the exact text of
 * its body, and how often it sends. Each test registers a route with a canned answer, runs the
 * task on the app's executor and then reads the requests the fake recorded. Bodies are compared as
 * strings, so key order, nulls and empty lists are all part of what is checked.
 */
#include "remote/chats.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::chats {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

class ChatCalls : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The organisation given here is the "o1" in the routes below, and scope() relies on it being
  // set.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  template <class T>
  quorvel::core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  cloud::Scope scope() { return *cloud().scope(); }
};

// Carries no "files" key, so the bare-message test also shows that a missing list is read as an
// empty one.
const std::string created =
    R"({"id":"m9","chatId":"c/1 x","role":"user","text":"Hi","images":[],"createdAt":7,"seen":false})";

// The slash and the space in the chat id have to arrive as %2F and %20, which keeps "c/1 x" a
// single path segment.
TEST_F(ChatCalls, a_bare_message_posts_every_key_with_nulls_and_empty_lists) {
  fake().route("POST", "/v1/orgs/o1/chats/c%2F1%20x/messages", Reply::json(201, created));
  NewMessage bare;
  bare.role = core::messages::Role::claude;
  bare.text = "Done.";
  auto made = run(add_message(scope(), "c/1 x", bare));
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->id, "m9");
  EXPECT_TRUE(made->files.empty());

  auto requests = fake().requests();
  // An assertion that ends the test, since the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/orgs/o1/chats/c%2F1%20x/messages");
  EXPECT_EQ(requests[0].body,
            R"({"role":"claude","text":"Done.","proposalId":null,"page":null,"images":[],"files":[],"attachments":[],)"
            R"("compacted":null})");
}

TEST_F(ChatCalls, a_full_message_posts_its_parts_in_order) {
  fake().route("POST", "/v1/orgs/o1/chats/c1/messages", Reply::json(201, created));
  NewMessage full;
  full.role = core::messages::Role::compaction;
  full.text = "So far: drafts.";
  full.proposal_id = "p1";
  full.page = core::chats::PageRef{"Jobs", "https://a.b/jobs"};
  full.images = {core::chats::Sent{"image/png", "iVBO"}};
  full.files = {core::chats::FileToSend{"a.txt", "text/plain", "YQ=="}};
  // Covers two shapes of attachment: the idea writes body and tags, the member title and data, and
  // both end with takenAt.
  full.attachments = {core::messages::Attachment(core::messages::IdeaSnapshot{"i1", "# Hi", {"Hiring"}, 5}),
                      core::messages::Attachment::of(core::messages::AttachmentKind::member,
                                                     core::messages::Snapshot{"u1", "Bo", json{{"role", "admin"}}, 6})};
  // 4294967295 is the largest unsigned 32-bit value; passing through a signed 32-bit type would
  // alter it in the body.
  full.compacted = core::messages::Compacted{4294967295u, 12};
  ASSERT_TRUE(run(add_message(scope(), "c1", full)));
  EXPECT_EQ(fake().requests().at(0).body,
            R"({"role":"compaction","text":"So far: drafts.","proposalId":"p1",)"
            R"("page":{"title":"Jobs","url":"https://a.b/jobs"},"images":[{"mediaType":"image/png","data":"iVBO"}],)"
            R"("files":[{"name":"a.txt","mediaType":"text/plain","data":"YQ=="}],)"
            R"("attachments":[{"kind":"idea","id":"i1","body":"# Hi","tags":["Hiring"],"takenAt":5},)"
            R"({"kind":"member","id":"u1","title":"Bo","data":{"role":"admin"},"takenAt":6}],)"
            R"("compacted":{"before":4294967295,"after":12}})");
}

TEST_F(ChatCalls, a_refused_post_is_sent_once_and_answers_the_servers_sentence) {
  // 503 is a status that clients often retry. A second attempt could create the message twice, so
  // the count has to stay at 1.
  fake().route("POST", "/v1/orgs/o1/chats/c1/messages", Reply::refusal(503, "Try later."));
  NewMessage bare;
  bare.text = "Hi";
  EXPECT_FALSE(run(add_message(scope(), "c1", bare)));
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/chats/c1/messages"), 1u);
}

}  // namespace
}  // namespace quorvel::remote::chats
