#pragma once
// The definitions that many tools' answers share, written once in a listing. Chrome hands the
// browser extension at most 1 MB a message, and the extension's listing, with a copy of each record
// in every output schema that uses it, is larger than that.

#include <string_view>

#include "core/json/record.hpp"

namespace quorvel::mcp {

// The $id of the output schema that holds the shared definitions. A name, never fetched.
inline constexpr std::string_view shared_defs_id = "urn:quorvel:records";

// Takes each definition that the output schemas of two or more of `tools` (a listing's array, each
// output schema whole) hold alike out of them, and writes it once under a short key in the $defs
// of the first output schema of the list, which takes shared_defs_id as its $id; the others refer
// to it there. Clients compile a listing's schemas in its order, so the holder comes first. Input
// schemas, which the assistant reads, stay whole.
void write_shared_defs_once(quorvel::core::json::Value& tools);

}  // namespace quorvel::mcp
