/*
 * Expands the JSON definitions of the three types its header declares.
 */
#include "core/agent.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::agent {

QV_JSON_DEFINE(ClaudeCode)
QV_JSON_DEFINE(AuthStatus)
QV_JSON_DEFINE(Guide)

}  // namespace quorvel::core::agent
