/*
 * Pins how projects, comments and issues look in JSON, both as records and as schemas. The sample
 * functions build one filled record of each, which the golden tests write out and compare with
 * stored files, while the refusal tests take such samples as JSON values and spoil one member at a
 * time. The remaining tests read small texts that leave members out, to show what is optional,
 * what has a default and what is written back. Each test builds its own values, so the order they
 * run in does not matter.
 */
#include <gtest/gtest.h>

#include "core/issues/comment.hpp"
#include "core/issues/issue.hpp"
#include "core/issues/label.hpp"
#include "core/issues/priority.hpp"
#include "core/issues/progress.hpp"
#include "core/issues/project.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using quorvel::core::issues::comment::IssueComment;
using quorvel::core::issues::issue::Brief;
using quorvel::core::issues::issue::IdeaLink;
using quorvel::core::issues::issue::Issue;
using quorvel::core::issues::issue::Progress;
using quorvel::core::issues::label::IssueLabel;
using quorvel::core::issues::priority::Priority;
using quorvel::core::issues::project::Project;
using quorvel::core::issues::project::ProjectBrief;
using quorvel::core::issues::project::ProjectStatus;
using quorvel::core::issues::status::Status;

// Sets all five optional members, so the golden record shows each with a value; the test that
// reads a bare project covers them as null.
Project sample_project() {
  return Project{"p1", "Hiring series", "Five posts on how we hire", "## Why\n\nCandidates read us.",
                 ProjectStatus::in_progress, Priority::high, "u1", "2026-11-02", "2026-12-18", Progress{3, 8}, "u1",
                 1792000000000, 1792000000000};
}

IssueComment sample_thread() {
  // Its parent is "c1", the id of the opener below, and its own list is empty, which ends the
  // nesting. The time is 600000 ms, ten minutes, after the opener's.
  IssueComment reply{"c2", "i1", "c1", "Fixed.", "u2", 1792000600000, 1792000600000, {}};
  return IssueComment{"c1", "i1", std::nullopt, "Looks good — one thing:\n\n- the second paragraph runs long", "u1",
                      1792000000000, 1792000000000, {reply}};
}

TEST(ProjectRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["Priority"] = json::schema_for<Priority>();
  schemas["Progress"] = json::schema_for<Progress>();
  schemas["IssueLabel"] = json::schema_for<IssueLabel>();
  schemas["IssueComment"] = json::schema_for<IssueComment>();
  schemas["ProjectStatus"] = json::schema_for<ProjectStatus>();
  schemas["Project"] = json::schema_for<Project>();
  schemas["ProjectBrief"] = json::schema_for<ProjectBrief>();
  // The schemas hold the notes given in describe(), so rewording a note changes this text and the
  // golden file must change with it.
  quorvel::testing::expect_golden("packages/core/golden/projects.schemas.json", schemas.dump(2) + "\n");
  json::Value records = json::Value::object();
  records["IssueLabel"] = json::write(IssueLabel{"l1", "Writing", 1792000000000});
  records["IssueComment"] = json::write(sample_thread());
  records["Project"] = json::write(sample_project());
  records["ProjectBrief"] = json::write(ProjectBrief{"p1", "Hiring series", ProjectStatus::in_progress});
  quorvel::testing::expect_golden("packages/core/golden/projects.records.json", records.dump(2) + "\n");
}

TEST(ProjectRecords, read_a_project_without_its_optional_members_as_null) {
  // Leaves out five members and adds owner, which Project does not have: unknown members are
  // passed over, not refused.
  auto project = json::read<Project>(
      R"({"id": "p2", "name": "Brand", "status": "backlog", "priority": "none", "issues": {"done": 0, "total": 0},)"
      R"( "createdBy": "u1", "createdAt": 1, "updatedAt": 2, "owner": "ignored"})");
  // ASSERT stops the test here on a failed read, before the lines below dereference the result.
  ASSERT_TRUE(project) << project.error().message;
  EXPECT_FALSE(project->summary || project->description || project->lead_id || project->start_on || project->target_on);
  // Comparing the whole text pins the order of the members too, and shows that unset ones are
  // written as null and that owner is gone.
  EXPECT_EQ(json::write_text(*project),
            R"({"id":"p2","name":"Brand","summary":null,"description":null,"status":"backlog","priority":"none",)"
            R"("leadId":null,"startOn":null,"targetOn":null,"issues":{"done":0,"total":0},"createdBy":"u1",)"
            R"("createdAt":1,"updatedAt":2})");
}

