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

using quorvel_core::Result;

// Posts the address, the password and the device name, then begin_session. A refusal changes nothing.
awaitable<Result<Signed>> sign_in(Cloud& cloud, std::string email, std::string password);

// Saves the new session, holds it, marks the connection signed in, reads the organisations and
// settles the working one. A failure after the save leaves the device signed in.
awaitable<Result<Signed>> begin_session(Cloud& cloud, cloud::Started started);

// Keeps the held organisation while it is listed; otherwise chooses the first listed one, or none.
Result<Signed> reconcile_org(Cloud& cloud, cloud::User user, std::vector<cloud::Org> orgs);

// Reads the account and the organisations together and makes this one the working organisation
// when the member belongs to it.
awaitable<Result<Signed>> enter_org(Cloud& cloud, std::string org);

// Where this device stands; signed out with no request when no token is held.
awaitable<Result<Standing>> standing(Cloud& cloud);

// The signed-in account.
awaitable<Result<cloud::User>> me(Cloud& cloud);

// An organisation's members, in the server's order.
awaitable<Result<std::vector<cloud::Member>>> members(Cloud& cloud, std::string org);

awaitable<Result<Invited>> look_up_invitation(Cloud& cloud, std::string code);
// The session an accepted invitation started, and the join's failure when the sign-in went through
// but the code could not then be used: the device is signed in anew all the same.
struct Accepted {
  Signed signed_in;
  std::optional<std::string> join_failed;
};
awaitable<Result<Accepted>> accept_invitation(Cloud& cloud, std::string code, std::string password);
awaitable<Result<Signed>> join_org(Cloud& cloud, std::string code);
awaitable<Result<Signed>> create_org(Cloud& cloud, std::string name);

// "Signed out", "Working in no org yet" or "Working in " and the organisation's id, at level info.
void log_event(std::string_view event, const std::optional<Signed>& signed_in);
std::string event_message(const std::optional<Signed>& signed_in);

}  // namespace quorvel::account
