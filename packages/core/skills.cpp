#include "core/skills.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::skills {

QV_JSON_DEFINE(Source)
QV_JSON_DEFINE(Skill)
QV_JSON_DEFINE(Skills)
QV_JSON_DEFINE(SkillFile)
QV_JSON_DEFINE(Opened)
QV_JSON_DEFINE(SkillText)

}  // namespace quorvel::core::skills
