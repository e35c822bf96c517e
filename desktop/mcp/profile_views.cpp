#include "mcp/profile_views.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ViewersArgs)
QV_JSON_DEFINE(ProfilesArgs)
QV_JSON_DEFINE(ProfileViewsArgs)

}  // namespace quorvel::mcp
