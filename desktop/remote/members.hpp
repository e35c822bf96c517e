#pragma once
// An organisation's members and invitations, under "/v1/orgs/" and the scope's organisation.

#include <string>

#include "core/account.hpp"
#include "transport/api.hpp"

namespace quorvel::remote {

Task<core::account::Members> members(const cloud::Scope& scope);
Task<void> set_member_role(const cloud::Scope& scope, const std::string& user, core::account::Role role);
Task<void> remove_member(const cloud::Scope& scope, const std::string& user);
Task<core::account::Made> invite(const cloud::Scope& scope, std::string email, core::account::Role role);
Task<core::account::Invitations> invitations(const cloud::Scope& scope);
Task<void> revoke_invitation(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote
