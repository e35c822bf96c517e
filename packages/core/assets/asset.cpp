/*
 * Supplies the QV_JSON_DEFINE line for each type that the asset header declares with QV_JSON.
 */
#include "core/assets/asset.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::assets {

QV_JSON_DEFINE(Purpose)
QV_JSON_DEFINE(Source)
QV_JSON_DEFINE(Use)
QV_JSON_DEFINE(Asset)
QV_JSON_DEFINE(AssetPage)

}  // namespace quorvel::core::assets
