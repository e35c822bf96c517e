#include "mcp/review.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ReviewArgs)
QV_JSON_DEFINE(CommentUrnsArgs)

}  // namespace quorvel::mcp
