#pragma once
// The two strategy documents, under "/v1/orgs/" and the scope's organisation: the organisation's
// under "/strategy", the signed-in member's own under "/me/strategy" (the server knows from the token
// whose "me" is), and another member's as published. Each document has its published versions and
// at most one draft; saving a document whole with PUT is publishing it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/versions.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::strategy {

using Strategy = core::strategy::org::Strategy;
using MemberStrategy = core::strategy::member::MemberStrategy;
template <class T>
using Versioned = core::strategy::versions::Versioned<T>;
template <class T>
using Draft = core::strategy::versions::Draft<T>;
template <class T>
using History = core::strategy::versions::History<T>;

// GET "/strategy" and "/me/strategy": the documents as published.
inline constexpr Get<Versioned<Strategy>, "/strategy"> org;
inline constexpr Get<Versioned<MemberStrategy>, "/me/strategy"> own;
// GET "/members/" + id + "/strategy"; nothing when the server knows no such member.
inline constexpr Get<std::optional<Versioned<MemberStrategy>>, "/members/{}/strategy"> member;

// GET, PUT and DELETE of the one draft. The JSON null is no draft; a read answered not found stays a
// failure, a discard answered not found is done (there was nothing to drop).
inline constexpr Get<OrNull<Draft<Strategy>>, "/strategy/draft"> draft;
inline constexpr Get<OrNull<Draft<MemberStrategy>>, "/me/strategy/draft"> own_draft;
inline constexpr Put<OrNull<Draft<Strategy>>, "/strategy/draft", Whole<Strategy>> save_draft;
inline constexpr Put<OrNull<Draft<MemberStrategy>>, "/me/strategy/draft", Whole<MemberStrategy>> save_own_draft;
Task<void> discard_draft(const cloud::Scope& scope);
Task<void> discard_own_draft(const cloud::Scope& scope);

// PUT "/strategy" and "/me/strategy": the whole document published as its next version.
inline constexpr Put<Versioned<Strategy>, "/strategy", Whole<Strategy>> save;
inline constexpr Put<Versioned<MemberStrategy>, "/me/strategy", Whole<MemberStrategy>> save_own;

// GET "…/versions" with `from` (left out when none) then `limit`, which the caller has bounded.
Task<History<Strategy>> versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                 std::uint32_t limit);
Task<History<MemberStrategy>> own_versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                           std::uint32_t limit);

// DELETE "…/versions/" + id: true when removed, false when the server knows no such version.
inline constexpr Remove<"/strategy/versions/{}"> delete_version;
inline constexpr Remove<"/me/strategy/versions/{}"> delete_own_version;

}  // namespace quorvel::remote::strategy
