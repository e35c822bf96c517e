#pragma once
// What every tool that edits a long text as a file is edited shares: its answer's listed schema, the
// schema of its `edits` member and its answer, the hunks the edits made and never the text.

#include "core/edits.hpp"
#include "core/json/codec.hpp"
#include "core/json/tool.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

// The listed output schema of an edit tool: Edited, with Hunk and Line under $defs; made once per
// thread, as every listed schema is, and shared by every edit tool.
json::SharedSchema edited_output_schema();

// The schema of an `edits` member: an array of Edit, whose definition joins the `$defs` of the schema
// being built.
json::Value edit_list_schema(json::SchemaContext& context);

// An edit tool's answer: the changes made, as the panel shows them.
core::edits::Edited edited_answer(core::edits::Applied applied);

}  // namespace quorvel::mcp
