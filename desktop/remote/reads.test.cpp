// The reads behind the things a message can reference: ideas, assets and publications listed and
// opened, the channels and the strategies, each at its exact path.

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "headless_app.hpp"
#include "remote/assets.hpp"
#include "remote/channels.hpp"
#include "remote/ideas.hpp"
#include "remote/publications.hpp"
#include "remote/strategy.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::remote {
namespace {

using testing::Reply;

// Runs each read against a fake API server and looks at both sides: the value the caller gets and
// the target that was requested.
class ReferencedReads : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The organisation's id has a space in it, so every route below also checks that the id is
  // encoded, as "o%201".
  void SetUp() override { start(R"({"token":"t","org":"o 1"})"); }

  template <class T>
  quorvel::core::Result<T> run(Task<T> task) {
    // Returns only once the task has its result. The temporaries in a call such as
    // run(ideas::list(scope(), {})) live to the end of that expression, so the references the task
    // holds stay valid.
    return testing::run_task(app().executor(), std::move(task));
  }
  // Dereferences without a check, so it needs the signed-in session that SetUp starts.
  cloud::Scope scope() { return *cloud().scope(); }
  // The newest request only, so read it right after the call it belongs to, before another run.
  std::string last_target() { return fake().requests().back().target; }
};

constexpr const char* idea = R"({"id":"i 1","groupId":"g","position":0,"body":"Hi","createdBy":"u","tags":[],)"
                             R"("refIds":[],"issues":[],"createdAt":1,"updatedAt":2})";
// The slash in the id must reach the server as %2F, or it would split the path into one more
// segment.
constexpr const char* asset = R"({"id":"a/1","kind":"image","name":"team.png","mime":"image/png","bytes":3,)"
                              R"("purpose":"content","source":"upload","tags":[],"createdBy":"u","createdAt":1,"updatedAt":2})";

TEST_F(ReferencedReads, send_only_the_filters_that_are_set_in_their_order) {
  fake().route("GET", "/v1/orgs/o%201/ideas", Reply::json(200, std::string(R"({"ideas":[)") + idea + R"(],"next":"c2"})"));
  fake().route("GET", "/v1/orgs/o%201/assets", Reply::json(200, std::string(R"({"assets":[)") + asset + "]}"));
  fake().route("GET", "/v1/orgs/o%201/publications", Reply::json(200, R"({"publications":[],"next":null})"));

  auto ideas = run(ideas::list(scope(), {}));
  ASSERT_TRUE(ideas) << ideas.error().message;
  // The cursor is handed on as the server gave it, ready to be the next call's `from`.
  EXPECT_EQ(ideas->next, "c2");
  EXPECT_EQ(last_target(), "/v1/orgs/o%201/ideas");
  // Every field is set, which fixes the order of the keys as well as the encoding: "c 2" has to
  // arrive as "c%202".
  ASSERT_TRUE(run(ideas::list(scope(), {"g1", "t1", "hire slowly", "c 2", 5})));
  EXPECT_EQ(last_target(), "/v1/orgs/o%201/ideas?group=g1&tag=t1&search=hire%20slowly&from=c%202&limit=5");

  auto assets = run(assets::list(scope(), {.search = "team"}));
  ASSERT_TRUE(assets) << assets.error().message;
  // The assets answer has no "next" key at all, and that reads as no further page.
  EXPECT_FALSE(assets->next);
  EXPECT_EQ(last_target(), "/v1/orgs/o%201/assets?search=team");
  // `shipped` is false here and still has to be sent: a filter set to false differs from one left
  // unset.
  ASSERT_TRUE(run(assets::list(scope(), {core::assets::Kind::image, core::assets::Purpose::design_system, false, "t",
                                        "x", "c", 10})));
  EXPECT_EQ(last_target(),
            "/v1/orgs/o%201/assets?kind=image&purpose=design-system&shipped=false&tag=t&search=x&from=c&limit=10");

  ASSERT_TRUE(run(publications::list(scope(), {})));
  EXPECT_EQ(last_target(), "/v1/orgs/o%201/publications");
  // A negative bound goes out with its sign, and the status as its hyphenated word.
  ASSERT_TRUE(run(publications::list(scope(), {core::publications::Status::partially_published, -5, 9, "p"})));
  EXPECT_EQ(last_target(), "/v1/orgs/o%201/publications?status=partially-published&after=-5&before=9&from=p");
}

