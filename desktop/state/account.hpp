#pragma once
// The account steps every way into a session and into an organisation goes through: signing in,
// starting a session from the server's answer, settling the organisation this device works in, and
// the account entry of the event log. Every failure is the sentence its command answers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "models/account.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
}

namespace quorvel::account {

using quorvel::core::Result;

// Posts the address, the password and the device name, then begin_session. A refusal changes nothing.
Task<Signed> sign_in(Cloud& cloud, std::string email, std::string password);

// Saves the new session, holds it, marks the connection signed in, reads the organisations and
// settles the working one. A failure after the save leaves the device signed in.
Task<Signed> begin_session(Cloud& cloud, cloud::Started started);

// Keeps the held organisation while it is listed; otherwise chooses the first listed one, or none.
Result<Signed> reconcile_org(Cloud& cloud, cloud::User user, std::vector<cloud::Org> orgs);

// Reads the account and the organisations together and makes this one the working organisation
// when the member belongs to it.
Task<Signed> enter_org(Cloud& cloud, std::string org);

// Where this device stands; signed out with no request when no token is held.
Task<Standing> standing(Cloud& cloud);

// The signed-in account.
Task<cloud::User> me(Cloud& cloud);

// An organisation's members, in the server's order.
Task<std::vector<cloud::Member>> members(Cloud& cloud, std::string org);

Task<Invited> look_up_invitation(Cloud& cloud, std::string code);
// The session an accepted invitation started, and the join's failure when the sign-in went through
// but the code could not then be used: the device is signed in anew all the same.
struct Accepted {
  Signed signed_in;
  std::optional<std::string> join_failed;
};
Task<Accepted> accept_invitation(Cloud& cloud, std::string code, std::string password);
Task<Signed> join_org(Cloud& cloud, std::string code);
Task<Signed> create_org(Cloud& cloud, std::string name);

// "Signed out", "Working in no org yet" or "Working in " and the organisation's id, at level info.
void log_event(std::string_view event, const std::optional<Signed>& signed_in);
std::string event_message(const std::optional<Signed>& signed_in);

}  // namespace quorvel::account
