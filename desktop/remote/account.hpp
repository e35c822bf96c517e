#pragma once
// The account's calls, directly under "/v1/": the session, the account, its organisations and the
// invitations it takes up. Those that start a session go without a token; where this device stands
// reads the account and its organisations unsettled, since its caller decides what a signed-out
// answer means there.

#include <string>

#include "core/account.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote {

namespace account = quorvel::core::account;

// Without a token (an anonymous scope).
Task<account::Started> start_session(const cloud::AccountScope& scope, std::string email, std::string password);
Task<account::Started> create_account(const cloud::AccountScope& scope, std::string code, std::string password);
inline constexpr Post<account::Invited, "/invitations/lookup", Keys<Key<"code">>> look_up_invitation;

// With the token.
inline constexpr Get<Unsettled<account::User>, "/me"> me;
inline constexpr Get<Unsettled<account::Orgs>, "/orgs"> orgs;
inline constexpr Delete<Unsettled<void>, "/sessions/current"> end_current_session;
Task<account::User> update_me(const cloud::AccountScope& scope, const account::AccountChange& change);
inline constexpr Put<void, "/me/password", Keys<Key<"current">, Key<"password">>> change_password;
inline constexpr Get<account::Sessions, "/sessions"> sessions;
inline constexpr Delete<void, "/sessions/{}"> end_session;
Task<account::User> put_picture(const cloud::AccountScope& scope, std::string jpeg);
inline constexpr Post<account::Org, "/invitations/accept", Keys<Key<"code">>> accept_invitation;
inline constexpr Post<account::Org, "/orgs", Keys<Key<"name">>> create_org;

// The member's settings in the working organisation, unsettled: the time zone's share leaves the
// session alone whatever the answer.
inline constexpr Put<Unsettled<nlohmann::ordered_json>, "/me/settings", Keys<Key<"timeZone">>> put_time_zone;

}  // namespace quorvel::remote
