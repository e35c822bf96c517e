#include "core/media.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::media {

QV_JSON_DEFINE(ImageKind)
QV_JSON_DEFINE(Image)
QV_JSON_DEFINE(CardKind)
QV_JSON_DEFINE(Card)
QV_JSON_DEFINE(Media)

}  // namespace quorvel::core::media
