#pragma once
// The account requests, directly under "/v1/": the session, the account, its organisations, the
// invitations and an organisation's members. Every function answers the API client's error
// unsettled; the account layer decides what a failure forgets.

#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "models/account.hpp"
#include "remote/http/api_error.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
}

namespace quorvel::cloud {

template <class T>
using Sent = awaitable<quorvel::core::Result<T, ApiError>>;
using Done = awaitable<quorvel::core::Result<void, ApiError>>;

// Without a token.
Sent<Started> start_session(Cloud& cloud, std::string email, std::string password);
Sent<Started> create_account(Cloud& cloud, std::string code, std::string password);
Sent<account::Invited> look_up_invitation(Cloud& cloud, std::string code);

// With the token given.
Sent<User> me(Cloud& cloud, std::string token);
Sent<Orgs> orgs(Cloud& cloud, std::string token);
Done end_current_session(Cloud& cloud, std::string token);
Sent<User> update_me(Cloud& cloud, std::string token, const AccountChange& change);
Done change_password(Cloud& cloud, std::string token, std::string current, std::string password);
Sent<account::Sessions> sessions(Cloud& cloud, std::string token);
Done end_session(Cloud& cloud, std::string token, const std::string& id);
Sent<User> put_picture(Cloud& cloud, std::string token, std::string jpeg);
Sent<Org> accept_invitation(Cloud& cloud, std::string token, std::string code);
Sent<Org> create_org(Cloud& cloud, std::string token, std::string name);

// An organisation's members and invitations, under "/v1/orgs/" and the given id.
Sent<account::Members> members(Cloud& cloud, std::string token, const std::string& org);
Done set_member_role(Cloud& cloud, std::string token, const std::string& org, const std::string& user, Role role);
Done remove_member(Cloud& cloud, std::string token, const std::string& org, const std::string& user);
Sent<Made> invite(Cloud& cloud, std::string token, const std::string& org, std::string email, Role role);
Sent<account::Invitations> invitations(Cloud& cloud, std::string token, const std::string& org);
Done revoke_invitation(Cloud& cloud, std::string token, const std::string& org, const std::string& id);

}  // namespace quorvel::cloud
