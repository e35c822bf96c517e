/*
 * Drives the proposal tools through the main tool router against a fake HTTP API, so that each
 * test sees both ends: the answer or refusal a caller gets, and the requests sent to the server.
 * The helpers build the server's JSON, and the harness also records what was announced and how
 * often the proposal writer was woken. One fixture starts signed in to the org `o1`, which is why
 * the routes begin with /v1/orgs/o1; the other starts with no session, to show which check comes
 * first.
 */
#include "mcp/proposals.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/main_router.hpp"
#include "support/fake_api.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// A post as the server sends it. With `proposal_id` left null it is an activity nothing was
// written for, the case in which get_activity_proposal has nothing to show.
Json activity(const std::string& id, Json proposal_id = nullptr) {
  return {{"id", id},
          {"leadId", "l1"},
          {"leadUrl", "https://www.linkedin.com/in/ada"},
          {"kind", "post"},
          {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
          {"media", {{"images", Json::array()}}},
          {"tags", Json::array()},
          {"proposalId", std::move(proposal_id)},
          {"createdAt", 1}};
}

// A failed proposal whose error carries `padding` bytes, so that a test sizes its card.
Json proposal(const std::string& id, const std::string& activity_id, std::size_t padding = 0) {
  // The letter x needs no escaping in JSON, so one byte of padding makes the written card exactly
  // one byte longer.
  return {{"id", id},
          {"activityId", activity_id},
          {"kind", "comment"},
          {"status", "failed"},
          {"choices", Json::array()},
          {"suggestion", nullptr},
          {"error", std::string(padding, 'x')},
          {"createdAt", 1},
          {"updatedAt", 2}};
}

// The server sends proposals and activities as two lists side by side; the tool joins them into
// cards through each proposal's `activityId`, so a test has to give both.
Json server_page(std::vector<Json> proposals, std::vector<Json> activities, Json next = nullptr) {
  return {{"proposals", std::move(proposals)}, {"activities", std::move(activities)}, {"next", std::move(next)}};
}

Json choice(std::string text, std::string reason = "r") { return {{"text", std::move(text)}, {"reason", std::move(reason)}}; }

// Takes a string because the letters it repeats can be several bytes long: U+0639 is two bytes in
// UTF-8, so 1,250 of them make 2,500 bytes. That tells a limit counted in characters from one
// counted in bytes.
std::string repeated(const std::string& letter, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += letter;
  return out;
}

// Uses the same router function as the main catalogue, so names, argument schemas and bodies are
// tested together and not the functions alone.
class ProposalTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ProposalTools() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  std::vector<std::string> targets() { return fake().take_targets(); }
};

