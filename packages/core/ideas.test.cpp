/*
 * Holds the idea records to their JSON, from both sides. The schemas are compared with golden
 * files, while the other tests read small texts and check the values, the text written back or the
 * refusal. Tables of rows carry most cases, and a failure prints the word or the input text of its
 * row. The issue statuses are checked here too, since LinkedIssue carries one.
 */
#include "core/ideas.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::ideas;
using quorvel::core::issues::status::Status;

// Collects the schemas under their type names in one object, so a single golden file covers them.
// A change to what describe() puts into a schema shows up as a difference in that text and needs
// the golden file updated with it.
TEST(IdeaRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Status"] = json::schema_for<Status>();
  all["LinkedIssue"] = json::schema_for<LinkedIssue>();
  all["Idea"] = json::schema_for<Idea>();
  all["IdeaComment"] = json::schema_for<IdeaComment>();
  quorvel::testing::expect_golden("packages/core/golden/ideas.schemas.json", all.dump(2) + "\n");
}

// Ties three things together for each status: its word, the way back from the word, and whether it
// counts as open. Done and canceled are the two closed ones here.
TEST(IssueStatuses, keep_their_spelling_and_tell_open_from_closed) {
  struct Row {
    Status status;
    const char* word;
    bool open;
  };
  for (auto [status, word, open] : {Row{Status::backlog, "backlog", true}, Row{Status::todo, "todo", true},
                                    Row{Status::in_progress, "in-progress", true},
                                    Row{Status::in_review, "in-review", true}, Row{Status::done, "done", false},
                                    Row{Status::canceled, "canceled", false}}) {
    EXPECT_EQ(json::to_word(status), word);
    EXPECT_EQ(quorvel::core::issues::status::is_open(status), open) << word;
    // Reads the word back, so the spelling has to match in both directions and not just on output.
    EXPECT_EQ(json::read_any<Status>(json::Value(word)).value(), status);
  }
  // Near misses of real words: a second l, an underscore for the hyphen, a capital. Matching is
  // exact, with no folding of case or spelling.
  for (const char* word : {"cancelled", "in_progress", "Done"})
    EXPECT_FALSE(json::read_any<Status>(json::Value(word))) << word;
}

// The issue in this text has no assigneeId key at all, which is the case under test, and the
// position is below zero, which is valid.
TEST(IdeaRecords, read_an_idea_with_a_negative_position_and_an_unassigned_issue) {
  auto idea = json::read<Idea>(
      R"({"id":"i1","groupId":"g","position":-5,"body":"Why we hire slowly","createdBy":"u1",)"
      R"("tags":[{"id":"t","name":"Hiring","createdAt":1}],"refIds":["r1"],)"
      R"("issues":[{"id":"s","number":42,"title":"Draft","status":"in-progress"}],"createdAt":1,"updatedAt":2})");
  // ASSERT, not EXPECT: the lines below dereference the result, which must not happen after a
  // failed read.
  ASSERT_TRUE(idea) << idea.error().message;
  EXPECT_LT(idea->position, 0);
  EXPECT_FALSE(idea->issues[0].assignee_id);
  // The key that was missing on input is written as null, so the writer's output always shows the
  // field.
  EXPECT_EQ(json::write_text(idea->issues[0]),
            R"({"id":"s","number":42,"title":"Draft","status":"in-progress","assigneeId":null})");
  // With several keys missing, the message names the first one in the order of describe(), here
  // the second field.
  EXPECT_EQ(json::read<Idea>(R"({"id":"i1"})").error().message, "missing field `groupId`");
}

