#include "mcp/notes.hpp"

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(LeadNoteArgs)
QV_JSON_DEFINE(NoteArgs)
QV_JSON_DEFINE(NoteTextArgs)

}  // namespace quorvel::mcp
