/*
 * Pairs each type that the header marks with QV_JSON with one QV_JSON_DEFINE, here where the codec
 * is included.
 */
#include "core/zezarir.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::zezarir {

QV_JSON_DEFINE(Connection)
QV_JSON_DEFINE(Account)
QV_JSON_DEFINE(AccountList)
QV_JSON_DEFINE(AccountFilter)
QV_JSON_DEFINE(Connections)
QV_JSON_DEFINE(KeyStatus)
QV_JSON_DEFINE(ZezarirKey)
QV_JSON_DEFINE(KeyList)
QV_JSON_DEFINE(AddedKey)
QV_JSON_DEFINE(KeyChange)

}  // namespace quorvel::core::zezarir
