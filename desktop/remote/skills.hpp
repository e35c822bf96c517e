#pragma once
// The organisation's skills and their archives, under "/v1/orgs/" and the scope's organisation.

#include <optional>
#include <string>
#include <vector>

#include "core/skills.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::skills {

namespace records = quorvel::core::skills;

// Every skill, on and off, in the server's order.
Task<std::vector<records::Skill>> list(const cloud::Scope& scope);
// The archive of one version; nothing when the server no longer has that version.
Task<std::optional<std::string>> bundle(const cloud::Scope& scope, const std::string& id, const std::string& version);
// Nothing when the server no longer has the skill.
Task<std::optional<records::Skill>> set_enabled(const cloud::Scope& scope, const std::string& id, bool enabled);
// False when the server no longer has the skill.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);
// The one request of an upload (skills/upload zips and checks the skill): the archive as the body of a
// POST to the path (query included), sent once and never retried.
Task<records::Skill> post_archive(const cloud::Scope& scope, const std::string& path, std::string archive);

}  // namespace quorvel::remote::skills
