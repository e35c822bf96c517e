#include "core/issues/comment.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::comment {

QV_JSON_DEFINE(IssueComment)

}  // namespace quorvel::core::issues::comment
