#include "mcp/proposals.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ProposalsArgs)
QV_JSON_DEFINE(TranscriptResult)
QV_JSON_DEFINE(Revised)
QV_JSON_DEFINE(ReviseArgs)
QV_JSON_DEFINE(SuggestArgs)

}  // namespace quorvel::mcp
