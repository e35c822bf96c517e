#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/members.hpp"

namespace quorvel::commands {

void register_members_commands(Registry& r) {
  r.add<"org_members">(&state::Members::list);
  r.add<"set_member_role">(&state::Members::set_role);
  r.add<"remove_member">(&state::Members::remove);
  r.add<"invite">(&state::Members::invite);
  r.add<"org_invitations">(&state::Members::invitations);
  r.add<"revoke_invitation">(&state::Members::revoke_invitation);
}

}  // namespace quorvel::commands
