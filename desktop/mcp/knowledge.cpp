#include "mcp/knowledge.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::knowledge_sources {

QV_JSON_DEFINE(InstructionsArgs)
QV_JSON_DEFINE(FolderArgs)
QV_JSON_DEFINE(IdArgs)
QV_JSON_DEFINE(FileNameArgs)
QV_JSON_DEFINE(LinkArgs)
QV_JSON_DEFINE(FileArgs)

}  // namespace quorvel::mcp::knowledge_sources
