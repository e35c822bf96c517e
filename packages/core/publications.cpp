/*
 * Runs QV_JSON_DEFINE over the types that publications.hpp hands to QV_JSON; the two lists match
 * type for type and in the same order.
 */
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
QV_JSON_DEFINE(Span)
QV_JSON_DEFINE(NewPublication)
QV_JSON_DEFINE(PublicationChange)
QV_JSON_DEFINE(Part)
QV_JSON_DEFINE(ToCheck)
QV_JSON_DEFINE(Problem)
QV_JSON_DEFINE(Room)
QV_JSON_DEFINE(Checked)

}  // namespace quorvel::core::publications
