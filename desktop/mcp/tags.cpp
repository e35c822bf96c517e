#include "mcp/tags.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp::tags {

QV_JSON_DEFINE(TagArgs)
QV_JSON_DEFINE(TagEditArgs)
QV_JSON_DEFINE(PriorityTagsArgs)
QV_JSON_DEFINE(TagIdArgs)
QV_JSON_DEFINE(ActivityImportanceArgs)
QV_JSON_DEFINE(ActivityTagsArgs)

}  // namespace quorvel::mcp::tags
