/*
 * Expands QV_JSON_DEFINE for each type the header names with QV_JSON.
 */
#include "core/responses.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::responses {

QV_JSON_DEFINE(Content)
QV_JSON_DEFINE(Person)
QV_JSON_DEFINE(Response)
QV_JSON_DEFINE(ShownReply)

}  // namespace quorvel::core::responses
