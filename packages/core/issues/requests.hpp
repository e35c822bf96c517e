#pragma once
// What the page and the assistant ask of issues and projects: the filter of an issue list, an issue
// or a project to add, and the change of one, whose parts left out stay as they are.

#include <optional>
#include <string>
#include <vector>

#include "core/issues/priority.hpp"
#include "core/issues/project.hpp"
#include "core/issues/status.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::issues::issue {

// Every condition given narrows the page; the texts go to the server as they are ("me", "none", ids
// and words alike).
struct IssueFilter {
  std::vector<status::Status> statuses;
  std::vector<priority::Priority> priorities;
  std::optional<std::string> assignee;
  std::optional<std::string> label;
  std::optional<std::string> parent;
  std::optional<std::string> project;
  std::optional<std::string> search;

  static constexpr auto describe() {
    return json::record<IssueFilter>(
               "Which issues a page keeps: those that hold every one given.",
               json::field<&IssueFilter::statuses>(
                   "statuses",
                   "Only those of one of these statuses; any when empty. The open ones are backlog, todo,\n"
                   "in-progress and in-review; the closed, done and canceled.")
                   .or_default(),
               json::field<&IssueFilter::priorities>("priorities",
                                                     "Only those of one of these priorities; any when empty.")
                   .or_default(),
               json::field<&IssueFilter::assignee>(
                   "assignee",
                   "Only those of \"me\" (the member asking), of \"none\" (no one's), or of a member (a user id\n"
                   "from list_org_members).")
                   .or_default(),
               json::field<&IssueFilter::label>("label", "Only those with this label (an id from list_issue_labels).")
                   .or_default(),
               json::field<&IssueFilter::parent>(
                   "parent",
                   "Only the sub-issues right under this issue (its id or its number), or \"none\" for the\n"
                   "top-level issues alone.")
                   .or_default(),
               json::field<&IssueFilter::project>(
                   "project",
                   "Only this project's issues (an id from list_projects), or \"none\" for those of no project.")
                   .or_default(),
               json::field<&IssueFilter::search>(
                   "search",
                   "Only those holding every one of these words in their title or description, whatever\n"
                   "their case.")
                   .or_default())
        .closed();
  }
};
QV_JSON(IssueFilter);

// An issue to add. The server numbers it and starts it in the backlog unless told otherwise; the
// limits its descriptions name are the server's to keep.
struct NewIssue {
  std::string title;
  std::optional<std::string> description;
  std::optional<status::Status> status;
  std::optional<priority::Priority> priority;
  std::optional<std::string> assignee_id;
  std::optional<std::string> due_on;
  std::vector<std::string> label_ids;
  std::optional<std::string> parent_id;
  std::optional<std::string> project_id;
  std::vector<std::string> idea_ids;

  static constexpr auto describe() {
    return json::record<NewIssue>(
               "An issue to add.\n\n```json\n"
               R"({ "title": "Draft the hiring post", "priority": "high", "labelIds": ["…"], "parentId": "12" })"
               "\n```",
               json::field<&NewIssue::title>("title", "One line, up to 255 characters: what is to be done."),
               json::field<&NewIssue::description>("description",
                                                   "What it takes, in markdown, up to 20,000 characters.")
                   .left_out_when_absent(),
               json::field<&NewIssue::status>("status", "Where it starts; the backlog when not given.")
                   .left_out_when_absent(),
               json::field<&NewIssue::priority>("priority", "How urgent it is; none when not given.")
                   .left_out_when_absent(),
               json::field<&NewIssue::assignee_id>(
                   "assigneeId", "The member who has it (a user id from list_org_members); no one when not given.")
                   .left_out_when_absent(),
               json::field<&NewIssue::due_on>("dueOn", R"(When it is due, a day: "2026-11-02".)")
                   .left_out_when_absent(),
               json::field<&NewIssue::label_ids>("labelIds",
                                                 "Its labels (ids from list_issue_labels), each once, at most 20.")
                   .or_default(),
               json::field<&NewIssue::parent_id>(
                   "parentId",
                   "The issue it is a step of, by its id or its number (\"12\"), making it a sub-issue; a\n"
                   "top-level issue when not given.")
                   .left_out_when_absent(),
               json::field<&NewIssue::project_id>(
                   "projectId", "The project it belongs to (an id from list_projects); none when not given.")
                   .left_out_when_absent(),
               json::field<&NewIssue::idea_ids>(
                   "ideaIds", "The ideas it carries out (ids from list_ideas), each once, at most 20.")
                   .or_default())
        .closed();
  }
};
QV_JSON(NewIssue);

// The request body of a new issue: the given fields in their order, `labelIds` always, `ideaIds`
// only when it names an idea.
json::Value body_of(const NewIssue& issue);

// A change of an issue. `description`, `assigneeId`, `dueOn`, `parentId` and `projectId` also take
// null, which takes the value off; for the others null is the same as leaving them out, and a list
// replaces the whole list. Written, it is the request body itself: what is given, in field order.
struct IssueChange {
  std::optional<std::string> title;
  json::Clearable<std::string> description;
  std::optional<status::Status> status;
  std::optional<priority::Priority> priority;
  json::Clearable<std::string> assignee_id;
  json::Clearable<std::string> due_on;
  std::optional<std::vector<std::string>> label_ids;
  json::Clearable<std::string> parent_id;
  json::Clearable<std::string> project_id;
  std::optional<std::vector<std::string>> idea_ids;

