/*
 * Expands the JSON definition macro once for each type that the header declares.
 */
#include "core/annotations.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::annotations {

QV_JSON_DEFINE(Side)
QV_JSON_DEFINE(Reply)
QV_JSON_DEFINE(Annotation)
QV_JSON_DEFINE(Annotations)
QV_JSON_DEFINE(NewAnnotation)

}  // namespace quorvel::core::annotations
