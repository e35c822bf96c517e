#pragma once
// The answer schemas of a listing written short (core/json/short_defs.hpp). Chrome hands the browser
// extension at most 1 MB a message, and the extension's listing, with every answer schema whole, is
// larger than that.

#include "core/json/record.hpp"

namespace quorvel::mcp {

// Writes the answer schema of each of `tools` (a listing's array, each schema whole) with its own
// definitions under short keys ("a", "b", …, the most referred to first) and without descriptions
// inside them: each schema still says and accepts what it said, and is whole in itself, so that a
// client may compile any one of them alone or in any order. What each says at its top level stays,
// descriptions and all, and so does every input schema, which the assistant reads.
void write_answer_schemas_short(quorvel::core::json::Value& tools);

}  // namespace quorvel::mcp