TEST(ProjectRecords, refuse_an_issue_status_and_list_exactly_the_required) {
  auto value = json::write(sample_project());
  // A valid status for an issue but not for a project: the two lists of words are separate, though
  // they share backlog, in-progress and canceled.
  value["status"] = "todo";
  EXPECT_EQ(json::read<Project>(value).error().message,
            "unknown variant `todo`, expected one of `backlog`, `planned`, `in-progress`, `completed`, `canceled`");
  // The status is made valid again first, so that the priority is the one thing left to refuse.
  value["status"] = "completed";
  value["priority"] = "critical";
  EXPECT_EQ(json::read<Project>(value).error().message,
            "unknown variant `critical`, expected one of `none`, `urgent`, `high`, `medium`, `low`");
  auto schema = json::schema_for<Project>();
  // Equality, not containment: it also fails if an optional member such as leadId becomes
  // required.
  EXPECT_EQ(schema["required"], json::Value::parse(R"(["id", "name", "status", "priority", "issues", "createdBy",)"
                                                   R"( "createdAt", "updatedAt"])"));
  // This enum is keyed by a path in $defs, unlike records: IssueComment and ProjectBrief stand
  // under their bare names.
  EXPECT_EQ(schema["properties"]["status"]["$ref"], "#/$defs/quorvel_core::issues::project::ProjectStatus");
}

TEST(IssueComments, read_a_thread_and_give_a_reply_no_replies) {
  auto reply = json::read<IssueComment>(
      R"({"id": "c2", "issueId": "i1", "parentId": "c1", "body": "Fixed.", "createdBy": "u2", "createdAt": 1, "updatedAt": 1})");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_TRUE(reply->replies.empty());
  EXPECT_EQ(json::write_text(*reply),
            R"({"id":"c2","issueId":"i1","parentId":"c1","body":"Fixed.","createdBy":"u2","createdAt":1,"updatedAt":1,)"
            R"("replies":[]})");
  auto thread = json::read<IssueComment>(json::write_text(sample_thread()));
  ASSERT_TRUE(thread) << thread.error().message;
  ASSERT_EQ(thread->replies.size(), 1u);
  // An empty optional compares unequal to any value, so this also checks that the parent is there.
  EXPECT_EQ(thread->replies[0].parent_id, "c1");
  EXPECT_EQ(json::write_text(*thread), json::write_text(sample_thread()));
  // c3 has no parentId and that passes; the failure comes from c4 inside its replies, which is
  // read as a full comment and lacks issueId, the first required member after id.
  EXPECT_EQ(json::read<IssueComment>(R"({"id": "c3", "issueId": "i1", "body": "x", "createdBy": "u", "createdAt": 1,)"
                                     R"( "updatedAt": 1, "replies": [{"id": "c4"}]})")
                .error()
                .message,
            "missing field `issueId`");
  // The schema refers to itself for the replies, which default to none.
  auto schema = json::schema_for<IssueComment>();
  EXPECT_EQ(schema["properties"]["replies"],
            json::Value::parse(R"({"type": "array", "items": {"$ref": "#/$defs/IssueComment"}, "description": )"
                               R"("The replies to it, oldest first; always empty on a reply. Missing from a stored row:\nthe API fills it in for a page of threads.", "default": []})"));
  EXPECT_TRUE(schema["$defs"].contains("IssueComment"));
}

