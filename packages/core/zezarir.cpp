#include "core/zezarir.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::zezarir {

QV_JSON_DEFINE(Connection)

}  // namespace quorvel_core::zezarir
