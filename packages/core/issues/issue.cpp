/*
 * Expands the JSON definitions for the issue, its page and its links.
 */
#include "core/issues/issue.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::issue {

QV_JSON_DEFINE(Brief)
QV_JSON_DEFINE(IdeaLink)
QV_JSON_DEFINE(Issue)
QV_JSON_DEFINE(IssuePage)

}  // namespace quorvel::core::issues::issue
