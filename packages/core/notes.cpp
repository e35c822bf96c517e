/*
 * Expands QV_JSON_DEFINE for Note and for the list around it.
 */
#include "core/notes.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::notes {

QV_JSON_DEFINE(Note)
QV_JSON_DEFINE(Notes)

}  // namespace quorvel::core::notes
