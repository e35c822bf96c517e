/*
 * Gives each record that the header registers with QV_JSON its QV_JSON_DEFINE, with the codec
 * header included here, and builds the partial request body of an idea change.
 */
#include "core/ideas.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::ideas {

QV_JSON_DEFINE(ContentTag)
QV_JSON_DEFINE(LinkedIssue)
QV_JSON_DEFINE(Idea)
QV_JSON_DEFINE(IdeaPage)
QV_JSON_DEFINE(IdeaComment)
QV_JSON_DEFINE(IdeaCommentPage)
QV_JSON_DEFINE(IdeaGroup)
QV_JSON_DEFINE(Groups)
QV_JSON_DEFINE(Tags)
QV_JSON_DEFINE(NewIdea)
QV_JSON_DEFINE(IdeaChange)
QV_JSON_DEFINE(IdeaFilter)

json::Value body_of(const IdeaChange& change) {
  // Starts as an object, not null, so a change with nothing given still dumps as {}.
  json::Value body = json::Value::object();
  // These tests ask whether the optional is set, not whether its value is empty: a given empty tag
  // list goes out as "tagIds":[], while an unset one leaves no key.
  if (change.body) body["body"] = *change.body;
  if (change.tag_ids) body["tagIds"] = *change.tag_ids;
  if (change.ref_ids) body["refIds"] = *change.ref_ids;
  return body;
}

}  // namespace quorvel::core::ideas
