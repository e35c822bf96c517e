#pragma once
// The organisation's refs, under "/v1/orgs/" and the scope's organisation: listing, one ref and its
// kept page, the changes of one ref, and the two saves (a post alone, everything else at once).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/refs.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::refs {

// GET "/refs" with kind, tag, urn, search, from and limit, in this order, each only when set.
Task<core::refs::RefPage> list(const cloud::Scope& scope, const core::refs::RefFilter& filter,
                               const std::optional<std::string>& from, std::uint32_t limit);
// GET "/refs/" + id; nothing when the server has no such ref.
Task<std::optional<core::refs::Ref>> one(const cloud::Scope& scope, const std::string& id);
// GET "/refs/" + id + "/page"; nothing when no page is kept for it.
Task<std::optional<core::refs::KeptPage>> page(const cloud::Scope& scope, const std::string& id);

// The PUTs of one ref; nothing when the server has no such ref.
Task<std::optional<core::refs::Ref>> tag(const cloud::Scope& scope, const std::string& id,
                                         const std::vector<std::string>& tag_ids);
Task<std::optional<core::refs::Ref>> set_note(const cloud::Scope& scope, const std::string& id,
                                              const std::optional<std::string>& note);
Task<std::optional<core::refs::Ref>> update(const cloud::Scope& scope, const std::string& id,
                                            const nlohmann::ordered_json& change);
// DELETE "/refs/" + id: true when removed, false when the server had none.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);

// POST "/refs" with one post's body; POST "/refs/add" with everything else.
Task<core::refs::Ref> save_post(const cloud::Scope& scope, const nlohmann::ordered_json& post);
Task<core::refs::Refs> add(const cloud::Scope& scope, const nlohmann::ordered_json& body);

}  // namespace quorvel::remote::refs
