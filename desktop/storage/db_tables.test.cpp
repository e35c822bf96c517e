// The rules the tables of a file at the last version hold, and where deletions cascade.
#include <gtest/gtest.h>

#include <string_view>

#include "storage/db_file.test.hpp"

namespace quorvel::db {
namespace {

// Rows most cases build on: a lead with a run, a scrape, a post and a comment, a proposal on the post
// with an engagement, a chat with a message, and a tag.
constexpr std::string_view base_rows = R"sql(
INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1', 'https://www.linkedin.com/in/ada', 1);
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s1', 'r1', 'l1', 'posts', 1);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at)
  VALUES ('a1', 'l1', 's1', 'post', '100', 'u', '{}', 1);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, target_url, raw, created_at)
  VALUES ('a2', 'l1', 's1', 'comment', '200', 'u', 't', '{}', 1);
INSERT INTO proposals (id, activity_id, kind, created_at, updated_at) VALUES ('p1', 'a1', 'comment', 1, 1);
INSERT INTO engagements (id, activity_id, part, text, source, made_at, created_at)
  VALUES ('e1', 'a1', 'comment', 'Well said', 'manual', 1, 1);
INSERT INTO chats (id, created_at, updated_at) VALUES ('c1', 1, 1);
INSERT INTO messages (id, chat_id, role, text, created_at) VALUES ('m1', 'c1', 'user', 'hi', 1);
INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t1', 'Job post', 'Hiring', 1, 1);
)sql";

// One row of the table-driven test below. The loop plays each case against the same starting rows
// and undoes it afterwards, so a case can neither lean on what another one wrote nor be disturbed
// by it, and the order of cases carries no meaning.
struct Case {
  // Printed in front of the failure messages; it is what tells one case from another there, since
  // they all fail at the same few lines.
  std::string_view what;
  // Statements are parted at the last semicolon, so the judged one must not end with a semicolon
  // or hold one inside a quoted value: the split would then fall in the wrong place.
  std::string_view sql;  // the last statement is the one judged; any before it must pass
  // False asks for more than a failure: the statement must be refused by a constraint. A statement
  // that fails for another reason, such as a misspelt column, fails the test.
  bool accepted;
};

