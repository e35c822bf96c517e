#pragma once
// Records of the work views as the fake API server answers them, for the window tests that open an
// issue and its pull request.

#include <string>

#include <nlohmann/json.hpp>

namespace quorvel::testing {

// An issue to do, with no priority, assignee, due day, labels, parent, project, ideas or sub-issues;
// description null when empty.
inline nlohmann::json issue_record(const std::string& id, int number, const std::string& title,
                                   const std::string& description = {}) {
  const nlohmann::json about = description.empty() ? nlohmann::json(nullptr) : nlohmann::json(description);
  return {{"id", id},      {"number", number},  {"title", title},           {"description", about},
          {"status", "todo"}, {"priority", "none"}, {"assigneeId", nullptr},         {"dueOn", nullptr},
          {"labels", nlohmann::json::array()}, {"parent", nullptr}, {"project", nullptr},
          {"ideas", nlohmann::json::array()}, {"subIssues", {{"done", 0}, {"total", 0}}}, {"createdBy", "u1"},
          {"startedAt", nullptr}, {"completedAt", nullptr}, {"createdAt", 1767000000000}, {"updatedAt", 1767000000000}};
}

struct PullShape {
  std::string title;
  std::string head_ref;
  std::string head_sha;
  int additions = 0;
  int deletions = 0;
  int changed_files = 0;
};

// Pull request 118 of northwind/site (repository r1), open, by grace, onto main.
inline nlohmann::json pull_record(const PullShape& p) {
  return {{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
          {"title", p.title}, {"state", "open"},
          {"url", "https://github.com/northwind/site/pull/118"}, {"author", {{"login", "grace"}, {"avatarUrl", ""}}},
          {"headRef", p.head_ref}, {"baseRef", "main"}, {"headSha", p.head_sha}, {"additions", p.additions},
          {"deletions", p.deletions}, {"changedFiles", p.changed_files}, {"createdAt", 1767000000000},
          {"updatedAt", 1767000000000}};
}

}  // namespace quorvel::testing
