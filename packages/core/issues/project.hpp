/*
 * Gives a project its JSON forms: whole, as a page of many, and as the brief an issue carries.
 * Each type ties its members to their JSON keys in a `describe`, which QV_JSON takes up here and
 * QV_JSON_DEFINE completes in project.cpp. `ProjectStatus` is shared by the whole project and the
 * brief, and by the requests that add or change a project.
 */
#pragma once
// Projects: larger outcomes that some of the organisation's issues belong to.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/issues/priority.hpp"
#include "core/issues/progress.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::issues::project {

// Lists of projects ranked by status follow this order; the first three are open.
enum class ProjectStatus : std::uint8_t { backlog, planned, in_progress, completed, canceled };
// An enum can't hold a static `describe` as the records do, so this is a free function whose
// unnamed argument only picks the overload. The words are what JSON carries: `in_progress` travels
// as "in-progress", and a reader refuses any other spelling, such as "cancelled".
constexpr auto describe(ProjectStatus) {
  using enum ProjectStatus;
  return json::enumeration<ProjectStatus>("", json::word(backlog, "backlog"), json::word(planned, "planned"),
                                          json::word(in_progress, "in-progress"), json::word(completed, "completed"),
                                          json::word(canceled, "canceled"));
}
QV_JSON(ProjectStatus);

struct Project {
  std::string id;
  std::string name;
  std::optional<std::string> summary;
  std::optional<std::string> description;
  // Starts as `backlog`, the zero enumerator, whereas a new project sent without a status becomes
  // planned; a default-built Project does not show what the server would store.
  ProjectStatus status{};
  priority::Priority priority{};
  std::optional<std::string> lead_id;
  std::optional<std::string> start_on;
  std::optional<std::string> target_on;
  // Leaves canceled issues out: a project of ten issues, three done and two canceled, is 3 of 8.
  issue::Progress issues;
  std::string created_by;
  // Needs 64 bits: the 1792000000000 of the example below is far past what 32 can hold.
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    // In the raw strings `\n` stays two characters, as the JSON example needs inside a text; the
    // plain "\n" literals between them are the real line breaks.
    return json::record<Project>(
        "A project.\n\n```json\n"
        "{\n"
        R"(  "id": "…", "name": "Hiring series", "summary": "Five posts on how we hire",)" "\n"
        R"(  "description": "## Why\n\nCandidates read our posts before they apply.",)" "\n"
        R"(  "status": "in-progress", "priority": "high", "leadId": "<user>",)" "\n"
        R"(  "startOn": "2026-11-02", "targetOn": "2026-12-18", "issues": { "done": 3, "total": 8 },)" "\n"
        R"(  "createdBy": "<user>", "createdAt": 1792000000000, "updatedAt": 1792000000000)" "\n"
        "}\n```",
        json::field<&Project::id>("id"),
        json::field<&Project::name>("name", "1 to 80 characters, unique in its org whatever its case."),
        json::field<&Project::summary>("summary",
                                       "One line on what it is for, up to 255 characters; none when it has none."),
        json::field<&Project::description>("description",
                                           "Its brief, in markdown, up to 20,000 characters; none when it has none."),
        json::field<&Project::status>("status"), json::field<&Project::priority>("priority"),
        json::field<&Project::lead_id>("leadId", "The member who leads it; none while no one does."),
        json::field<&Project::start_on>(
            "startOn", R"(When it starts and is meant to end, as days ("2026-11-02"), the start never after the end.)"),
        json::field<&Project::target_on>("targetOn"),
        json::field<&Project::issues>(
            "issues", "How far its issues are: done of all but the canceled, as a parent's sub-issues are."),
        json::field<&Project::created_by>("createdBy"), json::field<&Project::created_at>("createdAt"),
        json::field<&Project::updated_at>("updatedAt"));
  }
};
QV_JSON(Project);

// One page of projects in the server's order: by status, then name.
struct ProjectPage {
  std::vector<Project> projects;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<ProjectPage>(
        "A page of projects, by status, then name.", json::field<&ProjectPage::projects>("projects"),
        json::field<&ProjectPage::next>("next", "Where the next page starts: pass it as `cursor`; none after the last."));
  }
};
QV_JSON(ProjectPage);

// Repeats three members of Project under the same JSON keys, so a key renamed in one has to be
// renamed in the other for the two to agree.
struct ProjectBrief {
  std::string id;
  std::string name;
  ProjectStatus status{};

  static constexpr auto describe() {
    return json::record<ProjectBrief>(
        "A project as an issue names it: enough to show and open it.\n"
        R"(`{ "id": "…", "name": "Hiring series", "status": "in-progress" }`)",
        json::field<&ProjectBrief::id>("id"), json::field<&ProjectBrief::name>("name"),
        json::field<&ProjectBrief::status>("status"));
  }
};
QV_JSON(ProjectBrief);

}  // namespace quorvel::core::issues::project
