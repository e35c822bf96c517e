#pragma once
// The organisation's skills and their archives, under "/v1/orgs/" and the scope's organisation.

#include <optional>
#include <string>
#include <vector>

#include "core/skills.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::skills {

namespace records = quorvel::core::skills;

// Every skill, on and off, in the server's order.
inline constexpr Get<Listed<&records::Skills::skills>, "/skills"> list;
// The archive of one version; nothing when the server no longer has that version.
Task<std::optional<std::string>> bundle(const cloud::Scope& scope, const std::string& id, const std::string& version);
// Nothing when the server no longer has the skill.
inline constexpr Put<std::optional<records::Skill>, "/skills/{}", Keys<Key<"enabled", bool>>> set_enabled;
// False when the server no longer has the skill.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);
// The one request of an upload (skills/upload zips and checks the skill): the archive as the body of a
// POST to the path (query included), sent once and never retried.
Task<records::Skill> post_archive(const cloud::Scope& scope, const std::string& path, std::string archive);

}  // namespace quorvel::remote::skills
