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
#include "transport/api.hpp"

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
Task<Versioned<Strategy>> org(const cloud::Scope& scope);
Task<Versioned<MemberStrategy>> own(const cloud::Scope& scope);
// GET "/members/" + id + "/strategy"; nothing when the server knows no such member.
Task<std::optional<Versioned<MemberStrategy>>> member(const cloud::Scope& scope, const std::string& user_id);

// GET, PUT and DELETE of the one draft. The JSON null is no draft; a read answered not found stays a
// failure, a discard answered not found is done (there was nothing to drop).
Task<std::optional<Draft<Strategy>>> draft(const cloud::Scope& scope);
Task<std::optional<Draft<MemberStrategy>>> own_draft(const cloud::Scope& scope);
Task<std::optional<Draft<Strategy>>> save_draft(const cloud::Scope& scope, const Strategy& strategy);
Task<std::optional<Draft<MemberStrategy>>> save_own_draft(const cloud::Scope& scope, const MemberStrategy& strategy);
Task<void> discard_draft(const cloud::Scope& scope);
Task<void> discard_own_draft(const cloud::Scope& scope);

// PUT "/strategy" and "/me/strategy": the whole document published as its next version.
Task<Versioned<Strategy>> save(const cloud::Scope& scope, const Strategy& strategy);
Task<Versioned<MemberStrategy>> save_own(const cloud::Scope& scope, const MemberStrategy& strategy);

// GET "…/versions" with `from` (left out when none) then `limit`, which the caller has bounded.
Task<History<Strategy>> versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                 std::uint32_t limit);
Task<History<MemberStrategy>> own_versions(const cloud::Scope& scope, const std::optional<std::string>& from,
                                           std::uint32_t limit);

// DELETE "…/versions/" + id: true when removed, false when the server knows no such version.
Task<bool> delete_version(const cloud::Scope& scope, const std::string& id);
Task<bool> delete_own_version(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::strategy
