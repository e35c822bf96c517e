#pragma once
// Annotations of pull requests and their replies, under "/v1/orgs/" and the scope's organisation.
// Ids travel as one encoded path segment each; the number in decimal.

#include <cstdint>
#include <optional>
#include <string>

#include "core/annotations.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::annotations {

namespace records = quorvel::core::annotations;

// GET "/repositories/{id}/pulls/{number}/annotations"; nothing when the server has no such one.
Task<std::optional<records::Annotations>> list(const cloud::Scope& scope, const std::string& repository_id,
                                              std::uint32_t number);
// POST to the same path with the six keys of the new annotation.
Task<records::Annotation> add(const cloud::Scope& scope, const std::string& repository_id, std::uint32_t number,
                              const records::NewAnnotation& annotation);
// PUT "/annotations/{id}" with {body}, null included; nothing when the server has no such one.
Task<std::optional<records::Annotation>> edit(const cloud::Scope& scope, const std::string& id,
                                              const std::optional<std::string>& body);
// PUT "/annotations/{id}/resolved" with {resolved}; nothing when the server has no such one.
Task<std::optional<records::Annotation>> resolve(const cloud::Scope& scope, const std::string& id, bool resolved);
// DELETE "/annotations/{id}": false when the server had none.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);
// POST "/annotations/{id}/replies" with {body}.
Task<records::Reply> reply(const cloud::Scope& scope, const std::string& id, const std::string& body);
// PUT "/annotation-replies/{id}" with {body}; nothing when the server has no such reply.
Task<std::optional<records::Reply>> edit_reply(const cloud::Scope& scope, const std::string& id,
                                               const std::string& body);
// DELETE "/annotation-replies/{id}": false when the server had none.
Task<bool> remove_reply(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::annotations
