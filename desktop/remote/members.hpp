#pragma once
// An organisation's members and invitations, under "/v1/orgs/" and the scope's organisation.

#include <string>

#include "core/account.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote {

inline constexpr Get<core::account::Members, "/members"> members;
Task<void> set_member_role(const cloud::Scope& scope, const std::string& user, core::account::Role role);
inline constexpr Delete<void, "/members/{}"> remove_member;
Task<core::account::Made> invite(const cloud::Scope& scope, std::string email, core::account::Role role);
inline constexpr Get<core::account::Invitations, "/invitations"> invitations;
inline constexpr Delete<void, "/invitations/{}"> revoke_invitation;

}  // namespace quorvel::remote
