/*
 * Pairs each QV_JSON line of the account header with its QV_JSON_DEFINE, so the codec is included
 * here and a new record needs a line in both.
 */
#include "core/account.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::account {

QV_JSON_DEFINE(Role)
QV_JSON_DEFINE(User)
QV_JSON_DEFINE(Org)
QV_JSON_DEFINE(Member)
QV_JSON_DEFINE(Made)
QV_JSON_DEFINE(AccountChange)
QV_JSON_DEFINE(Orgs)
QV_JSON_DEFINE(Started)
QV_JSON_DEFINE(Signed)
QV_JSON_DEFINE(Session)
QV_JSON_DEFINE(Sessions)
QV_JSON_DEFINE(Standing)
QV_JSON_DEFINE(Members)
QV_JSON_DEFINE(Invitation)
QV_JSON_DEFINE(Invitations)
QV_JSON_DEFINE(OrgNamed)
QV_JSON_DEFINE(Invited)

}  // namespace quorvel::core::account
