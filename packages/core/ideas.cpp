#include "core/ideas.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::ideas {

QV_JSON_DEFINE(ContentTag)
QV_JSON_DEFINE(LinkedIssue)
QV_JSON_DEFINE(Idea)
QV_JSON_DEFINE(IdeaPage)
QV_JSON_DEFINE(IdeaComment)

}  // namespace quorvel::core::ideas
