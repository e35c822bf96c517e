/*
 * Supplies the definitions behind the QV_JSON declarations of Verdict and Example.
 */
#include "core/strategy/examples.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::examples {

QV_JSON_DEFINE(Verdict)
QV_JSON_DEFINE(Example)

}  // namespace quorvel::core::strategy::examples
