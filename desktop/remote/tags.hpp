#pragma once
// The organisation's activity tags and its lead and company tags, under "/v1/orgs/" and the scope's
// organisation.

#include <string>
#include <vector>

#include "core/companies.hpp"
#include "core/leads.hpp"
#include "core/tagging.hpp"
#include "core/tags.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::tags {

Task<std::vector<core::tags::Tag>> list(const cloud::Scope& scope);
// The ids of the ranked tags, the highest rank first.
Task<std::vector<std::string>> ranked(const cloud::Scope& scope);
Task<core::tags::Tag> add(const cloud::Scope& scope, std::string name, std::string description);
Task<core::tags::Tag> update(const cloud::Scope& scope, const std::string& id, std::string name,
                             std::string description);
// False when the server has no such tag.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);
// Ranks the named tags 0, 1, 2 … in the order given and unranks the rest; answers every tag.
Task<std::vector<core::tags::Tag>> set_priority(const cloud::Scope& scope, std::vector<std::string> ids);

}  // namespace quorvel::remote::tags

namespace quorvel::remote::tagging {

using core::tagging::Subject;

Task<std::vector<core::tagging::SubjectTag>> list(const cloud::Scope& scope, Subject subject);
// A name the set already has fails with the server's own sentence.
Task<core::tagging::SubjectTag> add(const cloud::Scope& scope, Subject subject,
                                                             std::string name, std::string description);
// Nothing when the set has no such tag.
Task<std::optional<core::tagging::SubjectTag>> update(const cloud::Scope& scope, Subject subject,
                                                      const std::string& id, std::string name,
                                                      std::string description);
// False when the set has no such tag.
Task<bool> remove(const cloud::Scope& scope, Subject subject, const std::string& id);

// Changes the tags of many leads or companies in one request, the change given by tag ids.
Task<core::tagging::Retagged> retag(const cloud::Scope& scope, Subject subject, const std::vector<std::string>& ids,
                                    const core::tagging::TagChange& change);
// Gives one lead exactly these lead tags; nothing when there is no such lead.
Task<std::optional<core::leads::Lead>> tag_lead(const cloud::Scope& scope, const std::string& id,
                                                std::vector<std::string> tag_ids);
// Gives one company exactly these company tags; nothing when there is no such company.
Task<std::optional<core::companies::Company>> tag_company(const cloud::Scope& scope, const std::string& id,
                                                          std::vector<std::string> tag_ids);

}  // namespace quorvel::remote::tagging
