/*
 * Holds the JSON definitions for the shared answers Changed and Removed.
 */
#include "mcp/answers.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(Changed)
QV_JSON_DEFINE(Removed)

}  // namespace quorvel::mcp
