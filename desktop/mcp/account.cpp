#include "mcp/account.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::account {

QV_JSON_DEFINE(AccountView)
QV_JSON_DEFINE(PictureArgs)
QV_JSON_DEFINE(OrgArgs)

}  // namespace quorvel::mcp::account
