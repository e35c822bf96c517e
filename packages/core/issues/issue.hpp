/*
 * Describes an issue as it travels in JSON, together with the short forms it embeds. Issue holds
 * its labels, ideas and sub-issue progress by value, and names its parent by a Brief and its
 * project by a ProjectBrief, so neither drags in a whole record of its own. IssuePage wraps a run
 * of issues with the cursor for the next. The type of a member in Issue decides what may be
 * missing from input: a std::optional may, the others may not.
 */
#pragma once
// The organisation's issues: numbered pieces of work with a status, a priority, labels, sub-issues,
// the project they belong to and the ideas they carry out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/issues/label.hpp"
#include "core/issues/priority.hpp"
#include "core/issues/progress.hpp"
#include "core/issues/project.hpp"
#include "core/issues/status.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::issues::issue {

// An issue as another issue names it, its parent: enough to show and open it.
struct Brief {
  std::string id;
  std::int64_t number = 0;
  std::string title;
  // The member has the name of the namespace its type comes from. That compiles because a name
  // before :: is looked up among namespaces, types and templates only.
  status::Status status{};

  static constexpr auto describe() {
    return json::record<Brief>(
        "An issue as another issue names it (its parent): enough to show and open it.\n"
        R"(`{ "id": "…", "number": 12, "title": "Launch the hiring series", "status": "in-progress" }`)",
        json::field<&Brief::id>("id"), json::field<&Brief::number>("number"), json::field<&Brief::title>("title"),
        json::field<&Brief::status>("status"));
  }
};
QV_JSON(Brief);

struct IdeaLink {
  std::string id;
  std::string title;

  static constexpr auto describe() {
    return json::record<IdeaLink>(
        "An idea an issue carries out, as the issue names it: its title is the first line of its\n"
        "text, the marks of headings and list items taken off, at most 120 characters.\n"
        R"(`{ "id": "…", "title": "Why we hire slowly" }`)",
        json::field<&IdeaLink::id>("id"), json::field<&IdeaLink::title>("title"));
  }
};
QV_JSON(IdeaLink);

// The tests fill this struct by position, so a member added or moved here must be moved there too;
// two neighbours of one type, such as created_at and updated_at, would swap without an error.
struct Issue {
  std::string id;
  // 64 bits wide: the tests read 2147483648, one past the largest signed 32-bit number.
  std::int64_t number = 0;
  std::string title;
  std::optional<std::string> description;
  status::Status status{};
  priority::Priority priority{};
  std::optional<std::string> assignee_id;
  // A day without time or zone. Written year first with leading zeros, such days sort as text in
  // the order of time.
  std::optional<std::string> due_on;
  // Required in input even when empty, as ideas is: neither field has the or_default() that a
  // comment's replies have.
  std::vector<label::IssueLabel> labels;
  // A std::optional<Issue> would not compile inside Issue, whose type is still incomplete here; a
  // Brief also ends the chain, as it names no parent of its own.
  std::optional<Brief> parent;
  std::optional<project::ProjectBrief> project;
  std::vector<IdeaLink> ideas;
  Progress sub_issues;
  std::string created_by;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    // In a raw string \n stays two characters, which is how JSON text writes a line break; the
    // plain "\n" pieces end the lines of the example.
    return json::record<Issue>(
        "An issue, with its labels (by name). In JSON:\n\n```json\n"
        "{\n"
        R"(  "id": "…", "number": 42, "title": "Draft the hiring post",)" "\n"
        R"(  "description": "Three paragraphs on how we hire.\nLink the careers page.",)" "\n"
        R"(  "status": "in-progress", "priority": "high", "assigneeId": "<user>", "dueOn": "2026-11-02",)" "\n"
        R"(  "labels": [{ "id": "…", "name": "Writing", "createdAt": 1792000000000 }],)" "\n"
        R"(  "parent": { "id": "…", "number": 12, "title": "Launch the hiring series", "status": "in-progress" },)" "\n"
        R"(  "project": { "id": "…", "name": "Hiring series", "status": "in-progress" },)" "\n"
        R"(  "ideas": [{ "id": "…", "title": "Why we hire slowly" }],)" "\n"
        R"(  "subIssues": { "done": 1, "total": 3 },)" "\n"
        R"(  "createdBy": "<user>", "startedAt": 1792000000000, "completedAt": null,)" "\n"
        R"(  "createdAt": 1792000000000, "updatedAt": 1792000000000)" "\n"
        "}\n```",
        json::field<&Issue::id>("id"),
        json::field<&Issue::number>(
            "number", "Its number in the org, from 1, shown as `#42`; never another issue's, even once removed."),
        json::field<&Issue::title>("title", "One line, 1 to 255 characters."),
        json::field<&Issue::description>("description", "Markdown, 1 to 20,000 characters; none when it has none."),
        json::field<&Issue::status>("status"), json::field<&Issue::priority>("priority"),
        json::field<&Issue::assignee_id>("assigneeId", "The member who has it; none while no one does."),
        json::field<&Issue::due_on>("dueOn", R"(When it is due, as a day: "2026-11-02".)"),
        json::field<&Issue::labels>("labels", "Its labels, by name."),
        json::field<&Issue::parent>("parent", "The issue it is a step of; none for a top-level one."),
        json::field<&Issue::project>("project", "The project it belongs to; none when it belongs to none."),
        json::field<&Issue::ideas>("ideas", "The ideas it carries out, oldest linked first."),
        json::field<&Issue::sub_issues>("subIssues", "How far its own sub-issues are."),
        json::field<&Issue::created_by>("createdBy", "The member who made it."),
        json::field<&Issue::started_at>("startedAt",
                                        "When it was first in progress or in review (stamped when its status first "
                                        "moves there)."),
        json::field<&Issue::completed_at>("completedAt", "When it closed; none while it is open."),
        json::field<&Issue::created_at>("createdAt"), json::field<&Issue::updated_at>("updatedAt"));
  }
};
QV_JSON(Issue);

// One page of issues in the server's order: by status, then priority, then newest first.
struct IssuePage {
  // Keep the order received. Sorting again by the number of the priority would not give it back:
  // none is 0 in the enum but ranks last in lists, after low.
  std::vector<Issue> issues;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<IssuePage>(
        "A page of issues, by status, then priority, then newest first.", json::field<&IssuePage::issues>("issues"),
        json::field<&IssuePage::next>("next", "Where the next page starts: pass it as `cursor`; none after the last."));
  }
};
QV_JSON(IssuePage);

}  // namespace quorvel::core::issues::issue
