/*
 * Builds the edit tools' output and argument schemas from the C++ record types, and answers with
 * an edit's hunks while the edited text is dropped.
 */
#include "mcp/edits.hpp"

#include <utility>
#include <vector>

namespace quorvel::mcp {

json::SharedSchema edited_output_schema() { return json::output_schema(json::ops_of<core::edits::Edited>()); }

json::Value edit_list_schema(json::SchemaContext& context) {
  return json::Codec<std::vector<core::edits::Edit>>::schema(context, false);
}

core::edits::Edited edited_answer(core::edits::Applied applied) { return {std::move(applied.hunks)}; }

}  // namespace quorvel::mcp
