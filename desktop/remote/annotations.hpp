#pragma once
// Annotations of pull requests and their replies, under "/v1/orgs/" and the scope's organisation.
// Ids travel as one encoded path segment each; the number in decimal.

#include <cstdint>
#include <optional>
#include <string>

#include "core/annotations.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::annotations {

namespace records = quorvel::core::annotations;

// GET "/repositories/{id}/pulls/{number}/annotations"; nothing when the server has no such one.
inline constexpr Get<std::optional<records::Annotations>, "/repositories/{}/pulls/{n}/annotations"> list;
// POST to the same path with the six keys of the new annotation.
inline constexpr Post<records::Annotation, "/repositories/{}/pulls/{n}/annotations", Whole<records::NewAnnotation>> add;
// PUT "/annotations/{id}" with {body}, null included; nothing when the server has no such one.
Task<std::optional<records::Annotation>> edit(const cloud::Scope& scope, const std::string& id,
                                              const std::optional<std::string>& body);
// PUT "/annotations/{id}/resolved" with {resolved}; nothing when the server has no such one.
inline constexpr Put<std::optional<records::Annotation>, "/annotations/{}/resolved", Keys<Key<"resolved", bool>>>
    resolve;
// DELETE "/annotations/{id}": false when the server had none.
inline constexpr Remove<"/annotations/{}"> remove;
// POST "/annotations/{id}/replies" with {body}.
inline constexpr Post<records::Reply, "/annotations/{}/replies", Keys<Key<"body">>> reply;
// PUT "/annotation-replies/{id}" with {body}; nothing when the server has no such reply.
inline constexpr Put<std::optional<records::Reply>, "/annotation-replies/{}", Keys<Key<"body">>> edit_reply;
// DELETE "/annotation-replies/{id}": false when the server had none.
inline constexpr Remove<"/annotation-replies/{}"> remove_reply;

}  // namespace quorvel::remote::annotations
