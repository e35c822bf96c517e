// A call declared as an endpoint sends what a function writing it out sent: its method, its path with
// each segment in its place (a text encoded, a number in decimal), and its body as declared.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "headless_app.hpp"
#include "remote/annotations.hpp"
#include "remote/diffs.hpp"
#include "remote/ideas.hpp"
#include "remote/members.hpp"
#include "remote/notes.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote {
namespace {

using testing::Reply;

// Starts the app with an organisation whose id holds a space, so each target below also shows the
// scope's id encoded, as o%201. run and scope are public because the table's lambdas reach them
// through an Endpoints reference, and a derived test class has no protected access through its
// base.
class Endpoints : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t","org":"o 1"})"); }

 public:
  template <class T>
  quorvel::core::Result<T> run(Task<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  // Needs the token and organisation given in SetUp; without a scope there is nothing to
  // dereference.
  cloud::Scope scope() { return *cloud().scope(); }
};

TEST_F(Endpoints, send_the_method_the_filled_path_and_the_declared_body) {
  struct Case {
    const char* name;
    std::function<bool(Endpoints&)> call;  // whether the call succeeded
    const char* method;
    const char* target;
    const char* body;
  };
  // The rows pick values that would show a slip: 4294967295 is the largest 32-bit unsigned number,
  // the slash in "r/1 x" must become %2F, the quote in the group id must be escaped in the body,
  // and the repeated "g2" must be sent twice.
  const Case cases[] = {
      {"text and number segments, no body",
       [](Endpoints& t) { return t.run(annotations::list(t.scope(), "r/1 x", 4294967295u)).ok(); }, "GET",
       "/v1/orgs/o%201/repositories/r%2F1%20x/pulls/4294967295/annotations", ""},
      {"an empty object",
       [](Endpoints& t) { return t.run(diffs::start(t.scope(), "r1", 7)).ok(); }, "POST",
       "/v1/orgs/o%201/repositories/r1/pulls/7/diffs", "{}"},
      {"keys in order, a number among them",
       [](Endpoints& t) { return t.run(ideas::move(t.scope(), "i 1", "g\"2", 3)).ok(); }, "PUT",
       "/v1/orgs/o%201/ideas/i%201/place", R"({"groupId":"g\"2","index":3})"},
      {"a declared enumeration as its word",
       [](Endpoints& t) { return t.run(set_member_role(t.scope(), "u@x", core::account::Role::admin)).ok(); },
       "PUT", "/v1/orgs/o%201/members/u%40x", R"({"role":"admin"})"},
      {"a list of texts",
       [](Endpoints& t) { return t.run(ideas::order_groups(t.scope(), {"g2", "g1", "g2"})).ok(); }, "PUT",
       "/v1/orgs/o%201/idea-groups/order", R"({"ids":["g2","g1","g2"]})"},
  };
  fake().route("GET", "/v1/orgs/o%201/repositories/r%2F1%20x/pulls/4294967295/annotations",
               Reply::json(200, R"({"annotations":[]})"));
  fake().route("POST", "/v1/orgs/o%201/repositories/r1/pulls/7/diffs",
               Reply::json(200, R"({"id":"d1","repositoryId":"r1","number":7,"status":"queued","createdAt":1})"));
  // A refusal serves here as well as a success, since the loop compares only the request that was
  // sent.
  fake().route("PUT", "/v1/orgs/o%201/ideas/i%201/place", Reply::refusal(404, "No such idea."));
  fake().route("PUT", "/v1/orgs/o%201/members/u%40x", Reply::no_content());
  fake().route("PUT", "/v1/orgs/o%201/idea-groups/order", Reply::json(200, R"({"groups":[]})"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what earlier rows sent, so the count below is this row's alone.
    fake().forget_requests();
    c.call(*this);
    const auto sent = fake().requests();
    // ASSERT leaves the test before sent[0] could be read from an empty list; a second request
    // would fail here too.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, c.method);
    EXPECT_EQ(sent[0].target, c.target);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(sent[0].body, c.body);
  }
}

TEST_F(Endpoints, a_removal_answers_whether_the_server_had_it_and_settles_other_failures) {
  fake().route("DELETE", "/v1/orgs/o%201/notes/n1", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o%201/notes/gone", Reply::refusal(404, "No such note."));
  fake().route("DELETE", "/v1/orgs/o%201/notes/busy", Reply::refusal(500, "Broken."));
  // 204 reads as true and 404 as false, both of them successes, while the 500 comes back as an
  // error.
  EXPECT_EQ(run(notes::remove_note(scope(), "n1")).value(), true);
  EXPECT_EQ(run(notes::remove_note(scope(), "gone")).value(), false);
  EXPECT_FALSE(run(notes::remove_note(scope(), "busy")).ok());
}

TEST_F(Endpoints, a_listed_answer_is_its_list_and_a_missing_one_reads_as_nothing) {
  fake().route("GET", "/v1/orgs/o%201/leads/l%201/notes",
               Reply::json(200, R"({"notes":[{"id":"n1","leadId":"l 1","text":"Hi",)"
                                R"("createdAt":1}]})"));
  fake().route("GET", "/v1/orgs/o%201/ideas/none", Reply::refusal(404, "No such idea."));
  // The {"notes":[...]} wrapper is gone by now: the result holds the list itself.
  const auto listed = run(notes::notes(scope(), "l 1"));
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].id, "n1");
  const auto missing = run(ideas::idea(scope(), "none"));
  // Two layers are checked: the call succeeded, and what it holds is an absent idea.
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing.value().has_value());
}

}  // namespace
}  // namespace quorvel::remote