// Each case runs in a transaction of its own: the base rows go in, then the case's preparing
// statements, then the judged one, and a rollback clears it all. That is why so many cases can
// insert an 'l2', 'r2' or 'e2' without meeting each other's rows.
TEST_F(DbFile, the_tables_hold_their_rules) {
  // One file serves all the cases. It stays without base rows between them, as nothing in the loop
  // is ever committed.
  auto database = open_fresh();
  ASSERT_TRUE(database);
  // A refused case should break one rule and be valid otherwise, because the loop can't tell which
  // constraint refused it. New rows therefore take ids the base rows don't use: 'the same activity
  // found twice' inserts 'a3' with the external id '100' of 'a1', so the clash is not one of ids.
  // Many refusals also have an accepted neighbour that differs in one point: the counted post
  // passes with all its counts and is refused once funny_count is left out.
  const std::vector<Case> cases = {
      // settings
      {"run-budget 0", "INSERT INTO settings VALUES ('run-budget', '0')", true},
      {"run-budget 250", "INSERT INTO settings VALUES ('run-budget', '250')", true},
      {"run-budget 1.50", "INSERT INTO settings VALUES ('run-budget', '1.50')", false},
      {"run-budget empty", "INSERT INTO settings VALUES ('run-budget', '')", false},
      {"run-budget -5", "INSERT INTO settings VALUES ('run-budget', '-5')", false},
      {"run-budget with a space", "INSERT INTO settings VALUES ('run-budget', '1 0')", false},
      {"an earlier key", "INSERT INTO settings VALUES ('posts-budget', '5')", false},
      {"the old daily budget", "INSERT INTO settings VALUES ('daily-budget', '5')", false},
      {"an unknown key", "INSERT INTO settings VALUES ('theme', 'dark')", false},
      {"a known model", "INSERT INTO settings VALUES ('model', 'claude-fable-5-1')", true},
      {"an unknown model", "INSERT INTO settings VALUES ('model', 'claude-sonnet')", false},
      {"a known effort", "INSERT INTO settings VALUES ('effort', 'xhigh')", true},
      {"an unknown effort", "INSERT INTO settings VALUES ('effort', 'extreme')", false},
      {"empty instructions", "INSERT INTO settings VALUES ('instructions', '')", true},
      {"a null value", "INSERT INTO settings VALUES ('instructions', NULL)", false},
      // leads
      {"a lead link in other letter case",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'HTTPS://WWW.LINKEDIN.COM/IN/bo', 1)", true},
      {"a lead link over http",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'http://www.linkedin.com/in/bo', 1)", false},
      {"a lead link with no slug",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/in/', 1)", false},
      {"a company page as a lead",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/company/x', 1)",
       false},
      {"the same lead twice",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/in/ada', 1)", false},
      {"a blob as a lead's name",
       "INSERT INTO leads (id, linkedin_url, name, created_at) VALUES ('l2', 'https://www.linkedin.com/in/bo', x'00', 1)",
       false},
      // runs
      {"a scheduled run with its slot",
       "INSERT INTO runs (id, \"trigger\", slot, started_at) VALUES ('r2', 'scheduled', '2026-10-10T08:00', 1)", true},
      {"a manual run with a slot",
       "INSERT INTO runs (id, \"trigger\", slot, started_at) VALUES ('r2', 'manual', '2026-10-10T08:00', 1)", false},
      {"a scheduled run without a slot",
       "INSERT INTO runs (id, \"trigger\", started_at) VALUES ('r2', 'scheduled', 1)", false},
      {"a slot in another form",
       "INSERT INTO runs (id, \"trigger\", slot, started_at) VALUES ('r2', 'scheduled', '2026-10-10 08:00', 1)",
       false},
      {"a running run with its end",
       "INSERT INTO runs (id, \"trigger\", started_at, finished_at) VALUES ('r2', 'manual', 1, 2)", false},
      {"a finished run without its end",
       "INSERT INTO runs (id, \"trigger\", status, started_at) VALUES ('r2', 'manual', 'succeeded', 1)", false},
      {"planned tiers that are not JSON", "UPDATE runs SET planned_tiers = '{fresh' WHERE id = 'r1'", false},
      // scrapes
      {"a succeeded scrape with its counts",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'succeeded', 3, 2, 1, 2)",
       true},
      {"a succeeded scrape without counts",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'succeeded', 1, 2)",
       false},
      {"a failed scrape without its error",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'failed', 1, 2)",
       false},
      {"more added than found",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'succeeded', 2, 3, 1, 2)",
       false},
      {"a second scrape of one source",
       "INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s2', 'r1', 'l1', 'posts', 1)", false},
      {"a scrape of a lead that does not exist",
       "INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s2', 'r1', 'nobody', 'comments', 1)",
       false},
      // activities
      {"a post counted with all its counts",
       "UPDATE activities SET counted_at = 5, reaction_count = 1, comment_count = 0, share_count = 0, like_count = 1, "
       "celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0, funny_count = 0 WHERE id = 'a1'",
       true},
      {"a post counted with a count missing",
       "UPDATE activities SET counted_at = 5, reaction_count = 1, comment_count = 0, share_count = 0, like_count = 1, "
       "celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0 WHERE id = 'a1'",
       false},
      {"a count without counted_at", "UPDATE activities SET like_count = 1 WHERE id = 'a1'", false},
      {"a negative count",
       "UPDATE activities SET counted_at = 5, reaction_count = -1, comment_count = 0, share_count = 0, like_count = 1, "
       "celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0, funny_count = 0 WHERE id = 'a1'",
       false},
      {"a comment with counted_at", "UPDATE activities SET counted_at = 5 WHERE id = 'a2'", false},
      {"a comment without its target", "UPDATE activities SET target_url = NULL WHERE id = 'a2'", false},
      {"a repost with its target", "UPDATE activities SET target_url = 't' WHERE id = 'a1'", true},
      {"the same activity found twice",
       "INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at) "
       "VALUES ('a3', 'l1', 's1', 'post', '100', 'u', '{}', 1)",
       false},
      {"a raw item that is not JSON", "UPDATE activities SET raw = 'not json' WHERE id = 'a1'", false},
      {"an unknown importance", "UPDATE activities SET importance = 'urgent' WHERE id = 'a1'", false},
      {"a snooze at 0", "UPDATE activities SET snoozed_until = 0 WHERE id = 'a1'", false},
      {"an empty summary", "UPDATE activities SET summary = '' WHERE id = 'a1'", false},
      // tags
      {"a tag differing only in letter case",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'job post', 'd', 1, 1)", false},
      {"two tags at one priority",
       "UPDATE tags SET priority = 0 WHERE id = 't1';"
       "INSERT INTO tags (id, name, description, created_at, updated_at, priority) VALUES ('t2', 'Funding', 'd', 1, 1, 0)",
       false},
      {"several tags without a priority",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'Funding', 'd', 1, 1);"
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t3', 'Launch', 'd', 1, 1)",
       true},
      {"a negative priority", "UPDATE tags SET priority = -1 WHERE id = 't1'", false},
      {"a tag with an empty description",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'Funding', '', 1, 1)", false},
      // deletions
      {"deleting a lead with activities", "DELETE FROM leads WHERE id = 'l1'", false},
      {"deleting a lead with profile views only",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/in/bo', 1);"
       "INSERT INTO profile_views (id, lead_id, viewed_at, precision, created_at) VALUES ('v1', 'l2', 1, 60000, 1);"
       "DELETE FROM leads WHERE id = 'l2'",
       false},
      // choices
      {"a second pick",
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 1, 'a', 'r', 1);"
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k2', 'p1', 2, 'b', 'r', 1)",
       false},
      {"three choices, one picked",
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 1, 'a', 'r', 0);"
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k2', 'p1', 2, 'b', 'r', 1);"
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k3', 'p1', 3, 'c', 'r', 0)",
       true},
      {"a fourth position",
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 4, 'a', 'r', 0)",
       false},
      // proposals
      {"a reply with a suggestion",
       "INSERT INTO proposals (id, activity_id, kind, suggested_reaction, suggested_action, suggestion_reason, "
       "created_at, updated_at) VALUES ('p2', 'a2', 'reply', 'like', 'none', 'why', 1, 1)",
       false},
      {"a suggestion with two of its three parts",
       "UPDATE proposals SET suggested_reaction = 'like', suggested_action = 'none' WHERE id = 'p1'", false},
      {"a whole suggestion",
       "UPDATE proposals SET suggested_reaction = 'love', suggested_action = 'repost', suggestion_reason = 'why' "
       "WHERE id = 'p1'",
       true},
      {"a failed proposal without its error", "UPDATE proposals SET status = 'failed' WHERE id = 'p1'", false},
      {"a written proposal with an error",
       "UPDATE proposals SET status = 'written', error = 'x' WHERE id = 'p1'", false},
      {"a second proposal for one activity",
       "INSERT INTO proposals (id, activity_id, kind, created_at, updated_at) VALUES ('p2', 'a1', 'comment', 1, 1)",
       false},
      // engagements
      {"a reaction without its reaction",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'manual', 1, 1)",
       false},
      {"a reaction with a text",
       "INSERT INTO engagements (id, activity_id, part, reaction, text, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'like', 'hi', 'manual', 1, 1)",
       false},
      {"a repost taken back",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, undone_at, created_at) "
       "VALUES ('e2', 'a1', 'repost', 'manual', 1, 2, 1)",
       false},
      {"a reaction taken back",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, undone_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'funny', 'extension', 1, 2, 1)",
       true},
      {"a scheduled comment without its URN",
       "INSERT INTO engagements (id, activity_id, part, text, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'comment', 'hi', 'schedule', 1, 1)",
       false},
      {"a scheduled repost without its URN",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'repost', 'schedule', 1, 1)",
       false},
      {"a scheduled reaction without a URN",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'like', 'schedule', 1, 1)",
       true},
      {"an unknown reaction",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'PRAISE', 'manual', 1, 1)",
       false},
      // schedules
      {"a second open schedule of one part",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 1, 1, 1);"
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d2', 'p1', 'repost', 'sending', 1, 1, 1)",
       false},
      {"a second schedule of one part once the first is cancelled",
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 'cancelled', 1, 1, 1);"
       "INSERT INTO schedules (id, proposal_id, part, status, error, due_at, created_at, updated_at) "
       "VALUES ('d2', 'p1', 'repost', 'failed', 'refused', 1, 1, 1);"
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d3', 'p1', 'repost', 1, 1, 1)",
       true},
      {"a done schedule without its engagement",
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 'done', 1, 1, 1)",
       false},
      {"a done schedule with its engagement",
       "INSERT INTO schedules (id, proposal_id, part, text, status, engagement_id, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'comment', 'Well said', 'done', 'e1', 1, 1, 1)",
       true},
      {"a failed schedule without its error",
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 'failed', 1, 1, 1)",
       false},
      {"a comment schedule without its text",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'comment', 1, 1, 1)",
       false},
      {"deleting a proposal that still has schedules",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 1, 1, 1);"
       "DELETE FROM proposals WHERE id = 'p1'",
       false},
      // responses
      {"one reply recorded twice",
       "INSERT INTO responses (id, engagement_id, part, text, linkedin_urn, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reply', 'Thanks', 'urn:li:comment:(activity:1,2)', 'Bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, text, linkedin_urn, by_name, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reply', 'Thanks!', 'urn:li:comment:(activity:1,2)', 'Bo', 1, 1)",
       false},
      {"two reactions by one profile",
       "INSERT INTO responses (id, engagement_id, part, reaction, by_name, by_url, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reaction', 'like', 'Bo', 'https://www.linkedin.com/in/bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, reaction, by_name, by_url, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reaction', 'love', 'Bo B.', 'https://www.linkedin.com/in/bo', 1, 1)",
       false},
      {"two reactions by one name without a profile",
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reaction', 'Bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reaction', 'Bo', 1, 1)",
       false},
      {"reactions by two people",
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reaction', 'Bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, by_name, by_url, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reaction', 'Bo', 'https://www.linkedin.com/in/bo', 1, 1)",
       true},
      {"a reply without its URN",
       "INSERT INTO responses (id, engagement_id, part, text, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reply', 'Thanks', 'Bo', 1, 1)",
       false},
      // messages
      {"a tool message without its status",
       "INSERT INTO messages (id, chat_id, role, text, tool_input, created_at) "
       "VALUES ('m2', 'c1', 'tool', 'list_proposals', '{}', 1)",
       false},
      {"a tool message without its input",
       "INSERT INTO messages (id, chat_id, role, text, tool_status, created_at) "
       "VALUES ('m2', 'c1', 'tool', 'list_proposals', 'running', 1)",
       false},
      {"a whole tool message",
       "INSERT INTO messages (id, chat_id, role, text, tool_input, tool_status, tool_output, created_at) "
       "VALUES ('m2', 'c1', 'tool', 'list_proposals', '{}', 'done', '[]', 1)",
       true},
      {"tool output on a user message", "UPDATE messages SET tool_output = 'x' WHERE id = 'm1'", false},
      {"a page address without its title", "UPDATE messages SET page_url = 'https://a.b' WHERE id = 'm1'", false},
      {"a page with its title", "UPDATE messages SET page_url = 'https://a.b', page_title = 'A' WHERE id = 'm1'", true},
      {"an image of an unread type",
       "INSERT INTO message_images (id, message_id, position, media_type, data) VALUES ('i1', 'm1', 0, 'image/bmp', x'01')",
       false},
      {"an empty image",
       "INSERT INTO message_images (id, message_id, position, media_type, data) VALUES ('i1', 'm1', 0, 'image/png', x'')",
       false},
      // refs
      {"a ref",
       "INSERT INTO refs (id, urn, url, page_url, posted_at, precision, media, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', 5, 86400000, '[{\"kind\":\"video\",\"coverUrl\":\"c\"}]', 1, 1)",
       true},
      {"a ref without the urn:li: start",
       "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) VALUES ('f1', 'activity:7', 'u', 'p', 1, 1)",
       false},
      {"a ref without a digit at the end of its URN",
       "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:x7', 'u', 'p', 1, 1)",
       false},
      {"a ref time without its precision",
       "INSERT INTO refs (id, urn, url, page_url, posted_at, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', 5, 1, 1)",
       false},
      {"ref media as an object",
       "INSERT INTO refs (id, urn, url, page_url, media, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', '{}', 1, 1)",
       false},
      {"ref media that is not JSON",
       "INSERT INTO refs (id, urn, url, page_url, media, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', '[', 1, 1)",
       false},
      // usage, researches, knowledge
      {"more active leads than leads",
       "INSERT INTO usage (id, run_id, source, leads, active, budget, returned, created_at) "
       "VALUES ('g1', 'r1', 'posts', 2, 3, 10, 0, 1)",
       false},
      {"a negative cost",
       "INSERT INTO researches (id, profile_url, details, posts, comments, returned, cost_usd, created_at) "
       "VALUES ('x1', 'https://www.linkedin.com/in/bo', 1, 0, 0, 0, -0.5, 1)",
       false},
      {"one folder twice",
       "INSERT INTO folders (id, path, created_at) VALUES ('o1', '/a', 1);"
       "INSERT INTO folders (id, path, created_at) VALUES ('o2', '/a', 2)",
       false},
      {"a transcript that is not JSON",
       "INSERT INTO transcripts (proposal_id, body, created_at) VALUES ('p1', 'x', 1)", false},
  };
  // A failed EXPECT lets the loop go on to the rollback and the next case, while a failed ASSERT
  // ends the whole test. The ASSERTs are kept for the steps without which the later cases would
  // mean nothing.
  for (const auto& c : cases) {
    // Taken anew for each case and held to the end of the loop body, so that BEGIN, the case's
    // statements and ROLLBACK all go through the same handle.
    auto conn = database->lock();
    ASSERT_TRUE(conn->exec("BEGIN").ok());
    // Inserted again for every case, since the last rollback took them away. These rows must
    // themselves keep every rule: if a changed schema refuses one of them, the test stops here at
    // the first case.
    ASSERT_TRUE(conn->exec(base_rows).ok());
    // A local view that can be narrowed to the last statement; the case itself is const. For a
    // case of one statement it stays the whole text.
    std::string_view sql = c.sql;
    // Searching from the end leaves any number of preparing statements in front. 'three choices,
    // one picked' has two semicolons: the inserts of 'k1' and 'k2' run together as preparation,
    // and only the insert of 'k3' is judged.
    const auto split = sql.rfind(';');
    // Without this test a case of one statement would run twice: substr(0, npos) is the whole
    // text, and npos + 1 wraps round to 0, which gives the whole text again. An accepted insert
    // would then be refused over its own id.
    if (split != std::string_view::npos) {
      // The view stops in the middle of a string literal, at the semicolon, with no terminating
      // zero there, so this relies on exec going by the view's length. Were the length ignored,
      // the judged statement would run here as well.
      auto before = conn->exec(sql.substr(0, split));
      // This keeps a refusal from being credited to the wrong statement: in 'a second pick' the
      // first pick, 'k1', has to go in before refusing 'k2' says anything. The error is read only
      // when the check fails, because GoogleTest evaluates what is streamed into an assertion only
      // then.
      EXPECT_TRUE(before.ok()) << c.what << ": " << before.error().message;
      // The one added skips the semicolon itself. For 'a negative priority', which has none, this
      // line is not reached; for 'two tags at one priority' what remains is the INSERT of 't2'.
      sql = sql.substr(split + 1);
    }
    // Only constraints checked at the statement itself can show here. SQLite puts off a deferred
    // foreign key until COMMIT, and no case commits, so a row breaking one would count as
    // accepted.
    auto judged = conn->exec(sql);
    if (c.accepted) {
      // Accepted cases guard against rules that are too strict, such as a unique index that covers
      // too much: 'several tags without a priority' must pass although two tags at priority 0 must
      // not.
      EXPECT_TRUE(judged.ok()) << c.what << ": " << judged.error().message;
    } else {
      // There is no error to print when the statement went through, so the message names the case
      // alone.
      EXPECT_FALSE(judged.ok()) << c.what << " was accepted";
      // Needed because the arguments of EXPECT_EQ are evaluated at once, unlike a streamed
      // message: without the test, error() would be read from a result that holds none.
      if (!judged.ok()) {
        // SQLite's extended result codes keep the primary code in the low byte, and 19 is
        // SQLITE_CONSTRAINT. A failed CHECK is 275, which is 256 + 19, and a failed foreign key is
        // 787, which is 3 * 256 + 19; both come out as 19. A syntax error or an unknown column
        // gives 1 and fails the case. So does a CHECK whose JSON function raises an error on
        // malformed text, such as the ref media '[', instead of yielding false.
        EXPECT_EQ(judged.error().code & 0xff, 19) << c.what << ": " << judged.error().message;
      }
    }
    // This works after a refused statement too, since by default SQLite undoes only that statement
    // on a broken constraint and leaves the transaction open. A constraint declared ON CONFLICT
    // ROLLBACK would end the transaction itself, and this line would then fail for want of one.
    ASSERT_TRUE(conn->exec("ROLLBACK").ok());
  }
}

