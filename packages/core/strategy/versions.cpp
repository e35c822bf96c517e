/*
 * Pairs a QV_JSON_DEFINE line with each QV_JSON line of the header; a template needs one line for
 * each document type.
 */
#include "core/strategy/versions.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::versions {

QV_JSON_DEFINE(Version)
QV_JSON_DEFINE(Versioned<org::Strategy>)
QV_JSON_DEFINE(Versioned<member::MemberStrategy>)
QV_JSON_DEFINE(Draft<org::Strategy>)
QV_JSON_DEFINE(Draft<member::MemberStrategy>)
QV_JSON_DEFINE(History<org::Strategy>)
QV_JSON_DEFINE(History<member::MemberStrategy>)

}  // namespace quorvel::core::strategy::versions
