/*
 * Expands the JSON definitions for a comment and a page.
 */
#include "core/issues/comment.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::comment {

QV_JSON_DEFINE(IssueComment)
QV_JSON_DEFINE(IssueCommentPage)

}  // namespace quorvel::core::issues::comment
