/*
 * Defines the JSON support for the three skill types that the header marks with QV_JSON.
 */
#include "core/skills.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::skills {

QV_JSON_DEFINE(Source)
QV_JSON_DEFINE(Skill)
QV_JSON_DEFINE(Skills)

}  // namespace quorvel::core::skills