// Leaves out both parentId and replies, the two keys of a comment that may be missing, then adds a
// reply and sends the thread through text and back.
TEST(IdeaRecords, read_a_comment_without_replies_as_one_that_opens_a_thread) {
  auto comment = json::read<IdeaComment>(
      R"({"id":"c1","ideaId":"i1","body":"Numbers?","createdBy":"u1","createdAt":1,"updatedAt":1})");
  ASSERT_TRUE(comment) << comment.error().message;
  EXPECT_FALSE(comment->parent_id);
  EXPECT_TRUE(comment->replies.empty());
  // Aggregate initialisation goes by the order in which the members are declared, so moving a
  // member of IdeaComment would shift these values. "c1" is the parent, 2 and 3 are the created
  // and updated times, and {} is the reply's own empty list.
  comment->replies.push_back(IdeaComment{"c2", "i1", "c1", "Yes", "u2", 2, 3, {}});
  auto text = json::write_text(*comment);
  EXPECT_EQ(text,
            R"({"id":"c1","ideaId":"i1","parentId":null,"body":"Numbers?","createdBy":"u1","createdAt":1,)"
            R"("updatedAt":1,"replies":[{"id":"c2","ideaId":"i1","parentId":"c1","body":"Yes","createdBy":"u2",)"
            R"("createdAt":2,"updatedAt":3,"replies":[]}]})");
  // Reads the nested text back, to show that the reply keeps its parent inside the recursive type.
  auto back = json::read<IdeaComment>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->replies[0].parent_id, "c1");
}

TEST(IdeaBoardRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["IdeaPage"] = json::schema_for<IdeaPage>();
  all["IdeaCommentPage"] = json::schema_for<IdeaCommentPage>();
  all["IdeaGroup"] = json::schema_for<IdeaGroup>();
  all["NewIdea"] = json::schema_for<NewIdea>();
  all["IdeaChange"] = json::schema_for<IdeaChange>();
  all["IdeaFilter"] = json::schema_for<IdeaFilter>();
  quorvel::testing::expect_golden("packages/core/golden/idea_board.schemas.json", all.dump(2) + "\n");
}

// Each read of the server's answers, as text: what it writes back, or the reader's refusal.
template <class T>
std::string reread(const std::string& text) {
  // Folds both outcomes into one string, so that a table row can hold either. Instantiated per
  // record type, the function has the same signature each time and its address fits Row::read.
  auto read = json::read<T>(text);
  return read ? json::write_text(*read) : "refused: " + read.error().message;
}

// Runs both accepted forms, objects and arrays, through the same reader and checks that either one
// is written back as an object with its keys in the order of describe().
TEST(IdeaBoardRecords, read_the_servers_answers_as_objects_or_positionally) {
  struct Row {
    std::string (*read)(const std::string&);
    std::string text;
    std::string out;  // "refused" when the read must fail
  };
  // Shared by the first two rows: a shuffled object with an extra key and a plain array must give
  // the very same text.
  const std::string group_out = R"({"id":"g","name":"New","position":0,"ideas":2,"createdAt":9})";
  // The refusals show how strict reading is: an array one value short or one too long, 0.5 or "2"
  // where an integer is due, and 9223372036854775808, one more than a signed 64-bit integer holds.
  // The rows with missing values show the difference between the forms: a page object may leave
  // out `next`, a page array may not, and a comment array may stop before `replies` because that
  // field has a default.
  const std::vector<Row> rows{
      {&reread<IdeaGroup>, R"({"createdAt":9,"ideas":2,"position":0,"name":"New","id":"g","colour":1})", group_out},
      {&reread<IdeaGroup>, R"(["g","New",0,2,9])", group_out},
      {&reread<IdeaGroup>, R"(["g","New",0,2])", "refused"},
      {&reread<IdeaGroup>, R"(["g","New",0,2,9,1])", "refused"},
      {&reread<IdeaGroup>, R"({"id":"g","name":"New","position":0.5,"ideas":2,"createdAt":9})", "refused"},
      {&reread<IdeaGroup>, R"({"id":"g","name":"New","position":0,"ideas":"2","createdAt":9})", "refused"},
      {&reread<IdeaGroup>, R"({"id":"g","name":"New","position":0,"ideas":2,"createdAt":9223372036854775808})",
       "refused"},
      {&reread<Groups>, R"([[["g","New",0,2,9]]])", R"({"groups":[)" + group_out + "]}"},
      {&reread<Groups>, R"({"groups":[],"next":null})", R"({"groups":[]})"},
      {&reread<Groups>, R"({})", "refused"},
      {&reread<Tags>, R"([[["t","Hiring",1]]])", R"({"tags":[{"id":"t","name":"Hiring","createdAt":1}]})"},
      {&reread<Tags>, R"({"tags":[["t","Hiring"]]})", "refused"},
      {&reread<IdeaComment>, R"(["c","i",null,"b","u",1,2])",
       R"({"id":"c","ideaId":"i","parentId":null,"body":"b","createdBy":"u","createdAt":1,"updatedAt":2,"replies":[]})"},
      {&reread<IdeaComment>, R"(["c","i","p","b","u",1,2,[]])",
       R"({"id":"c","ideaId":"i","parentId":"p","body":"b","createdBy":"u","createdAt":1,"updatedAt":2,"replies":[]})"},
      {&reread<IdeaComment>, R"({"id":"c","ideaId":"i","body":"b","createdBy":"u","createdAt":1,"updatedAt":2,)"
                             R"("replies":null})",
       "refused"},
      {&reread<IdeaComment>, R"({"id":"c","ideaId":"i","body":"b","createdBy":"u","createdAt":1})", "refused"},
      {&reread<IdeaCommentPage>, R"({"comments":[]})", R"({"comments":[],"next":null})"},
      {&reread<IdeaCommentPage>, R"([[],"n"])", R"({"comments":[],"next":"n"})"},
      {&reread<IdeaCommentPage>, R"([[]])", "refused"},
      {&reread<IdeaCommentPage>, R"({"next":null})", "refused"},
      {&reread<IdeaPage>, R"({"ideas":[]})", R"({"ideas":[],"next":null})"},
  };
  for (const auto& row : rows) {
    // Adds the input text to any failure in this turn of the loop, as the rows share the same
    // checks.
    SCOPED_TRACE(row.text);
    auto out = row.read(row.text);
    // Compares the prefix alone, so the rows do not depend on the wording of the reader's
    // messages.
    if (row.out == "refused")
      EXPECT_TRUE(out.starts_with("refused: ")) << out;
    else
      EXPECT_EQ(out, row.out);
  }
}

