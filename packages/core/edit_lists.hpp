#pragma once
// The `edits` argument of the text-editing tools: a list of edits, each an object by member name
// or an array by position. The first element that fails decides the sentence, and nothing of the
// list is kept.

#include <vector>

#include "core/edits.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::edits {

Result<std::vector<Edit>> read_edit_list(const json::Value& value);

}  // namespace quorvel::core::edits
