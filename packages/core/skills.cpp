#include "core/skills.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::skills {

QV_JSON_DEFINE(Source)
QV_JSON_DEFINE(Skill)

}  // namespace quorvel::core::skills
