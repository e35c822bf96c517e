/*
 * Holds the QV_JSON_DEFINE line that pairs with each QV_JSON line of the style header.
 */
#include "core/strategy/style.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::style {

QV_JSON_DEFINE(Emoji)
QV_JSON_DEFINE(Links)
QV_JSON_DEFINE(Spelling)
QV_JSON_DEFINE(Language)
QV_JSON_DEFINE(Preference)
QV_JSON_DEFINE(Length)
QV_JSON_DEFINE(Style)

}  // namespace quorvel::core::strategy::style
