/*
 * Invokes the JSON definition macro for the four records the header describes.
 */
#include "core/profile_views.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::profile_views {

QV_JSON_DEFINE(Viewer)
QV_JSON_DEFINE(ProfileView)
QV_JSON_DEFINE(LeadViews)
QV_JSON_DEFINE(Viewers)

}  // namespace quorvel::core::profile_views
