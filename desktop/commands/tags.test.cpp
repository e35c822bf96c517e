/*
 * Drives the tag commands by name through the application harness and checks the answers, the
 * requests the fake server received and the topics announced afterwards. A test starts the
 * harness, sets replies per method and path, calls commands and then reads what was collected.
 * Requests and announcements pile up, so tests that loop drop them with forget_requests() or read
 * on from the last look with announced_since(). Names, descriptions and subjects are checked
 * before the network, while ids are escaped into the path.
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

// Expected output as well as a reply: the list route below leaves `priority` out, yet `tags` must
// answer this very text, so a missing priority is written as null and the keys keep this order.
constexpr const char* job_post = R"({"id":"t1","name":"Job post","description":"Hiring","priority":null,"createdAt":5})";
constexpr const char* long_name = "a tag's name is at most 40 characters; say more in its description";

// Counts pieces, not bytes: 40 times "é" is 40 characters but 80 bytes in UTF-8.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Nothing is started in a SetUp, so each test begins by choosing its own session, signed in or
// signed out.
class TagsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Hides AppHarness::start, so a test that wants another session has to name the base. The token
  // comes back as `Bearer t1` and the org as `o1` in the paths.
  void start() { AppHarness::start(R"({"token":"t1","org":"o1"})"); }
};

TEST_F(TagsTest, list_add_change_and_rank_the_activity_tags) {
  start();
  // The extra `n` has to be ignored by the reader.
  fake().route("GET", "/v1/orgs/o1/tags",
               Reply::json(200, R"({"tags":[{"id":"t1","name":"Job post","description":"Hiring","createdAt":5}],"n":1})"));
  fake().route("POST", "/v1/orgs/o1/tags", Reply::json(200, job_post));
  // The id `t/1` must arrive as `t%2F1`; a bare slash would split it into two path segments.
  fake().route("PUT", "/v1/orgs/o1/tags/t%2F1", Reply::json(200, job_post));
  fake().route("PUT", "/v1/orgs/o1/tags/priority",
               Reply::json(200, R"({"tags":[{"id":"t1","name":"J","description":"H","priority":0,"createdAt":5}]})"));

  auto listed = call("tags");
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value.dump(), std::string("[") + job_post + "]");
  auto added = call("add_tag", {{"name", "  Job post "}, {"description", " Hiring\n"}});
  ASSERT_TRUE(added.ok) << added.sentence();
  EXPECT_EQ(added.value.dump(), job_post);
  EXPECT_TRUE(call("update_tag", {{"id", "t/1"}, {"name", "Job post"}, {"description", "Hiring"}}).ok);
  // The repeated `t1` is not filtered out, nor is `t9`: the ids go out as given, and the server's
  // list of one tag is the answer.
  auto ranked = call("set_priority_tags", {{"ids", {"t1", "t9", "t1"}}});
  ASSERT_TRUE(ranked.ok) << ranked.sentence();
  EXPECT_EQ(ranked.value.dump(), R"([{"id":"t1","name":"J","description":"H","priority":0,"createdAt":5}])");
  EXPECT_TRUE(call("set_priority_tags", {{"ids", json::array()}}).ok);

  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 5u);
  // The padding survives: names and descriptions are sent untrimmed, although blank ones are
  // refused.
  EXPECT_EQ(requests[1].body, R"({"name":"  Job post ","description":" Hiring\n"})");
  EXPECT_EQ(requests[2].body, R"({"name":"Job post","description":"Hiring"})");
  EXPECT_EQ(requests[3].body, R"({"ids":["t1","t9","t1"]})");
  EXPECT_EQ(requests[4].body, R"({"ids":[]})");
  for (const auto& r : requests) EXPECT_EQ(r.header("authorization"), "Bearer t1");
  // In call order: add and update announce `tags`, the two rankings announce `leads`, and the
  // listing announces nothing.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["tags"])", R"(["tags"])", R"(["leads"])", R"(["leads"])"}));
}

TEST_F(TagsTest, answer_an_empty_list_and_refuse_an_unreadable_one) {
  start();
  // Replies given as a list are used up in order: the first call reads the empty list, the second
  // an object without `tags`, which is an error and not an empty list.
  fake().route("GET", "/v1/orgs/o1/tags", {Reply::json(200, R"({"tags":[]})"), Reply::json(200, R"({"list":[]})")});
  EXPECT_EQ(call("tags").value.dump(), "[]");
  EXPECT_EQ(call("tags").sentence(), "the server answered 200 OK in an unexpected shape");
}

TEST_F(TagsTest, remove_answers_whether_the_tag_was_there_and_reorders_the_leads_either_way) {
  start();
  struct Case {
    Reply reply;
    const char* answer;  // or the failure's sentence
    bool ok;
  };
  // 204 means removed and answers true; 404 means it was already gone, still a success, and
  // answers false; 500 fails the command.
  for (const auto& c : std::initializer_list<Case>{{Reply::no_content(), "true", true},
                                                   {Reply::refusal(404, "No such tag."), "false", true},
                                                   {Reply::refusal(500, "Down."), "", false}}) {
    // Routing the same path again replaces the reply of the round before.
    fake().route("DELETE", "/v1/orgs/o1/tags/t%201", c.reply);
    auto removed = call("remove_tag", {{"id", "t 1"}});
    ASSERT_EQ(removed.ok, c.ok) << removed.sentence();
    if (c.ok) {
      EXPECT_EQ(removed.value.dump(), c.answer);
    }
    // Holds what came since the last round, so the 404 round expects one `leads`, not two.
    EXPECT_EQ(announced_since(), c.ok ? std::vector<std::string>{R"(["leads"])"} : std::vector<std::string>{})
        << c.answer;
  }
}

// The checks run before the session is looked for, so they answer the same signed out.
TEST_F(TagsTest, check_names_and_descriptions_before_any_request_even_signed_out) {
  AppHarness::start(std::nullopt);
  // Getting as far as the signed-out sentence shows that this name passed: the limit of 40 counts
  // characters, not the 80 bytes.
  const std::string forty_letters = repeated("é", 40);
  struct Case {
    std::string command;
    json args;
    std::string sentence;
  };
  const std::string signed_out = "You're signed out. Sign in again.";
  // A text of spaces or tabs counts as missing. The sentence for the description depends on what
  // is tagged: an activity, a lead or a company.
  for (const auto& c : std::vector<Case>{
           {"add_tag", {{"name", repeated("x", 41)}, {"description", "d"}}, long_name},
           {"add_tag", {{"name", "   "}, {"description", "d"}}, "a tag needs a name"},
           {"add_tag", {{"name", forty_letters}, {"description", "d"}}, signed_out},
           {"update_tag", {{"id", "t1"}, {"name", "Hiring"}, {"description", " "}},
            "a tag needs a description: what an activity must be about to get it"},
           {"add_subject_tag", {{"subject", "lead"}, {"name", repeated("ß", 41)}, {"description", "d"}}, long_name},
           {"add_subject_tag", {{"subject", "company"}, {"name", forty_letters}, {"description", "d"}}, signed_out},
           {"add_subject_tag", {{"subject", "company"}, {"name", "Agencies"}, {"description", " \t"}},
            "a tag needs a description: what a company must be to get it"},
           {"update_subject_tag", {{"subject", "lead"}, {"id", "s1"}, {"name", "Buyer"}, {"description", ""}},
            "a tag needs a description: what a lead must be to get it"},
       }) {
    auto answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.sentence(), c.sentence) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(TagsTest, write_each_set_of_subject_tags_under_its_own_path_and_topics) {
  start();
  const std::string tag =
      R"({"id":"s1","name":"Buyer","description":"Signs off","createdBy":"u1","createdAt":1,"updatedAt":2})";
  struct Case {
    const char* subject;
    const char* path;
    const char* topics;  // announced after `leads` by a write that succeeded
    const char* missing;
  };
  for (const auto& c : {Case{"lead", "/v1/orgs/o1/lead-tags", R"(["tags"])", "no such lead tag"},
                        Case{"company", "/v1/orgs/o1/company-tags", R"(["tags","companies"])", "no such company tag"}}) {
    const std::string one = std::string(c.path) + "/s%2F1";
    // Without this the company round would still see the lead round's requests, and the indexes
    // and the count of 7 below would be off.
    fake().forget_requests();
    fake().route("GET", c.path, Reply::json(200, R"({"tags":[)" + tag + "]}"));
    // In these three lists the first reply serves the successful calls and the second the refused
    // ones.
    fake().route("POST", c.path, {Reply::json(200, tag), Reply::refusal(409, "A tag named Buyer exists.")});
    fake().route("PUT", one, {Reply::json(200, tag), Reply::refusal(404, "Not here.")});
    fake().route("DELETE", one, {Reply::no_content(), Reply::refusal(404, "Not here.")});
    // One set of arguments serves both add and update; add is handed an `id` too, but the body
    // checked below holds just the name and description.
    const json named{{"subject", c.subject}, {"id", "s/1"}, {"name", " Buyer"}, {"description", "Signs off"}};

    EXPECT_EQ(call("subject_tags", {{"subject", c.subject}}).value.dump(), "[" + tag + "]");
    EXPECT_EQ(call("add_subject_tag", named).value.dump(), tag);
    EXPECT_EQ(call("update_subject_tag", named).value.dump(), tag);
    EXPECT_EQ(call("remove_subject_tag", {{"subject", c.subject}, {"id", "s/1"}}).value.dump(), "true");
    // A successful write announces `leads` and then its own topics, so three writes give six
    // entries; reading the list adds none.
    const std::vector<std::string> written{R"(["leads"])", c.topics};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), written.begin(), written.end());
    EXPECT_EQ(announced_since(), expected) << c.subject;

    // A 409 on adding passes the server's sentence on, while a 404 becomes the application's own
    // sentence on update and a plain false on removal.
    EXPECT_EQ(call("add_subject_tag", named).sentence(), "A tag named Buyer exists.");
    EXPECT_EQ(call("update_subject_tag", named).sentence(), c.missing);
    auto gone = call("remove_subject_tag", {{"subject", c.subject}, {"id", "s/1"}});
    ASSERT_TRUE(gone.ok) << gone.sentence();
    EXPECT_EQ(gone.value.dump(), "false");
    // Removing a subject tag that was already gone announces nothing, unlike `remove_tag`, which
    // announces `leads` on a 404 too.
    EXPECT_TRUE(announced_since().empty()) << c.subject;

    auto requests = fake().requests();
    // Four successful calls and three refused ones: index 0 is the listing, 1 the add, 2 the
    // update, 3 the removal.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[1].body, R"({"name":" Buyer","description":"Signs off"})");
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[2].target, one);
    EXPECT_EQ(requests[2].body, requests[1].body);
    EXPECT_EQ(requests[3].body, "");
  }
}

TEST_F(TagsTest, refuse_a_subject_other_than_the_two_words_before_any_request) {
  start();
  // Near misses in case and number; the words taken are exactly `lead` and `company`.
  for (const char* word : {"Lead", "leads", "COMPANY"}) {
    auto answer = call("subject_tags", {{"subject", word}});
    EXPECT_TRUE(answer.sentence().starts_with("invalid args `subject` for command `subject_tags`")) << answer.sentence();
  }
  // A value of the wrong type is refused under the same argument name as an unknown word.
  EXPECT_TRUE(call("subject_tags", {{"subject", 1}}).sentence().starts_with("invalid args `subject`"));
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::commands
