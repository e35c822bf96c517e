/*
 * Builds the project listing as a function because its query joins a list of statuses with an
 * optional page position; the header's other requests are constants.
 */
#include "remote/projects.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::projects {

Task<records::ProjectPage> list(const cloud::Scope& scope, const std::vector<records::ProjectStatus>& statuses,
                                const std::optional<std::string>& from, std::uint32_t limit) {
  return get<records::ProjectPage>(
      scope,
      path_with_query("/projects", {{"status", words_of(statuses)}, {"from", from}, {"limit", std::to_string(limit)}}));
}

}  // namespace quorvel::remote::projects
