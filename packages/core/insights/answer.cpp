/*
 * Pairs Span and Insights with their QV_JSON_DEFINE, with the codec included.
 */
#include "core/insights/answer.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::insights::answer {

QV_JSON_DEFINE(Span)
QV_JSON_DEFINE(Insights)

}  // namespace quorvel::core::insights::answer
