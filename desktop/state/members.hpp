#pragma once
// The members service: an organisation's members, their roles, and its invitations. The
// organisation is the one the command names, not necessarily the one this device works in; each
// change announces the members topic once it is done.

#include <string>
#include <vector>

#include "core/account.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Members {
 public:
  explicit Members(Shared& shared) : shared_(shared) {}

  // In the server's order.
  Task<std::vector<core::account::Member>> list(std::string org);
  Task<void> set_role(std::string org, std::string user, core::account::Role role);
  Task<void> remove(std::string org, std::string user);
  Task<core::account::Made> invite(std::string org, std::string email, core::account::Role role);
  Task<std::vector<core::account::Invitation>> invitations(std::string org);
  Task<void> revoke_invitation(std::string org, std::string id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
