#include "core/zezarir.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::zezarir {

QV_JSON_DEFINE(Connection)
QV_JSON_DEFINE(Account)
QV_JSON_DEFINE(AccountList)
QV_JSON_DEFINE(AccountFilter)
QV_JSON_DEFINE(Connections)

}  // namespace quorvel::core::zezarir
