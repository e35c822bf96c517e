#include "core/zezarir.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::zezarir {

QV_JSON_DEFINE(Connection)

}  // namespace quorvel::core::zezarir
