#include "core/issues/comment.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::issues::comment {

QV_JSON_DEFINE(IssueComment)

}  // namespace quorvel_core::issues::comment
