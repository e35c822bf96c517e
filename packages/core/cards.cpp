/*
 * Defines the JSON support that cards.hpp declares for its two records.
 */
#include "core/cards.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::review {

QV_JSON_DEFINE(Review)
QV_JSON_DEFINE(Recorded)

}  // namespace quorvel::core::review