TEST_F(ReferencedReads, answer_nothing_for_a_thing_the_server_does_not_have) {
  fake().route("GET", "/v1/orgs/o%201/ideas/i%201", Reply::json(200, idea));
  fake().route("GET", "/v1/orgs/o%201/assets/a%2F1", Reply::json(200, asset));
  fake().route("GET", "/v1/orgs/o%201/publications/p1", Reply::refusal(404, "No such publication."));
  fake().route("GET", "/v1/orgs/o%201/members/u%201/strategy", Reply::refusal(404, "No such member."));
  fake().route("GET", "/v1/orgs/o%201/assets/gone", Reply::refusal(404, "No such asset."));

  // The first value() opens the result and the arrow opens the optional inside it.
  EXPECT_EQ(run(ideas::idea(scope(), "i 1")).value()->body, "Hi");
  EXPECT_EQ(run(assets::asset(scope(), "a/1")).value()->name, "team.png");
  // A 404 is a successful result holding nothing, so value() is valid here and the optional in it
  // is empty.
  EXPECT_FALSE(run(assets::asset(scope(), "gone")).value());
  EXPECT_FALSE(run(publications::publication(scope(), "p1")).value());
  EXPECT_FALSE(run(strategy::member(scope(), "u 1")).value());
  // Checked last, after three not-found answers, so that any of them ending the session would
  // show.
  EXPECT_TRUE(cloud().scope()) << "a not-found answer keeps the session";
}

TEST_F(ReferencedReads, read_a_strategy_as_its_record_and_refuse_another_shape) {
  fake().route("GET", "/v1/orgs/o%201/strategy",
               Reply::json(200, R"({"strategy":{"designSystem":["a1"]},"version":null})"));
  // Has "basedOn" but no "version", unlike the organisation's answer above; the read of the
  // member's own strategy must refuse it.
  fake().route("GET", "/v1/orgs/o%201/me/strategy", Reply::json(200, R"({"strategy":{},"basedOn":"v1"})"));
  // The audience list holds a number, and the whole answer is refused, with no partly filled
  // strategy handed back.
  fake().route("GET", "/v1/orgs/o%201/members/u1/strategy",
               Reply::json(200, R"({"strategy":{"voice":{"tone":"warm"},"audience":[1]},"version":null})"));
  // Gives only three of the channel's keys, to show what becomes of the others.
  fake().route("GET", "/v1/orgs/o%201/channels",
               Reply::json(200, R"({"channels":[{"platform":"bluesky","platformId":"bluesky-1","owner":{"kind":"org"}}]})"));

  auto org = run(strategy::org(scope()));
  ASSERT_TRUE(org) << org.error().message;
  EXPECT_EQ(core::json::write(org->strategy).at("designSystem").dump(), R"(["a1"])");
  EXPECT_FALSE(org->version);
  // The status is 200, yet the result is an error: a body that doesn't fit the record counts as a
  // failed read.
  EXPECT_EQ(run(strategy::own(scope())).error().message, "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(run(strategy::member(scope(), "u1")).error().message, "the server answered 200 OK in an unexpected shape");
  auto channels = run(channels::list(scope()));
  ASSERT_TRUE(channels) << channels.error().message;
  // Compared as text, so the order of the keys counts too. The keys the server left out are
  // written as null.
  EXPECT_EQ(core::json::write_text(channels->at(0)),
            R"({"platform":"bluesky","platformId":"bluesky-1","displayName":null,"username":null,)"
            R"("profileImageUrl":null,"profileUrl":null,"connectionStatus":null,"owner":{"kind":"org"}})");
}

}  // namespace
}  // namespace quorvel::remote