TEST_F(ProposalTools, list_a_status_asking_the_server_for_the_count_the_paging_rule_gives) {
  struct Case {
    Json arguments;
    const char* target;
  };
  // The targets pin the order of the query as well: status, then `from`, then limit. The cursor
  // travels as `from` with its space written %20, and a null cursor is the same as one left out.
  const Case cases[] = {
      {{{"status", "failed"}}, "GET /v1/orgs/o1/proposals?status=failed&limit=50"},
      {{{"status", "written"}, {"limit", 0}}, "GET /v1/orgs/o1/proposals?status=written&limit=1"},
      {{{"status", "writing"}, {"limit", 500}, {"cursor", "p 9"}}, "GET /v1/orgs/o1/proposals?status=writing&from=p%209&limit=100"},
      {{{"status", "cancelled"}, {"limit", 7}, {"cursor", nullptr}}, "GET /v1/orgs/o1/proposals?status=cancelled&limit=7"},
  };
  // Registered by path without its query, so a wrong limit or cursor still gets a reply and shows
  // up in the comparison of targets below.
  fake().handle("/v1/orgs/o1/proposals", [](const testing::Recorded&) {
    return Reply::json(200, server_page({}, {}).dump());
  });
  for (const auto& c : cases) {
    // Clears the requests of the case before, so that the list compared below holds this case's
    // single request.
    fake().forget_requests();
    // The server's `activities` list is not passed on, and `next` is written as null on the last
    // page, not left out.
    EXPECT_EQ(answer("list_proposals", c.arguments), Json::parse(R"({"proposals":[],"next":null})"));
    EXPECT_EQ(targets(), std::vector<std::string>{c.target}) << c.arguments.dump();
  }
  // Reading changes nothing, so no announcement may follow.
  EXPECT_EQ(announced(), std::vector<std::string>{});

  // The status is the one argument with no default; leaving it out is refused while the arguments
  // are read.
  auto refused = ask("list_proposals", {{"limit", 5}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "failed to deserialize parameters: missing field `status`");
}

// Cards are measured as the answer writes them; the page keeps its leading cards within 40,000
// bytes, at least one, and then points at the first proposal left out (not at its activity).
TEST_F(ProposalTools, cut_a_page_to_the_answer_budget_by_proposal_id) {
  // A first round without padding measures both cards as the tool writes them, so the cases below
  // stay exact when a card gains or loses a member.
  fake().route("GET", "/v1/orgs/o1/proposals?status=failed&limit=50",
               Reply::json(200, server_page({proposal("p1", "a1"), proposal("p2", "a2")}, {activity("a1"), activity("a2")}).dump()));
  const Json measured = answer("list_proposals", {{"status", "failed"}});
  ASSERT_EQ(measured["proposals"].size(), 2u);
  // The second card must carry its own activity, which shows the join goes by id.
  EXPECT_EQ(measured["proposals"][1]["activity"]["id"], "a2");
  const std::size_t first = measured["proposals"][0].dump().size();
  const std::size_t second = measured["proposals"][1].dump().size();

  struct Case {
    const char* name;
    std::size_t first_padding;
    std::size_t second_padding;
    Json server_next;
    std::size_t kept;
    Json next;
  };
  // The padding that brings both cards to 40,000 bytes together: had they measured 400 and 400, it
  // would be 39,200. The commas and the object around the cards don't count, or the first case
  // would already be cut.
  const std::size_t exact = 40000 - first - second;
  // A cut replaces the server's cursor, even a null one, or the dropped p2 could never be reached.
  // A first card over the budget is still kept, since an empty page pointing back at p1 would
  // never move on.
  const Case cases[] = {
      {"exactly the budget", 0, exact, "p3", 2, "p3"},
      {"a byte over", 0, exact + 1, "p3", 1, "p2"},
      {"cut when the server had no more", 0, exact + 1, nullptr, 1, "p2"},
      {"the first card alone over it", 40000, 0, "p3", 1, "p2"},
  };
  for (const auto& c : cases) {
    // Registers the same target again for each case; the newest reply is the one that must answer.
    fake().route("GET", "/v1/orgs/o1/proposals?status=failed&limit=50",
                 Reply::json(200, server_page({proposal("p1", "a1", c.first_padding), proposal("p2", "a2", c.second_padding)},
                                              {activity("a1"), activity("a2")}, c.server_next)
                                      .dump()));
    const Json page = answer("list_proposals", {{"status", "failed"}});
    // Stops the test on a wrong count, because the next check indexes into the list.
    ASSERT_EQ(page["proposals"].size(), c.kept) << c.name;
    EXPECT_EQ(page["proposals"][0]["proposal"]["id"], "p1") << c.name;
    EXPECT_EQ(page["next"], c.next) << c.name;
  }
}

// The ids hold a slash and a space on purpose: they are percent-encoded in the request path, yet
// the sentence must give them back as typed.
TEST_F(ProposalTools, name_the_id_as_given_when_there_is_nothing_to_show) {
  fake().route("GET", "/v1/orgs/o1/proposals/p%2F1", Reply::refusal(404, "No such proposal."));
  fake().route("GET", "/v1/orgs/o1/activities/a%201", Reply::refusal(404, "No such activity."));
  fake().route("GET", "/v1/orgs/o1/activities/a2", Reply::json(200, activity("a2").dump()));
  // Activity a3 names a proposal the server no longer has, so the lookup takes two requests and
  // still ends in the sentence about the activity.
  fake().route("GET", "/v1/orgs/o1/activities/a3", Reply::json(200, activity("a3", "gone").dump()));
  fake().route("GET", "/v1/orgs/o1/proposals/gone", Reply::refusal(404, "No such proposal."));
  fake().route("GET", "/v1/orgs/o1/proposals/p2/transcript", Reply::refusal(404, "No transcript."));
  struct Case {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
  const Case cases[] = {
      {"get_proposal", {{"proposalId", "p/1"}}, "no proposal with id p/1"},
      {"get_activity_proposal", {{"activityId", "a 1"}}, "activity a 1 has no proposal"},
      {"get_activity_proposal", {{"activityId", "a2"}}, "activity a2 has no proposal"},
      {"get_activity_proposal", {{"activityId", "a3"}}, "activity a3 has no proposal"},
      {"get_proposal_transcript", {{"proposalId", "p2"}},
       "proposal p2 has no transcript: still being written, or written before transcripts were kept"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.tool, c.arguments), c.sentence) << c.arguments.dump();
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

TEST_F(ProposalTools, show_one_proposal_with_its_activity_its_activitys_own_and_a_transcript) {
  fake().route("GET", "/v1/orgs/o1/proposals/p1", Reply::json(200, proposal("p1", "a1").dump()));
  // A missing activity must not fail the card: the proposal is still shown, with a null beside it.
  fake().route("GET", "/v1/orgs/o1/activities/a1", Reply::refusal(404, "No such activity."));
  // Activity a2 names p1 while p1 itself names a1, so the answer below proves that the lookup
  // follows the activity's `proposalId` and not the proposal's `activityId`.
  fake().route("GET", "/v1/orgs/o1/activities/a2", Reply::json(200, activity("a2", "p1").dump()));
  const Json stored{{"system", "s"},  {"prompt", "p"},      {"images", Json::array()}, {"schema", {{"type", "object"}}},
                    {"tools", Json::array()}, {"folders", Json::array()}, {"attempts", Json::array()}};
  fake().route("GET", "/v1/orgs/o1/proposals/p1/transcript", Reply::json(200, stored.dump()));

  const Json card = answer("get_proposal", {{"proposalId", "p1"}});
  EXPECT_EQ(card["proposal"], proposal("p1", "a1"));
  EXPECT_EQ(card["activity"], nullptr) << "the server no longer has the activity";
  EXPECT_EQ(answer("get_activity_proposal", {{"activityId", "a2"}}), proposal("p1", "a1")) << "not wrapped";
  const Json transcript = answer("get_proposal_transcript", {{"proposalId", "p1"}});
  ASSERT_TRUE(transcript.contains("transcript")) << transcript.dump();
  // Json is the kind that keeps members in the order written, so this comparison pins the order of
  // the transcript's members as well as their names.
  Json keys = Json::array();
  for (const auto& [key, value] : transcript["transcript"].items()) keys.push_back(key);
  EXPECT_EQ(keys, Json::parse(R"(["system","prompt","images","schema","tools","folders","attempts"])"));
}

TEST_F(ProposalTools, refuse_a_new_suggestion_or_new_choices_in_the_checks_order_sending_nothing) {
  // A braced list becomes a JSON object only if every element is a pair starting with a string;
  // these elements are objects, so it becomes an array.
  const Json three{choice("one"), choice("two"), choice("three")};
  struct Case {
    const char* tool;
    Json arguments;
    std::string sentence;
  };
  // Several cases break two rules at once to pin which is told: the count comes before the pick (0
  // choices with pick 7), and the choices are then taken in turn (choice 1 too long before choice
  // 2 empty). A reason made of whitespace counts as none, the wide space U+3000 included, and the
  // last case is 1,251 characters though 2,502 bytes.
  const Case cases[] = {
      {"suggest_proposal",
       {{"proposalId", "p1"}, {"suggestion", {{"reaction", "like"}, {"action", "none"}, {"reason", " \n\t\u3000"}}}},
       "the suggestion needs a reason"},
      {"revise_proposal", {{"proposalId", "p1"}, {"choices", Json::array()}, {"pick", 7}}, "0 choices instead of 3"},
      {"revise_proposal", {{"proposalId", "p1"}, {"choices", {choice("a"), choice("b")}}, {"pick", 1}},
       "2 choices instead of 3"},
      {"revise_proposal", {{"proposalId", "p1"}, {"choices", {choice("a"), choice("b"), choice("c"), choice("d")}}, {"pick", 9}},
       "4 choices instead of 3"},
      {"revise_proposal", {{"proposalId", "p1"}, {"choices", three}, {"pick", 0}}, "pick 0 is not 1, 2 or 3"},
      {"revise_proposal", {{"proposalId", "p1"}, {"choices", three}, {"pick", 4}}, "pick 4 is not 1, 2 or 3"},
      {"revise_proposal", {{"proposalId", "p1"}, {"choices", {choice("a"), choice("  "), choice("")}}, {"pick", 1}},
       "choice 2 has no text"},
      {"revise_proposal",
       {{"proposalId", "p1"}, {"choices", {choice(std::string(1251, 'a')), choice(""), choice("c")}}, {"pick", 1}},
       "choice 1 is 1251 characters, over 1250"},
      {"revise_proposal",
       {{"proposalId", "p1"}, {"choices", {choice("a"), choice("b"), choice(repeated("\u0639", 1251))}}, {"pick", 3}},
       "choice 3 is 1251 characters, over 1250"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.tool, c.arguments), c.sentence) << c.arguments.dump();

  // A choice may also come as an array of text then reason. One element is too few, and that is
  // refused while reading, before the count or the pick is looked at.
  auto one_value =
      ask("revise_proposal", Json::parse(R"({"proposalId":"p1","choices":[["only text"],["a","b"],["c","d"]],"pick":1})"));
  ASSERT_FALSE(one_value.ok());
  EXPECT_EQ(one_value.error().message,
            "failed to deserialize parameters: invalid length 1, expected struct Revised with 2 elements");

  // A member it does not name is told alone, and only once the three it does name have read.
  const std::pair<Json, const char*> strangers[] = {
      {{{"note", "x"}, {"proposalId", "p1"}, {"choices", three}, {"pick", 1}}, "unknown field `note`"},
      {{{"proposalId", "p1"}, {"choices", three}, {"pick", 1}, {"note", "x"}, {"more", 1}}, "unknown field `note`"},
      {{{"note", "x"}}, "missing field `proposalId`"},
      {{{"proposalId", "p1"}, {"note", "x"}, {"choices", three}}, "missing field `pick`"},
      {{{"proposalId", "p1"}, {"note", "x"}, {"choices", three}, {"pick", -1}},
       "invalid value: integer `-1`, expected usize"},
  };
  // With two unknown members, `note` and `more`, the message tells the first alone; a known member
  // that is missing or unreadable is told ahead of both.
  for (const auto& [arguments, reason] : strangers) {
    auto refused = ask("revise_proposal", arguments);
    ASSERT_FALSE(refused.ok()) << arguments.dump();
    EXPECT_EQ(refused.error().message, std::string("failed to deserialize parameters: ") + reason) << arguments.dump();
  }
  // Holds for every refusal above: each came before a request was made.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

TEST_F(ProposalTools, send_the_checked_suggestion_and_choices_trimmed_and_announce_proposals_once) {
  // The tool's answer must equal this reply whole, so the server's version of the proposal is
  // passed on and not one put together from the arguments.
  Json changed = proposal("p/1", "a1");
  changed["status"] = "written";
  fake().route("PUT", "/v1/orgs/o1/proposals/p%2F1/suggestion", Reply::json(200, changed.dump()));
  fake().route("PUT", "/v1/orgs/o1/proposals/p%2F1/choices", Reply::json(200, changed.dump()));

  EXPECT_EQ(answer("suggest_proposal",
                   {{"proposalId", "p/1"},
                    {"suggestion", {{"reaction", "insightful"}, {"action", "comment"}, {"reason", "\n  Asks a question. \t"}}}}),
            changed);
  // One announcement per accepted change: a list of topics written as JSON, here with `proposals`
  // alone.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["proposals"])"});

  // Exactly at the limit in characters and twice that in bytes, so it passes only if characters
  // are counted.
  const std::string arabic = repeated("\u0639", 1250);
  // The first choice is 1,253 characters as given and 1,250 once trimmed, so being accepted shows
  // that the length is taken after trimming. An empty reason is allowed here, unlike in a
  // suggestion.
  EXPECT_EQ(answer("revise_proposal", {{"proposalId", "p/1"},
                                       {"choices", {choice("  " + std::string(1250, 'a') + "\n", " why "), Json::array({arabic, ""}), choice("c")}},
                                       {"pick", 2}}),
            changed)
      << "a choice in the array form reads as text then reason";
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["proposals"])"});

  const auto sent = fake().requests();
  ASSERT_EQ(sent.size(), 2u);
  // Compared as text, which pins the members' order and spacing in the body; the longer body below
  // is compared as parsed JSON.
  EXPECT_EQ(sent[0].body, R"({"reaction":"insightful","action":"comment","reason":"Asks a question."})");
  EXPECT_EQ(Json::parse(sent[1].body),
            (Json{{"choices", {choice(std::string(1250, 'a'), "why"), choice(arabic, ""), choice("c")}}, {"pick", 2}}));
}

TEST_F(ProposalTools, pass_on_a_refused_change_without_announcing_it) {
  fake().route("PUT", "/v1/orgs/o1/proposals/p1/suggestion", Reply::refusal(409, "The proposal is being written."));
  fake().route("PUT", "/v1/orgs/o1/proposals/p1/choices", Reply::refusal(404, "No such proposal."));
  EXPECT_FALSE(failure("suggest_proposal",
                       {{"proposalId", "p1"}, {"suggestion", {{"reaction", "like"}, {"action", "repost"}, {"reason", "r"}}}})
                   .empty());
  EXPECT_FALSE(
      failure("revise_proposal", {{"proposalId", "p1"}, {"choices", {choice("a"), choice("b"), choice("c")}}, {"pick", 1}})
          .empty());
  // Both changes reached the server, so the failures are its refusals and not the local checks.
  EXPECT_EQ(fake().requests().size(), 2u);
  EXPECT_EQ(announced(), std::vector<std::string>{});
}

// A conflict is no failure: the writer is woken and `proposals` announced as after a retry taken.
TEST_F(ProposalTools, retry_a_proposal_waking_the_writer_unless_the_request_failed) {
  struct Case {
    const char* id;
    Reply reply;
    std::optional<bool> changed;  // none: the call fails
  };
  // Taken, conflict, unknown proposal, and a 200 whose body is not a whole proposal; the last
  // fails like the third, so a good status alone is not enough.
  const Case cases[] = {
      {"p1", Reply::json(200, proposal("p1", "a1").dump()), true},
      {"p2", Reply::refusal(409, "Not failed or cancelled."), false},
      {"p3", Reply::refusal(404, "No such proposal."), std::nullopt},
      {"p4", Reply::json(200, R"({"id":"p4"})"), std::nullopt},
  };
  // writer_wakes() counts from the start of the test, so the expected number is kept across the
  // cases: 1 after p1, then 2 from p2 to the end.
  int wakes = 0;
  for (const auto& c : cases) {
    fake().route("POST", std::string("/v1/orgs/o1/proposals/") + c.id + "/retry", c.reply);
    // Asks whether there is a value, not whether it is true: p2 holds false and still belongs in
    // the branch of calls that succeed.
    if (c.changed) {
      EXPECT_EQ(answer("retry_proposal", {{"proposalId", c.id}}), (Json{{"changed", *c.changed}})) << c.id;
      ++wakes;
      EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["proposals"])"}) << c.id;
    } else {
      EXPECT_FALSE(failure("retry_proposal", {{"proposalId", c.id}}).empty()) << c.id;
      EXPECT_EQ(announced_since(), std::vector<std::string>{}) << c.id;
    }
    EXPECT_EQ(writer_wakes(), wakes) << c.id;
  }
  for (const auto& r : fake().requests()) EXPECT_EQ(r.body, "{}");
}

class SignedOutProposalTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  SignedOutProposalTools() : ToolHarness(&main_tool_router) {}
  void SetUp() override { start(std::nullopt); }
};

// A blank reason is told even when signed out; once the reason is filled in, the same call gets as
// far as the missing session. Neither may wake the writer or send anything.
TEST_F(SignedOutProposalTools, check_the_input_before_the_sign_in) {
  const Json blank{{"proposalId", "p1"}, {"suggestion", {{"reaction", "like"}, {"action", "none"}, {"reason", "  "}}}};
  EXPECT_EQ(failure("suggest_proposal", blank), "the suggestion needs a reason");
  Json given = blank;
  given["suggestion"]["reason"] = "r";
  EXPECT_EQ(failure("suggest_proposal", given), "You're signed out. Sign in again.");
  EXPECT_EQ(failure("retry_proposal", {{"proposalId", "p1"}}), "You're signed out. Sign in again.");
  EXPECT_EQ(writer_wakes(), 0);
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
