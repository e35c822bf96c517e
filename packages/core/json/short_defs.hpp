#pragma once
// A generated schema's definitions written short, for a listing that must fit a message's bound.

#include "core/json/record.hpp"

namespace quorvel::core::json {

// Writes the schema's own definitions under short keys ("a", "b", …, the most referred to first)
// and without the descriptions inside them: the schema still says and accepts what it said, and
// stays whole in itself. What it says at its top level stays, descriptions and all. A schema with
// no definitions is left as it is.
void write_defs_short(Value& schema);

}  // namespace quorvel::core::json
