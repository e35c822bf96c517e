/*
 * Drives the lead commands by name through the app harness against a fake API, then checks the
 * answer, the requests that went out and the changes announced. A test calls start() first, with a
 * stored session or with none, then routes replies and calls commands. A route given several
 * replies hands them out in order, one per request. forget_requests() clears only the recorded
 * requests, so routes stay in place and announcements add up over the whole test.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/lead_changes.hpp"
#include "headless_app.hpp"
#include "state/leads.hpp"

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/async.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

constexpr auto signed_out = "You're signed out. Sign in again.";

// Makes n distinct ids, so a chunk's first and last id show where the list was cut: refs(501) runs
// from "l0" to "l500", and "l500" is alone in the second chunk.
std::vector<std::string> refs(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("l" + std::to_string(i));
  return out;
}

// The leads of a request's body.
std::vector<std::string> sent_leads(const testing::Recorded& r) {
  // at() throws when "leads" is absent and get() when it is not a list of strings, so a malformed
  // body fails the test instead of passing as an empty list.
  return json::parse(r.body).at("leads").get<std::vector<std::string>>();
}

// The members stand in the order in which the application writes a lead, because the tests compare
// dumped text. Reordering them breaks those comparisons even though the JSON stays equivalent.
constexpr const char* lead_a =
    R"({"id":"a","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":"Recruiter","location":"Cairo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":["t1"],)"
    R"("companyTagIds":[],"stage":"warm"})";

// The leads domain over the real dispatch.
class LeadsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Passing std::nullopt starts the app without a stored session, which is the signed-out case.
  // The default session belongs to org "o1", the org in the routed paths.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    AppHarness::start(std::move(session));
  }
  // A run-order snapshot in the slot, built from an empty list.
  void fill_run_order() {
    // The snapshot is built from leads, candidates and tags together, so all three need a route.
    fake().route("GET", "/v1/orgs/o1/leads/all", Reply::json(200, R"({"leads":[]})"));
    fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
    ASSERT_TRUE(testing::run_task(state()->executor, state()->run_order_snapshot()).ok());
    // Without this check, a later expectation that the slot is null could pass merely because it
    // was never filled.
    ASSERT_NE(state()->run_order.get(), nullptr);
    // Drops the three GETs made for the snapshot, so that later request counts cover only the
    // command under test.
    fake().forget_requests();
  }
};

// The reply mixes the two forms in which a lead can arrive: an object, and an array of 13 values
// in the member order of lead_a. The 2 in eighth place therefore comes out as createdAt and the 3
// in tenth place as archivedAt. The extra "more" member is ignored.
TEST_F(LeadsTest, lists_every_lead_as_the_server_lists_them) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/all",
               Reply::json(200, std::string(R"({"leads":[)") + lead_a +
                                    R"(,["b","u2","https://www.linkedin.com/in/bo",null,null,null,null,2,null,3,[],[],null]],"more":1})"));
  auto listed = call("leads");
  ASSERT_TRUE(listed.ok) << listed.sentence();
  // Comparing text rather than values also pins the member order and the nulls that are written
  // out.
  EXPECT_EQ(listed.value.dump(),
            std::string("[") + lead_a +
                R"(,{"id":"b","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/bo","name":null,)"
                R"("pictureUrl":null,"headline":null,"location":null,"createdAt":2,"removedAt":null,"archivedAt":3,)"
                R"("tagIds":[],"companyTagIds":[],"stage":null}])");
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/leads/all"), 1u);
  EXPECT_TRUE(announced().empty());
}

// One unreadable lead fails the whole list: its stage is "Warm" where lead_a has "warm". The
// sentence still quotes 200 OK because the request itself succeeded, while a refusal passes on the
// server's own message.
TEST_F(LeadsTest, answers_the_sentence_of_a_failed_or_unreadable_list) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads/all",
               {Reply::json(200, R"({"leads":[{"id":"a","ownerId":"u","linkedinUrl":"x","createdAt":1,"stage":"Warm"}]})"),
                Reply::refusal(403, "members only")});
  EXPECT_EQ(call("leads").sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(call("leads").sentence(), "members only");
}

TEST_F(LeadsTest, sends_nothing_signed_out) {
  start(std::nullopt);
  EXPECT_EQ(call("leads").sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
}

// The three list changes differ only in their action word.
struct Change {
  const char* command;
  const char* path;
};
constexpr Change changes[] = {{"archive_leads", "/v1/orgs/o1/leads/archive"},
                              {"unarchive_leads", "/v1/orgs/o1/leads/unarchive"},
                              {"remove_leads", "/v1/orgs/o1/leads/remove"}};
// Announcements are compared as JSON text. The three list changes touch activities as well as
// leads, whereas adding and assigning announce leads alone.
constexpr auto leads_and_activities = R"(["leads","activities"])";

// 1200 ids make chunks of 500, 500 and 200. The answer adds up every number in every reply,
// whatever its member is called: (2 + 3) + 0 + 7 = 12. An empty object counts as 0, and status 201
// is accepted like 200.
TEST_F(LeadsTest, sends_list_changes_in_chunks_of_500_and_sums_every_member_of_the_answers) {
  start();
  for (const auto& c : changes) {
    fake().forget_requests();
    fake().route("POST", c.path,
                 {Reply::json(200, R"({"changed":2,"skipped":3})"), Reply::json(200, R"({})"),
                  Reply::json(201, R"({"changed":7})")});
    auto answer = call(c.command, {{"ids", refs(1200)}});
    ASSERT_TRUE(answer.ok) << c.command << ": " << answer.sentence();
    EXPECT_EQ(answer.value, 12) << c.command;
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 3u) << c.command;
    auto all = refs(1200);
    EXPECT_EQ(sent_leads(requests[0]), std::vector(all.begin(), all.begin() + 500));
    EXPECT_EQ(sent_leads(requests[1]), std::vector(all.begin() + 500, all.begin() + 1000));
    EXPECT_EQ(sent_leads(requests[2]), std::vector(all.begin() + 1000, all.end()));
    // Comparing the whole body shows that nothing besides "leads" is sent.
    const json last = {{"leads", std::vector(all.begin() + 1000, all.end())}};
    EXPECT_EQ(requests[2].body, last.dump());
  }
  // Each command announces once, after its last chunk, so nine requests give three announcements.
  EXPECT_EQ(announced(), std::vector<std::string>(3, leads_and_activities));
}

// The announcement follows from the command succeeding, not from anything having changed, so an
// empty list of ids is announced too, with the same topics as a full one.
TEST_F(LeadsTest, an_empty_change_sends_nothing_and_still_announces) {
  start();
  for (const auto& c : changes) {
    auto answer = call(c.command, {{"ids", json::array()}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, 0);
  }
  auto assigned = call("assign_leads", {{"ids", json::array()}, {"owner", "u2"}});
  ASSERT_TRUE(assigned.ok) << assigned.sentence();
  EXPECT_EQ(assigned.value, 0);
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), (std::vector<std::string>{leads_and_activities, leads_and_activities,
                                                   leads_and_activities, R"(["leads"])"}));
}

// A number written as text, a negative, a fraction and an array in place of an object are all
// refused rather than counted as 0. The only chunk failed, so nothing is announced.
TEST_F(LeadsTest, refuses_a_count_answer_that_is_not_whole_numbers) {
  start();
  for (auto body : {R"({"changed":"1"})", R"({"changed":-1})", R"({"changed":1.5})", R"([1])"}) {
    fake().route("POST", "/v1/orgs/o1/leads/archive", Reply::json(200, body));
    auto answer = call("archive_leads", {{"ids", {"a"}}});
    EXPECT_FALSE(answer.ok) << body;
    EXPECT_EQ(answer.sentence(), "the server answered 200 OK in an unexpected shape") << body;
  }
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

// 1001 ids need chunks of 500, 500 and 1. The second is refused, which ends the command, but the
// first has already taken effect on the server. The command therefore announces the change and
// drops the run order before it answers with the error.
TEST_F(LeadsTest, a_later_chunk_failing_answers_its_sentence_after_announcing_what_earlier_chunks_changed) {
  start();
  fake().route("POST", "/v1/orgs/o1/leads/remove",
               {Reply::json(200, R"({"removed":500})"), Reply::refusal(400, "too many at once"),
                Reply::json(200, R"({"removed":1})")});
  // Filled after the remove route is set, which is fine because forgetting requests leaves the
  // routes alone.
  fill_run_order();
  auto answer = call("remove_leads", {{"ids", refs(1001)}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.sentence(), "too many at once");
  EXPECT_EQ(fake().requests().size(), 2u);  // the third chunk is not sent
  EXPECT_EQ(announced(), std::vector<std::string>{leads_and_activities});
  EXPECT_EQ(state()->run_order.get(), nullptr);

  // A first chunk failing changed nothing: nothing is announced and the run order stays.
  fill_run_order();
  fake().route("PUT", "/v1/orgs/o1/leads/owner", Reply::refusal(403, "Only admins can assign leads."));
  auto assigned = call("assign_leads", {{"ids", refs(600)}, {"owner", "u2"}});
  EXPECT_EQ(assigned.sentence(), "Only admins can assign leads.");
  // 600 ids would take two chunks, so a single request shows that the first refusal ended the
  // command.
  EXPECT_EQ(fake().requests().size(), 1u);
  // This is still the one announcement from the removal above; the refused assignment added none.
  EXPECT_EQ(announced(), std::vector<std::string>{leads_and_activities});
  EXPECT_NE(state()->run_order.get(), nullptr);

  // Signed out between chunks: the session is forgotten, and the first chunk's change is announced.
  fake().route("POST", "/v1/orgs/o1/leads/archive", {Reply::json(200, R"({"archived":500})"), Reply::refusal(401, "expired")});
  // The 501 ids split into 500 and 1, and the 401 answers the second chunk. The earlier 400 and
  // 403 left the session in use; a 401 also removes the stored session file, though the server's
  // message is still what the caller gets.
  EXPECT_EQ(call("archive_leads", {{"ids", refs(501)}}).sentence(), "expired");
  EXPECT_FALSE(std::filesystem::exists(session_path()));
  EXPECT_EQ(announced(), (std::vector<std::string>{leads_and_activities, leads_and_activities}));
}

// Unlike the list changes, assigning reads only the "assigned" member: 500 + 1 = 501, and the text
// under "other" does no harm. A list change would refuse that reply.
TEST_F(LeadsTest, assigns_in_chunks_with_the_owner_and_sums_what_changed_hands) {
  start();
  fake().route("PUT", "/v1/orgs/o1/leads/owner",
               {Reply::json(200, R"({"assigned":500,"other":"x"})"), Reply::json(200, R"({"assigned":1})")});
  auto answer = call("assign_leads", {{"ids", refs(501)}, {"owner", "u 2"}});
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value, 501);
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  // The owner is repeated in each chunk, after the leads, and keeps its inner space.
  EXPECT_EQ(requests[1].body, R"({"leads":["l500"],"owner":"u 2"})");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["leads"])"});

  // A count under another name is not accepted here, although the list changes would have added it
  // up.
  fake().route("PUT", "/v1/orgs/o1/leads/owner", Reply::json(200, R"({"moved":1})"));
  EXPECT_EQ(call("assign_leads", {{"ids", {"a"}}, {"owner", "u2"}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
}

// remove_lead posts a list of one to the same path as remove_leads, then turns the count into a
// yes or no. Adding up the reply's members as the list changes do, 1 gives true, 0 gives false and
// 1 + 1 = 2 gives false.
TEST_F(LeadsTest, removing_one_lead_is_true_only_for_a_count_of_one) {
  start();
  struct Case {
    const char* body;
    bool removed;
  };
  for (auto [body, removed] : {Case{R"({"removed":1})", true}, Case{R"({"removed":0})", false},
                               Case{R"({"removed":1,"again":1})", false}}) {
    fake().forget_requests();
    fake().route("POST", "/v1/orgs/o1/leads/remove", Reply::json(200, body));
    // The id may be a profile link; it is sent exactly as given, with its trailing slash.
    auto answer = call("remove_lead", {{"id", "https://www.linkedin.com/in/x/"}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value, removed) << body;
    EXPECT_EQ(fake().requests().at(0).body, R"({"leads":["https://www.linkedin.com/in/x/"]})");
  }
}

// The session is checked before the empty list. With no ids, a signed-in call succeeds and
// announces, while a signed-out one is refused and stays silent.
TEST_F(LeadsTest, signed_out_changes_send_nothing_and_announce_nothing) {
  start(std::nullopt);
  for (const auto& c : changes) EXPECT_EQ(call(c.command, {{"ids", json::array()}}).sentence(), signed_out);
  EXPECT_EQ(call("remove_lead", {{"id", "a"}}).sentence(), signed_out);
  EXPECT_EQ(call("assign_leads", {{"ids", json::array()}, {"owner", "u2"}}).sentence(), signed_out);
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

// A lead as the server writes it, and as the application writes it back.
std::string lead_answer(const std::string& id) {
  // Nulls and empty lists are written out, so the text is unchanged after being parsed and dumped
  // again and can serve as both reply and expectation.
  return R"({"id":")" + id + R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/)" + id +
         R"(","name":null,"pictureUrl":null,"headline":null,"location":null,"createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],"companyTagIds":[],"stage":null})";
}

// One batch's reply to an add. The server's "blacklisted" reaches the caller as "blocked", and
// "more" is an extra member that must not reach the caller at all.
std::string added(const std::string& id, const std::string& rejected, const std::string& blocked) {
  return R"({"leads":[)" + lead_answer(id) + R"(],"rejected":[")" + rejected + R"("],"blacklisted":[")" + blocked +
         R"("],"more":1})";
}

// The sizes sit on both sides of the batch limit: 1000 entries make exactly two batches with no
// empty third, and 1001 make a third batch of one.
TEST_F(LeadsTest, adds_pasted_profiles_in_batches_of_500_and_gathers_the_answers_in_order) {
  start();
  struct Case {
    std::size_t entries;
    std::vector<std::size_t> batches;
  };
  for (const auto& c : {Case{500, {500}}, Case{501, {500, 1}}, Case{1000, {500, 500}}, Case{1001, {500, 500, 1}}}) {
    fake().forget_requests();
    std::vector<Reply> replies;
    for (std::size_t i = 0; i < c.batches.size(); ++i) {
      // The batch number goes into the reply's values so that the gathering order can be read from
      // the answer: the third batch contributes "a2", "r2" and "b2".
      auto n = std::to_string(i);
      replies.push_back(Reply::json(200, added("a" + n, "r" + n, "b" + n)));
    }
    fake().route("POST", "/v1/orgs/o1/leads", replies);
    std::string text;
    // Even entries follow a newline, odd ones a comma and an ideographic space. The text thus also
    // starts with a separator, and neither that nor a run of two may produce an empty entry.
    for (std::size_t i = 0; i < c.entries; ++i) text += (i % 2 ? ",\u3000" : "\n") + std::string("p") + std::to_string(i);
    auto answer = call("add_leads", {{"text", text}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), c.batches.size()) << c.entries;
    std::size_t first = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      std::string joined;
      // Whatever separated the entries in the pasted text, a batch joins them with single
      // newlines. For 1001 entries, first takes the values 0, 500 and 1000.
      for (std::size_t k = first; k < first + c.batches[i]; ++k) joined += (k > first ? "\n" : "") + std::string("p") + std::to_string(k);
      first += c.batches[i];
      // With nothing known of the profiles, "details" is sent as an empty list rather than left
      // out.
      EXPECT_EQ(requests[i].body, json({{"text", joined}, {"details", json::array()}}).dump()) << c.entries << " " << i;
    }
    // Leads, rejected entries and blocked profiles each in the order of the batches.
    const auto& value = answer.value;
    ASSERT_EQ(value["leads"].size(), c.batches.size());
    EXPECT_EQ(value["leads"][0].dump(), lead_answer("a0"));
    EXPECT_EQ(value["rejected"].back(), "r" + std::to_string(c.batches.size() - 1));
    EXPECT_EQ(value["blocked"].back(), "b" + std::to_string(c.batches.size() - 1));
    EXPECT_EQ(value.size(), 3u);
  }
  // The four cases took eight requests but announced once each.
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["leads"])"));
}

// Calls the service directly because add_with also takes what is known of the profiles. Repeated
// entries are kept, so 1200 times "dup" fill batches of 500, 500 and 200. Each batch carries the
// full details, even though none of these profiles occurs in the text.
TEST_F(LeadsTest, sends_what_is_known_of_the_profiles_with_every_batch_and_repeats_entries_as_given) {
  start();
  fake().route("POST", "/v1/orgs/o1/leads", Reply::json(200, R"({"leads":[],"rejected":[],"blacklisted":[]})"));
  // The values are profile, name, headline, location and picture link, in that order. Those
  // without a value are sent as null, not dropped.
  std::vector<core::leads::Seen> seen{{"x", "Ann", std::nullopt, "Oslo", std::nullopt}, {"y", {}, {}, {}, {}},
                                      {"z", {}, "CTO", {}, "https://media.licdn.com/p"}};
  std::string text;
  for (int i = 0; i < 1200; ++i) text += "dup ";
  auto answer = testing::run_task(app().executor(), state()->service<state::Leads>().add_with(text, seen));
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 3u);
  const auto details = R"([{"profile":"x","name":"Ann","headline":null,"location":"Oslo","pictureUrl":null},)"
                       R"({"profile":"y","name":null,"headline":null,"location":null,"pictureUrl":null},)"
                       R"({"profile":"z","name":null,"headline":"CTO","location":null,"pictureUrl":"https://media.licdn.com/p"}])";
  for (const auto& r : requests) EXPECT_EQ(json::parse(r.body)["details"].dump(), details);
  // The last batch holds 1200 - 1000 = 200 entries: one "dup" and 199 more, each after a newline.
  // The space that ends the pasted text adds no entry.
  EXPECT_EQ(json::parse(requests[2].body)["text"], [] {
    std::string t = "dup";
    for (int i = 1; i < 200; ++i) t += "\ndup";
    return t;
  }());
}

// The second text consists of separators alone, a no-break space among them, so it yields no
// entries. The answer still has its three lists, all empty.
TEST_F(LeadsTest, adding_nothing_sends_nothing_and_still_announces) {
  start();
  for (auto text : {"", " ,\n\u00A0"}) {
    auto answer = call("add_leads", {{"text", text}});
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), R"({"leads":[],"rejected":[],"blocked":[]})");
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["leads"])"));
}

// The reply uses "blocked", the name in the application's own answer, where "blacklisted" is
// expected from the server. The missing list is an error, not an empty result.
TEST_F(LeadsTest, an_add_answer_without_its_blocked_profiles_is_of_unexpected_shape) {
  start();
  fake().route("POST", "/v1/orgs/o1/leads", Reply::json(200, R"({"leads":[],"rejected":[],"blocked":[]})"));
  EXPECT_EQ(call("add_leads", {{"text", "a"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

// 1200 entries make three batches, and the refusal of the second keeps the third from being sent.
// The error takes the place of the gathered leads, so the announcement is how the caller learns
// that the first batch was added.
TEST_F(LeadsTest, a_later_batch_failing_answers_its_sentence_after_announcing_the_leads_already_added) {
  start();
  fake().route("POST", "/v1/orgs/o1/leads",
               {Reply::json(200, added("a", "r", "b")), Reply::refusal(422, "That text is too long."),
                Reply::json(200, added("c", "r", "b"))});
  std::string text;
  for (int i = 0; i < 1200; ++i) text += "p ";
  fill_run_order();
  auto answer = call("add_leads", {{"text", text}});
  EXPECT_EQ(answer.sentence(), "That text is too long.");
  EXPECT_EQ(fake().requests().size(), 2u);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["leads"])"});
  // The stored snapshot was built before the first batch was added, so it is dropped although the
  // command failed.
  EXPECT_EQ(state()->run_order.get(), nullptr);

  // The first batch failing added nothing: nothing is announced.
  fake().forget_requests();
  // Routing again replaces the reply still queued above; otherwise this call would begin with a
  // success.
  fake().route("POST", "/v1/orgs/o1/leads", Reply::refusal(422, "That text is too long."));
  EXPECT_EQ(call("add_leads", {{"text", text}}).sentence(), "That text is too long.");
  EXPECT_EQ(fake().requests().size(), 1u);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["leads"])"});
}

// An empty text succeeds when signed in, but here the session check comes first. Reading the
// archive is refused in the same way.
TEST_F(LeadsTest, signed_out_adding_sends_nothing_even_for_an_empty_text) {
  start(std::nullopt);
  EXPECT_EQ(call("add_leads", {{"text", ""}}).sentence(), signed_out);
  EXPECT_EQ(call("archived_leads", json::object()).sentence(), signed_out);
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

// The query keeps a fixed order: archived, search, from, limit. Values are percent-encoded, so two
// spaces become %20%20 and the ampersand in "a&b" becomes %26 instead of starting a new parameter.
TEST_F(LeadsTest, reads_archived_leads_a_page_at_a_time_with_the_query_in_order) {
  start();
  fake().route("GET", "/v1/orgs/o1/leads",
               Reply::json(200, R"({"leads":[)" + lead_answer("a") + R"(],"total":3,"next":"b","x":1})"));
  auto page = call("archived_leads", {{"search", "ann  berg"}, {"from", "a&b"}});
  ASSERT_TRUE(page.ok) << page.sentence();
  EXPECT_EQ(page.value.dump(), R"({"leads":[)" + lead_answer("a") + R"(],"total":3,"next":"b"})");
  // A null search is treated like an absent one: the parameter is left out of the target.
  ASSERT_TRUE(call("archived_leads", {{"search", nullptr}}).ok);
  struct Case {
    std::uint32_t size;
    const char* limit;
  };
  // The page size is held between 1 and 100: 0 is raised to 1, 100 stays and 250 is cut to 100.
  // The command itself passes no size and gets 50.
  for (auto [size, limit] : {Case{0, "1"}, Case{100, "100"}, Case{250, "100"}}) {
    ASSERT_TRUE(testing::run_task(app().executor(),
                                  state()->service<state::Leads>().archived_page(std::nullopt, std::nullopt, size))
                    .ok());
    EXPECT_EQ(fake().requests().back().target, std::string("/v1/orgs/o1/leads?archived=true&limit=") + limit);
  }
  auto requests = fake().requests();
  EXPECT_EQ(requests[0].target, "/v1/orgs/o1/leads?archived=true&search=ann%20%20berg&from=a%26b&limit=50");
  EXPECT_EQ(requests[1].target, "/v1/orgs/o1/leads?archived=true&limit=50");

  // A page with neither total nor next is refused, not read as an empty last page.
  fake().route("GET", "/v1/orgs/o1/leads", Reply::json(200, R"({"leads":[]})"));
  EXPECT_EQ(call("archived_leads").sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(announced(), std::vector<std::string>{});
}


// Four leads; b and a are run candidates (b never looked up, so fresh; a known never to have
// posted, so dormant), c and d are not.
void serve_snapshot(testing::FakeApi& fake) {
  // Leads b, c and d omit members such as tagIds, which a lead object may do. Their capitals and
  // Turkish letters feed the search cases.
  fake.route("GET", "/v1/orgs/o1/leads/all",
             Reply::json(200, std::string(R"({"leads":[)") + lead_a +
                                  R"(,{"id":"b","ownerId":"u2","linkedinUrl":"https://www.linkedin.com/in/bo","name":"Bo","headline":"Payments lead","location":"CAIRO","createdAt":2},)"
                                  R"({"id":"c","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/cy","name":"Çağla","headline":"recruiter","location":"İzmir","createdAt":3},)"
                                  R"({"id":"d","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/di","createdAt":4,"stage":"cold"}]})"));
  fake.route("GET", "/v1/orgs/o1/runs/candidates",
             Reply::json(200, R"({"leads":[{"leadId":"a","lookedUp":true,"high":0,"medium":0,"tags":[]},)"
                              R"({"leadId":"b","lookedUp":false,"high":2,"medium":0,"tags":[]}]})"));
  fake.route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
}

// The ids are single letters, so the joined string checks which leads were kept and their order at
// once.
std::string ids_of(const json& page) {
  std::string out;
  for (const auto& l : page.at("leads")) out += l.at("id").get<std::string>();
  return out;
}

TEST_F(LeadsTest, lists_and_counts_the_leads_of_one_snapshot) {
  start();
  serve_snapshot(fake());
  auto first = call("list_leads", {{"query", json::object()}});
  ASSERT_TRUE(first.ok) << first.sentence();
  // Compares only the front of the answer: the opening, the first lead and one more character for
  // the comma after it.
  EXPECT_EQ(first.value.dump().substr(0, std::string(R"({"leads":[)").size() + std::string(lead_a).size() + 1),
            std::string(R"({"leads":[)") + lead_a + ",");
  EXPECT_TRUE(first.value.dump().ends_with(R"(],"total":4,"next":null})")) << first.value.dump();

  struct Case {
    json query;
    const char* kept;
    std::optional<std::string> next;
  };
  const std::vector<Case> cases = {
      {{{"order", "run"}}, "bacd", std::nullopt},
      {{{"order", "run"}, {"limit", 0}}, "b", "a"},
      {{{"limit", 500}}, "abcd", std::nullopt},
      {{{"search", "RECRUITER cairo"}}, "a", std::nullopt},
      {{{"search", "çAĞLA izmir"}}, "", std::nullopt},  // "İ" lower-cases to "i" and a combining dot
      {{{"search", "çAĞLA i̇zmir"}}, "c", std::nullopt},
      {{{"regex", "(?i)fintech|payments"}}, "b", std::nullopt},
      {{{"tiers", {"fresh"}}}, "b", std::nullopt},
      {{{"importance", {"high"}}}, "b", std::nullopt},
      {{{"stages", {"warm", "cold"}}}, "ad", std::nullopt},
      {{{"profiles", json::array()}}, "", std::nullopt},
      {{{"profiles", {"linkedin.com/in/cy/"}}}, "c", std::nullopt},
      {{{"owners", {"u2"}}, {"leadTags", json::array()}}, "b", std::nullopt},
      {{{"cursor", "gone"}}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto page = call("list_leads", {{"query", c.query}});
    ASSERT_TRUE(page.ok) << c.query << ": " << page.sentence();
    EXPECT_EQ(ids_of(page.value), c.kept) << c.query;
    EXPECT_EQ(page.value.at("next").is_null() ? std::nullopt : std::optional(page.value.at("next").get<std::string>()),
              c.next)
        << c.query;
  }
  // The total covers the leads that pass the filters, not those after the cursor: an unknown
  // cursor gives an empty page but still a total of 4.
  EXPECT_EQ(call("list_leads", {{"query", {{"cursor", "gone"}}}}).value.at("total"), 4);

  // The counts ignore the tier filter: asking for active still reports one fresh and one dormant
  // lead. "in/" occurs in all four profile links, so all is 4, while c and d are no candidates and
  // fall in no tier.
  auto counts = call("count_leads", {{"query", {{"tiers", {"active"}}, {"search", "in/"}}}});
  ASSERT_TRUE(counts.ok) << counts.sentence();
  EXPECT_EQ(counts.value.dump(),
            R"({"all":4,"fresh":1,"active":{"all":0,"high":0,"medium":0,"other":0},)"
            R"("quiet":{"all":0,"high":0,"medium":0,"other":0},"dormant":1})");

  auto bad = call("list_leads", {{"query", {{"regex", "("}}}});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.sentence(), "not a valid regular expression: missing ): (");
  EXPECT_EQ(call("count_leads", {{"query", {{"regex", "("}}}}).sentence(), bad.sentence());

  // One set of the three requests served every call.
  for (const char* path : {"/v1/orgs/o1/leads/all", "/v1/orgs/o1/runs/candidates", "/v1/orgs/o1/tags"})
    EXPECT_EQ(fake().count("GET", path), 1u) << path;
  EXPECT_TRUE(announced().empty());
}

// The queries cover an unknown member, a null list, unlisted words, a limit of 2^32, one more than
// 32 unsigned bits hold, a negative limit and an array in place of an object. They are refused
// while the arguments are read, hence no requests. A merely large limit such as 500 is accepted
// and not refused.
TEST_F(LeadsTest, refuses_a_malformed_query_before_any_request) {
  start();
  serve_snapshot(fake());
  const std::vector<json> queries = {
      {{"page", 2}},           {{"tiers", nullptr}},  {{"stages", {"Warm"}}}, {{"order", "newest"}},
      {{"limit", 4294967296}}, {{"limit", -1}},       {{"importance", {"low"}}}, json::array(),
  };
  for (const char* command : {"list_leads", "count_leads"}) {
    for (const auto& q : queries) {
      auto refused = call(command, {{"query", q}});
      EXPECT_FALSE(refused.ok) << command << " " << q;
      // Only the start is compared, because the rest of the sentence depends on what was wrong.
      EXPECT_TRUE(refused.sentence().starts_with("invalid args `query` for command `" + std::string(command) + "`: "))
          << refused.sentence();
    }
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(LeadsTest, answers_the_snapshot_failure_and_sends_nothing_signed_out) {
  start();
  serve_snapshot(fake());
  // Replaces one of the three routes just set. A single refused request fails the whole snapshot,
  // and the second command meets the same refusal, so a failed build is not kept as an empty list.
  fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::refusal(403, "members only"));
  EXPECT_EQ(call("list_leads", {{"query", json::object()}}).sentence(), "members only");
  EXPECT_EQ(call("count_leads", {{"query", json::object()}}).sentence(), "members only");
}

// Signed-out queries are refused before the snapshot is built, so not even its first GET goes out.
TEST_F(LeadsTest, the_query_sends_nothing_signed_out) {
  start(std::nullopt);
  EXPECT_EQ(call("list_leads", {{"query", json::object()}}).sentence(), signed_out);
  EXPECT_EQ(call("count_leads", {{"query", json::object()}}).sentence(), signed_out);
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::commands
