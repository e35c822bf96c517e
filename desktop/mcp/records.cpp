/*
 * Defines the JSON codecs of the argument records that several tool groups share.
 */
#include "mcp/records.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ActivityItemArgs)
QV_JSON_DEFINE(CursorArgs)
QV_JSON_DEFINE(LeadArgs)
QV_JSON_DEFINE(ProposalArgs)

}  // namespace quorvel::mcp