// Nothing is rolled back here: the deletions are made one after another on the same rows, so each
// check depends on what the earlier ones left. The order runs from tags through the proposal and
// the engagement to the chat, and moving one means tracing which rows still refer to which.
TEST_F(DbFile, deletions_cascade_where_the_schema_says) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  // The same rows as in the test above, but this time they stay in the file, as no transaction
  // surrounds them.
  exec(*database, base_rows);
  // Gives each deletion below something to take along or to let go. Tag 't1' is on both activities
  // and 't2' on 'a1' only, so that one link can outlive the deletion of 't1'. The message is tied
  // to the proposal as well as to its chat, which lets it show two different outcomes. No schedule
  // is added, because a proposal that has one can't be deleted.
  exec(*database, R"sql(
INSERT INTO activity_tags VALUES ('a1', 't1'), ('a2', 't1');
INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'Funding', 'd', 1, 1);
INSERT INTO activity_tags VALUES ('a1', 't2');
INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 1, 'a', 'r', 1);
INSERT INTO transcripts (proposal_id, body, created_at) VALUES ('p1', '{}', 1);
UPDATE messages SET proposal_id = 'p1' WHERE id = 'm1';
INSERT INTO message_images (id, message_id, position, media_type, data) VALUES ('i1', 'm1', 0, 'image/png', x'01');
INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) VALUES ('q1', 'e1', 'reaction', 'Bo', 1, 1);
)sql");
  // Two of the three links carry this tag, 'a1' with 't1' and 'a2' with 't1'. Both must go, while
  // the activities stay.
  exec(*database, "DELETE FROM tags WHERE id = 't1'");
  // The ids are joined into one text, so the expected 'a1t2' checks both halves of the link.
  // Comparing the whole list also shows that no other link is left, and with a single row the
  // query needs no ORDER BY.
  EXPECT_EQ(rows(*database, "SELECT activity_id || tag_id FROM activity_tags"), std::vector<std::string>{"a1t2"});
  // The one link of 'a2' went with 't1', and the proposal and the engagement are both on 'a1', so
  // none of the rows put in here refers to 'a2' any more.
  exec(*database, "DELETE FROM activities WHERE id = 'a2'");
  // Takes away the remaining link, 'a1' with 't2'. The activity has to stay, as 'p1' and 'e1'
  // still refer to it.
  exec(*database, "DELETE FROM activity_tags WHERE activity_id = 'a1'");

  // Three kinds of rows refer to 'p1', with two outcomes: the choice and the transcript are
  // deleted with it, while the message only loses its reference.
  exec(*database, "DELETE FROM proposals WHERE id = 'p1'");
  // 'k1' was the only choice, so any count other than 0 means it was left behind.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM choices"), "0");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM transcripts"), "0");
  // A count of 1 shows two things at once: 'm1' is still there, and its reference is cleared. Had
  // the deletion taken the message, or left 'p1' in it, the count would be 0. The NULL can't be
  // there from the start, since the setup wrote 'p1' into the row.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM messages WHERE proposal_id IS NULL"), "1");

  // The engagement refers to activity 'a1', not to the proposal, so it needs a deletion of its own
  // to test the response 'q1' that hangs on it.
  exec(*database, "DELETE FROM engagements WHERE id = 'e1'");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM responses"), "0");

  // Has to come after the check of the cleared reference, which needs 'm1' to exist. This deletion
  // goes through two levels, from the chat to its message and from there to the message's image.
  exec(*database, "DELETE FROM chats WHERE id = 'c1'");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM messages"), "0");
  // 'i1' refers to the message and not to the chat, so it can only have gone because deleting 'm1'
  // cascaded in its turn.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM message_images"), "0");
}

}  // namespace
}  // namespace quorvel::db
