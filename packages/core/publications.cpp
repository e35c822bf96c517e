#include "core/publications.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::publications {

QV_JSON_DEFINE(Status)
QV_JSON_DEFINE(MediumKind)
QV_JSON_DEFINE(Medium)
QV_JSON_DEFINE(ChannelPost)
QV_JSON_DEFINE(Publication)
QV_JSON_DEFINE(Listed)
QV_JSON_DEFINE(PublicationPage)

}  // namespace quorvel::core::publications