  // Its schema leaves `description` out, which the reader still takes: the assistant changes a
  // description with its edit tool alone, while the page sends it here.
  static constexpr auto describe() {
    return json::record<IssueChange>(
               "What changes of an issue: each part given replaces what it had, each left out stays; `null`\n"
               "takes off a description, an assignee or a due day.",
               json::field<&IssueChange::title>("title").left_out_when_absent(),
               json::field<&IssueChange::description>("description"),
               json::field<&IssueChange::status>("status").left_out_when_absent(),
               json::field<&IssueChange::priority>("priority").left_out_when_absent(),
               json::field<&IssueChange::assignee_id>(
                   "assigneeId",
                   "The member who has it from now on (a user id from list_org_members); null for no one."),
               json::field<&IssueChange::due_on>(
                   "dueOn", R"(When it is due from now on, a day ("2026-11-02"); null for never.)"),
               json::field<&IssueChange::label_ids>("labelIds", "All its labels from now on; `[]` takes them all off.")
                   .left_out_when_absent(),
               json::field<&IssueChange::parent_id>(
                   "parentId",
                   "The issue it is a step of from now on, by its id or its number (\"12\"); null makes it a\n"
                   "top-level issue. Never one of its own sub-issues, never more than 5 levels deep."),
               json::field<&IssueChange::project_id>(
                   "projectId", "The project it belongs to from now on (an id from list_projects); null for none."),
               json::field<&IssueChange::idea_ids>(
                   "ideaIds", "All the ideas it carries out from now on (ids from list_ideas); `[]` unlinks them all.")
                   .left_out_when_absent())
        .closed();
  }
};
QV_JSON(IssueChange);

}  // namespace quorvel::core::issues::issue

namespace quorvel::core::issues::project {

// A project to add; written, only the fields given travel, and the server fills in the rest (a
// project without a status is planned).
struct NewProject {
  std::string name;
  std::optional<std::string> summary;
  std::optional<std::string> description;
  std::optional<ProjectStatus> status;
  std::optional<priority::Priority> priority;
  std::optional<std::string> lead_id;
  std::optional<std::string> start_on;
  std::optional<std::string> target_on;

  static constexpr auto describe() {
    return json::record<NewProject>(
               "A project to add.\n\n```json\n"
               R"({ "name": "Hiring series", "summary": "Five posts on how we hire", "targetOn": "2026-12-18" })"
               "\n```",
               json::field<&NewProject::name>("name",
                                              "One line, up to 80 characters, unique in the org whatever its case."),
               json::field<&NewProject::summary>("summary", "One line on what it is for, up to 255 characters.")
                   .left_out_when_absent(),
               json::field<&NewProject::description>("description", "Its brief, in markdown, up to 20,000 characters.")
                   .left_out_when_absent(),
               json::field<&NewProject::status>("status", "Where it stands; planned when not given.")
                   .left_out_when_absent(),
               json::field<&NewProject::priority>("priority", "How urgent it is; none when not given.")
                   .left_out_when_absent(),
               json::field<&NewProject::lead_id>("leadId", "The member who leads it (a user id from list_org_members).")
                   .left_out_when_absent(),
               json::field<&NewProject::start_on>(
                   "startOn",
                   R"(When it starts and is meant to end, days ("2026-11-02"), the end never before the start.)")
                   .left_out_when_absent(),
               json::field<&NewProject::target_on>("targetOn").left_out_when_absent())
        .closed();
  }
};
QV_JSON(NewProject);

// A change of a project. `summary`, `description`, `leadId`, `startOn` and `targetOn` also take null,
// which takes the value off; `name`, `status` and `priority` are never taken off. Written, it is the
// request body itself.
struct ProjectChange {
  std::optional<std::string> name;
  json::Clearable<std::string> summary;
  json::Clearable<std::string> description;
  std::optional<ProjectStatus> status;
  std::optional<priority::Priority> priority;
  json::Clearable<std::string> lead_id;
  json::Clearable<std::string> start_on;
  json::Clearable<std::string> target_on;

  // As an issue's change, its schema leaves out the `description` its reader takes.
  static constexpr auto describe() {
    return json::record<ProjectChange>(
               "What changes of a project: each part given replaces what it had, each left out stays; `null`\n"
               "takes off a summary, a description, a lead or a day.",
               json::field<&ProjectChange::name>("name").left_out_when_absent(),
               json::field<&ProjectChange::summary>("summary"), json::field<&ProjectChange::description>("description"),
               json::field<&ProjectChange::status>("status").left_out_when_absent(),
               json::field<&ProjectChange::priority>("priority").left_out_when_absent(),
               json::field<&ProjectChange::lead_id>("leadId", "The member who leads it from now on; null for no one."),
               json::field<&ProjectChange::start_on>("startOn"), json::field<&ProjectChange::target_on>("targetOn"))
        .closed();
  }
};
QV_JSON(ProjectChange);

}  // namespace quorvel::core::issues::project
