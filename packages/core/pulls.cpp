#include "core/pulls.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::pulls {

QV_JSON_DEFINE(State)
QV_JSON_DEFINE(Author)
QV_JSON_DEFINE(Pull)
QV_JSON_DEFINE(Linked)

}  // namespace quorvel::core::pulls
