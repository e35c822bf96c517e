/*
 * Each request is a constant whose type carries the answer type, the path and the body's keys, so
 * changing a type here changes what goes over the wire.
 */
#pragma once
// An organisation's members and invitations, under "/v1/orgs/" and the scope's organisation.

#include <string>

#include "core/account.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote {

inline constexpr Get<core::account::Members, "/members"> members;
// The role is the body's single key; the member goes in the path.
inline constexpr Put<void, "/members/{}", Keys<Key<"role", core::account::Role>>> set_member_role;
inline constexpr Delete<void, "/members/{}"> remove_member;
inline constexpr Post<core::account::Made, "/invitations", Keys<Key<"email">, Key<"role", core::account::Role>>> invite;
inline constexpr Get<core::account::Invitations, "/invitations"> invitations;
inline constexpr Delete<void, "/invitations/{}"> revoke_invitation;

}  // namespace quorvel::remote
