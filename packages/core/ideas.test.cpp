#include "core/ideas.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::ideas;
using quorvel::core::issues::status::Status;

TEST(IdeaRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Status"] = json::schema_for<Status>();
  all["LinkedIssue"] = json::schema_for<LinkedIssue>();
  all["Idea"] = json::schema_for<Idea>();
  all["IdeaComment"] = json::schema_for<IdeaComment>();
  quorvel::testing::expect_golden("packages/core/golden/ideas.schemas.json", all.dump(2) + "\n");
}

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
    EXPECT_EQ(json::read_any<Status>(json::Value(word)).value(), status);
  }
  for (const char* word : {"cancelled", "in_progress", "Done"})
    EXPECT_FALSE(json::read_any<Status>(json::Value(word))) << word;
}

TEST(IdeaRecords, read_an_idea_with_a_negative_position_and_an_unassigned_issue) {
  auto idea = json::read<Idea>(
      R"({"id":"i1","groupId":"g","position":-5,"body":"Why we hire slowly","createdBy":"u1",)"
      R"("tags":[{"id":"t","name":"Hiring","createdAt":1}],"refIds":["r1"],)"
      R"("issues":[{"id":"s","number":42,"title":"Draft","status":"in-progress"}],"createdAt":1,"updatedAt":2})");
  ASSERT_TRUE(idea) << idea.error().message;
  EXPECT_LT(idea->position, 0);
  EXPECT_FALSE(idea->issues[0].assignee_id);
  EXPECT_EQ(json::write_text(idea->issues[0]),
            R"({"id":"s","number":42,"title":"Draft","status":"in-progress","assigneeId":null})");
  EXPECT_EQ(json::read<Idea>(R"({"id":"i1"})").error().message, "missing field `groupId`");
}

TEST(IdeaRecords, read_a_comment_without_replies_as_one_that_opens_a_thread) {
  auto comment = json::read<IdeaComment>(
      R"({"id":"c1","ideaId":"i1","body":"Numbers?","createdBy":"u1","createdAt":1,"updatedAt":1})");
  ASSERT_TRUE(comment) << comment.error().message;
  EXPECT_FALSE(comment->parent_id);
  EXPECT_TRUE(comment->replies.empty());
  comment->replies.push_back(IdeaComment{"c2", "i1", "c1", "Yes", "u2", 2, 3, {}});
  auto text = json::write_text(*comment);
  EXPECT_EQ(text,
            R"({"id":"c1","ideaId":"i1","parentId":null,"body":"Numbers?","createdBy":"u1","createdAt":1,)"
            R"("updatedAt":1,"replies":[{"id":"c2","ideaId":"i1","parentId":"c1","body":"Yes","createdBy":"u2",)"
            R"("createdAt":2,"updatedAt":3,"replies":[]}]})");
  auto back = json::read<IdeaComment>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->replies[0].parent_id, "c1");
}

}  // namespace
