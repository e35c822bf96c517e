#pragma once
// The organisation's refs, under "/v1/orgs/" and the scope's organisation: listing, one ref and its
// kept page, the changes of one ref, and the two saves (a post alone, everything else at once).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/refs.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::refs {

// GET "/refs" with kind, tag, urn, search, from and limit, in this order, each only when set.
Task<core::refs::RefPage> list(const cloud::Scope& scope, const core::refs::RefFilter& filter,
                               const std::optional<std::string>& from, std::uint32_t limit);
// GET "/refs/" + id; nothing when the server has no such ref.
inline constexpr Get<std::optional<core::refs::Ref>, "/refs/{}"> one;
// GET "/refs/" + id + "/page"; nothing when no page is kept for it.
inline constexpr Get<std::optional<core::refs::KeptPage>, "/refs/{}/page"> page;

// The PUTs of one ref; nothing when the server has no such ref.
inline constexpr Put<std::optional<core::refs::Ref>, "/refs/{}/tags", Keys<Key<"tagIds", std::vector<std::string>>>>
    tag;
Task<std::optional<core::refs::Ref>> set_note(const cloud::Scope& scope, const std::string& id,
                                              const std::optional<std::string>& note);
inline constexpr Put<std::optional<core::refs::Ref>, "/refs/{}", Json> update;
// DELETE "/refs/" + id: true when removed, false when the server had none.
inline constexpr Remove<"/refs/{}"> remove;

// POST "/refs" with one post's body; POST "/refs/add" with everything else.
inline constexpr Post<core::refs::Ref, "/refs", Json> save_post;
inline constexpr Post<core::refs::Refs, "/refs/add", Json> add;

}  // namespace quorvel::remote::refs
