#pragma once
// The account service: signing in and out, where this device stands, the profile, the password, the
// sessions and the picture, and the organisation this device works in (created, joined, switched to,
// or entered by an invitation). Each use-case answers the sentence its command shows, and logs,
// announces and wakes what it promises only after success.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/account.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/account.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

class Account {
 public:
  explicit Account(Shared& shared) : shared_(shared) {}

  // Sent without a token: a refused sign-in forgets nothing.
  Task<core::account::Signed> sign_in(std::string email, std::string password);
  // Whatever the server answers, this device signs out.
  Task<void> sign_out();
  // Signed out with no request when no session is held; a signed-out answer forgets the session.
  Task<core::account::Standing> standing();

  Task<core::account::User> update(core::account::AccountChange change);
  // Who asks for a picture: the assistant hears which step failed ("The picture couldn't be made: "
  // before the making's sentence); the member's window shows that sentence alone.
  enum class PictureAsker { member, assistant };
  // Any local image the member can read; made into the account picture and uploaded.
  Task<core::account::User> set_picture(std::filesystem::path path, PictureAsker asker = PictureAsker::member);

  Task<core::account::Invited> look_up_invitation(std::string code);
  // Creates the account or signs in to it, then joins the organisation the invitation names. A join
  // that fails after the sign-in still leaves the new session in place, announced.
  Task<core::account::Signed> accept_invitation(std::string code, std::string password);
  Task<core::account::Signed> join_org(std::string code);
  // The new organisation becomes this device's only once the server lists it.
  Task<core::account::Signed> create_org(std::string name);
  Task<core::account::Signed> switch_org(std::string org);

  // Sends the system's time zone to the member's settings; reports nothing in any case.
  awaitable<void> share_time_zone();

 private:
  // Logs the event, announces everything and shares the time zone after an organisation step.
  Task<core::account::Signed> entered(std::string_view event, quorvel::core::Result<core::account::Signed> signed_in);
  // What a new session wakes: the page's every view and the workers that need a session.
  void session_began(const core::account::Signed& signed_in);

  Shared& shared_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  ThroughAccount<remote::change_password, Announce<Topic::settings>> change_password{shared_};
  ThroughAccount<remote::sessions, Field<&core::account::Sessions::sessions>> sessions{shared_};
  ThroughAccount<remote::end_session, Announce<Topic::settings>> end_session{shared_};
};

}  // namespace quorvel::state
