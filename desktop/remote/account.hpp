#pragma once
// The account's calls, directly under "/v1/": the session, the account, its organisations and the
// invitations it takes up. Those that start a session go without a token; where this device stands
// reads the account and its organisations unsettled, since its caller decides what a signed-out
// answer means there.

#include <string>

#include "core/account.hpp"
#include "transport/api.hpp"

namespace quorvel::remote {

namespace account = quorvel::core::account;

// Without a token (an anonymous scope).
Task<account::Started> start_session(const cloud::AccountScope& scope, std::string email, std::string password);
Task<account::Started> create_account(const cloud::AccountScope& scope, std::string code, std::string password);
Task<account::Invited> look_up_invitation(const cloud::AccountScope& scope, std::string code);

// With the token.
Answered<Unsettled<account::User>> me(const cloud::AccountScope& scope);
Answered<Unsettled<account::Orgs>> orgs(const cloud::AccountScope& scope);
Answered<Unsettled<void>> end_current_session(const cloud::AccountScope& scope);
Task<account::User> update_me(const cloud::AccountScope& scope, const account::AccountChange& change);
Task<void> change_password(const cloud::AccountScope& scope, std::string current, std::string password);
Task<account::Sessions> sessions(const cloud::AccountScope& scope);
Task<void> end_session(const cloud::AccountScope& scope, const std::string& id);
Task<account::User> put_picture(const cloud::AccountScope& scope, std::string jpeg);
Task<account::Org> accept_invitation(const cloud::AccountScope& scope, std::string code);
Task<account::Org> create_org(const cloud::AccountScope& scope, std::string name);

// The member's settings in the working organisation, unsettled: the time zone's share leaves the
// session alone whatever the answer.
Answered<Unsettled<nlohmann::ordered_json>> put_time_zone(const cloud::Scope& scope, std::string zone);

}  // namespace quorvel::remote
