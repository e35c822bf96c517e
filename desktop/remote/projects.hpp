#pragma once
// The organisation's projects, under "/v1/orgs/" and the scope's organisation; an id travels as one
// encoded path segment. Writes hand their outcome back unsettled, as the issues' do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/issues/project.hpp"
#include "core/issues/requests.hpp"
#include "remote/issues.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::projects {

namespace records = quorvel::core::issues::project;

// GET "/projects" with status (the words joined by ",", repeats kept), from and limit, in this order.
Task<records::ProjectPage> list(const cloud::Scope& scope, const std::vector<records::ProjectStatus>& statuses,
                                const std::optional<std::string>& from, std::uint32_t limit);
// GET "/projects/" + id; nothing when the server has no such project.
inline constexpr Get<std::optional<records::Project>, "/projects/{}"> project;
// POST "/projects" with `name` and the other fields given.
inline constexpr Post<Unsettled<records::Project>, "/projects", Whole<records::NewProject>> add;
// PUT "/projects/" + id with the change's given fields alone.
inline constexpr Put<Unsettled<records::Project>, "/projects/{}", Whole<records::ProjectChange>> update;
// DELETE "/projects/" + id: true when removed, false when the server had none.
inline constexpr Remove<"/projects/{}"> remove;

}  // namespace quorvel::remote::projects
