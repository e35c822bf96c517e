/*
 * Drives the knowledge calls against a fake API, checking paths, bodies, decoded bytes and
 * failures. The fixture signs in first, scope() reads that session, and run completes a task on
 * the app's executor. The first test sends seven calls and then inspects the recorded requests by
 * position, so its calls must stay in order.
 */
#include "remote/knowledge.hpp"

#include <gtest/gtest.h>

#include "headless_app.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote::knowledge {
namespace {

using testing::Reply;

class KnowledgeCalls : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t","org":"o 1"})"); }

  template <class T>
  quorvel::core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  // Needs the session that SetUp starts, since the scope is dereferenced unchecked.
  cloud::Scope scope() { return *cloud().scope(); }
};

TEST_F(KnowledgeCalls, send_each_call_to_its_path_with_its_body) {
  // The slash in the id shows that it stays one segment, "l%2F1", in the link paths below.
  const std::string link = R"({"id":"l/1","url":"https://a.b/","title":"A","file":"l1.md","fetchedAt":2,"createdAt":1})";
  fake().route("GET", "/v1/orgs/o%201/knowledge", Reply::json(200, R"({"files":[],"links":[)" + link + "]}"));
  fake().route("PUT", "/v1/orgs/o%201/files", Reply::json(200, R"({"name":"a b.md","bytes":3,"updatedAt":4})"));
  fake().route("GET", "/v1/orgs/o%201/files?name=a%20b%2Emd", Reply::json(200, R"({"data":"Zm9v"})"));
  fake().route("DELETE", "/v1/orgs/o%201/files?name=a%20b%2Emd", Reply::no_content());
  fake().route("POST", "/v1/orgs/o%201/links", Reply::json(200, link));
  // "+/8=" uses both symbols peculiar to the standard alphabet and decodes to the bytes FB FF,
  // which are not valid UTF-8, so the body must be handled as raw bytes.
  fake().route("GET", "/v1/orgs/o%201/links/l%2F1/body", Reply::json(200, R"({"data":"+/8="})"));
  fake().route("DELETE", "/v1/orgs/o%201/links/l%2F1", Reply::refusal(404, "No such link."));

  auto kept = run(knowledge::kept(scope()));
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ(kept->links.at(0).id, "l/1");
  EXPECT_TRUE(run(put_file(scope(), "a b.md", "foo")));
  auto bytes = run(file_bytes(scope(), "a b.md"));
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(*bytes, "foo");
  EXPECT_EQ(run(delete_file(scope(), "a b.md")).value(), true);
  auto saved = run(save_link(scope(), NewLink{"https://a.b/", std::nullopt, "md", 2}, "# A"));
  ASSERT_TRUE(saved) << saved.error().message;
  auto body = run(link_body(scope(), "l/1"));
  ASSERT_TRUE(body) << body.error().message;
  EXPECT_EQ(*body, "\xfb\xff");
  EXPECT_EQ(run(delete_link(scope(), "l/1")).value(), false);

  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 7u);
  EXPECT_EQ(requests[1].body, R"({"name":"a b.md","data":"Zm9v"})");
  // Index 4 is the save, after the listing, the upload, the read and the delete. "IyBB" is "# A"
  // encoded, and the unset title appears as null.
  EXPECT_EQ(requests[4].body, R"({"url":"https://a.b/","title":null,"extension":"md","fetchedAt":2,"data":"IyBB"})");
  for (const auto& r : requests) EXPECT_EQ(r.header("authorization"), "Bearer t");
}

TEST_F(KnowledgeCalls, refuse_a_body_that_is_not_base64_and_a_listing_of_the_wrong_shape) {
  // "Zm9vYg=" has seven characters where padded base64 needs a multiple of four, so the read fails
  // although "Zm9v" alone would decode to "foo".
  fake().route("GET", "/v1/orgs/o%201/files", Reply::json(200, R"({"data":"Zm9vYg="})"));
  EXPECT_EQ(run(file_bytes(scope(), "x.md")).error().message, "the server sent a file that is not base64");
  // This link has no title and no file, unlike the one in the first test, and one bad entry fails
  // the whole listing.
  fake().route("GET", "/v1/orgs/o%201/knowledge",
               Reply::json(200, R"({"files":[],"links":[{"id":"l","url":"u","fetchedAt":2,"createdAt":1}]})"));
  EXPECT_EQ(run(knowledge::kept(scope())).error().message, "the server answered 200 OK in an unexpected shape");
  fake().route("DELETE", "/v1/orgs/o%201/files", Reply::refusal(500, "down"));
  // This checks that the call itself failed, not that it answered false: a 500 must not pass for
  // "no such file".
  EXPECT_FALSE(run(delete_file(scope(), "x.md")));
}

}  // namespace
}  // namespace quorvel::remote::knowledge
