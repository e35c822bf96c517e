/*
 * Runs QV_JSON_DEFINE once for each of the eight types that pulls.hpp hands to QV_JSON.
 */
#include "core/pulls.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::pulls {

QV_JSON_DEFINE(State)
QV_JSON_DEFINE(Author)
QV_JSON_DEFINE(Pull)
QV_JSON_DEFINE(Linked)
QV_JSON_DEFINE(Pulls)
QV_JSON_DEFINE(Links)
QV_JSON_DEFINE(PullFilter)
QV_JSON_DEFINE(PullNamed)

}  // namespace quorvel::core::pulls