// Checks the two forms by what would be sent: a NewIdea is written whole, with its defaults filled
// in, while an IdeaChange goes through body_of and sends just what was given.
TEST(IdeaBoardRecords, read_the_pages_arguments_closed_and_send_what_each_form_promises) {
  struct Row {
    std::string text;
    std::string sent;  // the request body, or "refused"
  };
  // A list given as null is refused and a group given as null is accepted, because the lists have
  // a default but are not optional. The last row has a key that Idea has and NewIdea does not.
  for (const auto& [text, sent] : std::vector<Row>{
           {R"({"body":"x"})", R"({"body":"x","groupId":null,"tagIds":[],"refIds":[]})"},
           {R"({"body":"x","groupId":null,"refIds":["r"]})", R"({"body":"x","groupId":null,"tagIds":[],"refIds":["r"]})"},
           {R"({"body":"x","tagIds":null})", "refused"},
           {R"({"groupId":"g"})", "refused"},
           {R"({"body":"x","position":1})", "refused"},
       }) {
    SCOPED_TRACE(text);
    auto idea = json::read<NewIdea>(text);
    EXPECT_EQ(idea ? json::write_text(*idea) : "refused", sent);
  }
  // {} and three nulls both come out as {}: once read, a missing field and a null one are the
  // same. An empty list is a given value and has to survive.
  for (const auto& [text, sent] : std::vector<Row>{
           {R"({})", "{}"},
           {R"({"body":null,"tagIds":null,"refIds":null})", "{}"},
           {R"({"tagIds":[]})", R"({"tagIds":[]})"},
           {R"({"refIds":["r"],"body":""})", R"({"body":"","refIds":["r"]})"},
           {R"({"groupId":"g"})", "refused"},
       }) {
    SCOPED_TRACE(text);
    auto change = json::read<IdeaChange>(text);
    EXPECT_EQ(change ? body_of(*change).dump() : "refused", sent);
  }
  // Null is accepted for an unset condition, while a key the filter does not know fails the whole
  // read.
  EXPECT_TRUE(json::read<IdeaFilter>(R"({"group":null,"tag":"t","search":""})"));
  EXPECT_FALSE(json::read<IdeaFilter>(R"({"owner":"u"})"));
}

}  // namespace
