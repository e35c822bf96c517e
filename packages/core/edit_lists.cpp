/*
 * Hands a JSON value to the codec to be read as edits.
 */
#include "core/edit_lists.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::edits {

Result<std::vector<Edit>> read_edit_list(const json::Value& value) { return json::read_any<std::vector<Edit>>(value); }

}  // namespace quorvel::core::edits
