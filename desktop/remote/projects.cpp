#include "remote/projects.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::projects {

namespace {

std::string project_path(const std::string& id) { return "/projects/" + encode(id); }

}  // namespace

Task<records::ProjectPage> list(const cloud::Scope& scope, const std::vector<records::ProjectStatus>& statuses,
                                const std::optional<std::string>& from, std::uint32_t limit) {
  return get<records::ProjectPage>(
      scope,
      path_with_query("/projects", {{"status", words_of(statuses)}, {"from", from}, {"limit", std::to_string(limit)}}));
}

Task<std::optional<records::Project>> project(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Project>>(scope, project_path(id));
}

awaitable<Written<records::Project>> add(const cloud::Scope& scope, const records::NewProject& project) {
  return post<Unsettled<records::Project>>(scope, "/projects", quorvel::core::json::write(project));
}

awaitable<Written<records::Project>> update(const cloud::Scope& scope, const std::string& id,
                                            const records::ProjectChange& change) {
  return put<Unsettled<records::Project>>(scope, project_path(id), quorvel::core::json::write(change));
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, project_path(id)); }

}  // namespace quorvel::remote::projects
