/*
 * Pairs each QV_JSON in the knowledge header with its QV_JSON_DEFINE, one per record.
 */
#include "core/knowledge.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::knowledge {

QV_JSON_DEFINE(KeptFile)
QV_JSON_DEFINE(Link)
QV_JSON_DEFINE(Kept)
QV_JSON_DEFINE(Data)
QV_JSON_DEFINE(File)
QV_JSON_DEFINE(Folder)
QV_JSON_DEFINE(View)

}  // namespace quorvel::core::knowledge
