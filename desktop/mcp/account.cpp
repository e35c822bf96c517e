#include "mcp/account.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/account.hpp"
#include "state/members.hpp"
#include "state/status.hpp"

namespace quorvel::mcp::account {

QV_JSON_DEFINE(AccountView)
QV_JSON_DEFINE(PictureArgs)
QV_JSON_DEFINE(OrgArgs)

Task<quorvel::state::Status> get_status(Server& server) { return server.state()->dashboard->status(20); }

}  // namespace quorvel::mcp::account
