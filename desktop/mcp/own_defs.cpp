/*
 * Walks a listing's tools and shortens each object-valued `outputSchema` in place; a tool without
 * one is passed over.
 */
#include "mcp/own_defs.hpp"

#include "core/json/short_defs.hpp"

namespace quorvel::mcp {

void write_answer_schemas_short(quorvel::core::json::Value& tools) {
  for (auto& tool : tools) {
    auto schema = tool.find("outputSchema");
    if (schema != tool.end() && schema->is_object()) quorvel::core::json::write_defs_short(*schema);
  }
}

}  // namespace quorvel::mcp
