#include "core/annotations.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::annotations {

QV_JSON_DEFINE(Side)
QV_JSON_DEFINE(Reply)
QV_JSON_DEFINE(Annotation)

}  // namespace quorvel::core::annotations