// Matches the example in Issue's describe() apart from the ids. In progress, it has a start but no
// completion, so the golden record also shows a null.
Issue sample_issue() {
  return Issue{"i1",
               42,
               "Draft the hiring post",
               "Three paragraphs on how we hire.\nLink the careers page.",
               Status::in_progress,
               Priority::high,
               "u1",
               "2026-11-02",
               {IssueLabel{"l1", "Writing", 1792000000000}},
               Brief{"i0", 12, "Launch the hiring series", Status::in_progress},
               ProjectBrief{"p1", "Hiring series", ProjectStatus::in_progress},
               {IdeaLink{"d1", "Why we hire slowly"}},
               Progress{1, 3},
               "u1",
               1792000000000,
               std::nullopt,
               1792000000000,
               1792000000000};
}

TEST(IssueRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["Brief"] = json::schema_for<Brief>();
  schemas["IdeaLink"] = json::schema_for<IdeaLink>();
  schemas["Issue"] = json::schema_for<Issue>();
  quorvel::testing::expect_golden("packages/core/golden/issues.schemas.json", schemas.dump(2) + "\n");
  json::Value records = json::Value::object();
  records["Issue"] = json::write(sample_issue());
  quorvel::testing::expect_golden("packages/core/golden/issues.records.json", records.dump(2) + "\n");
}

TEST(IssueRecords, read_an_issue_without_its_optional_members_and_write_them_as_null) {
  // The number is 2^31, which does not fit a signed 32-bit integer. labels and ideas must be there
  // even when empty; watchers is unknown and passed over.
  auto issue = json::read<Issue>(
      R"({"id": "i2", "number": 2147483648, "title": "t", "status": "todo", "priority": "none", "labels": [],)"
      R"( "ideas": [], "subIssues": {"done": 0, "total": 0}, "createdBy": "u1", "createdAt": 1, "updatedAt": 2,)"
      R"( "watchers": ["u2"]})");
  ASSERT_TRUE(issue) << issue.error().message;
  EXPECT_EQ(issue->number, 2147483648);
  EXPECT_FALSE(issue->description || issue->assignee_id || issue->due_on || issue->parent || issue->project ||
               issue->started_at || issue->completed_at);
  EXPECT_EQ(json::write_text(*issue),
            R"({"id":"i2","number":2147483648,"title":"t","description":null,"status":"todo","priority":"none",)"
            R"("assigneeId":null,"dueOn":null,"labels":[],"parent":null,"project":null,"ideas":[],)"
            R"("subIssues":{"done":0,"total":0},"createdBy":"u1","startedAt":null,"completedAt":null,)"
            R"("createdAt":1,"updatedAt":2})");
}

TEST(IssueRecords, refuse_a_word_outside_its_list_and_list_exactly_the_required) {
  auto value = json::write(sample_issue());
  value["priority"] = "highest";
  EXPECT_EQ(json::read<Issue>(value).error().message,
            "unknown variant `highest`, expected one of `none`, `urgent`, `high`, `medium`, `low`");
  value["priority"] = "low";
  // Spoils the nested Brief only. The message names no member, so the outer status has to stay
  // valid for the error to prove that the parent is checked.
  value["parent"]["status"] = "planned";
  EXPECT_EQ(json::read<Issue>(value).error().message,
            "unknown variant `planned`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, `canceled`");
  value["parent"]["status"] = "done";
  value.erase("subIssues");
  EXPECT_EQ(json::read<Issue>(value).error().message, "missing field `subIssues`");

  auto schema = json::schema_for<Issue>();
  EXPECT_EQ(schema["required"], json::Value::parse(R"(["id", "number", "title", "status", "priority", "labels", "ideas",)"
                                                   R"( "subIssues", "createdBy", "createdAt", "updatedAt"])"));
  EXPECT_EQ(schema["properties"]["priority"]["$ref"], "#/$defs/quorvel_core::issues::priority::Priority");
  EXPECT_EQ(schema["properties"]["status"]["$ref"], "#/$defs/quorvel_core::issues::status::Status");
  // An optional record becomes an anyOf, so the reference sits in its first branch and not on the
  // property itself.
  EXPECT_EQ(schema["properties"]["project"]["anyOf"][0]["$ref"], "#/$defs/ProjectBrief");
}

}  // namespace
