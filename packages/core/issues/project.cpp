/*
 * Defines the JSON operations for the four types project.hpp marks with QV_JSON.
 */
#include "core/issues/project.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::project {

QV_JSON_DEFINE(ProjectStatus)
QV_JSON_DEFINE(Project)
QV_JSON_DEFINE(ProjectPage)
QV_JSON_DEFINE(ProjectBrief)

}  // namespace quorvel::core::issues::project
