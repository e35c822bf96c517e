#pragma once
// The members service: an organisation's members, their roles, and its invitations. The
// organisation is the one the command names, not necessarily the one this device works in; each
// change announces the members topic once it is done.

#include <string>
#include <vector>

#include "core/account.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/members.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

class Members {
 public:
  explicit Members(Shared& shared) : shared_(shared) {}


 private:
  Shared& shared_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // In the server's order.
  ThroughOrg<remote::members, Field<&core::account::Members::members>> list{shared_};
  ThroughOrg<remote::remove_member, Announce<Topic::members>> remove{shared_};
  ThroughOrg<remote::invitations, Field<&core::account::Invitations::invitations>> invitations{shared_};
  ThroughOrg<remote::revoke_invitation, Announce<Topic::members>> revoke_invitation{shared_};
  ThroughOrg<remote::set_member_role, Announce<Topic::members>> set_role{shared_};
  ThroughOrg<remote::invite, Announce<Topic::members>> invite{shared_};
};

}  // namespace quorvel::state
