#pragma once
// The rules shared by every MCP tool: reading a call's arguments into its closed argument record,
// the input and output schemas listed for it, and the form of the call's result. No Asio here; the
// registration of a tool with its body lives in desktop/mcp/tool.hpp.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"

namespace quorvel::core::json {

inline constexpr std::string_view deserialize_prefix = "failed to deserialize parameters: ";

// Reads a call's arguments (null or absent: an empty object) into the record the operations
// describe; the failure's message carries the prefix above and the first reason.
Result<void> read_arguments(const Ops& ops, const Value* arguments, void* out);

template <Declared Args>
Result<Args> read_arguments(const Value* arguments) {
  Args out{};
  QV_CHECK(read_arguments(ops_of<Args>(), arguments, &out));
  return out;
}

// Schemas are made once per type and thread and shared by every tool that lists them.
using SharedSchema = std::shared_ptr<const Value>;

// The input schema of an argument record: its root schema without "title" and "description";
// refused (with the message a registration stops with) unless its root type is "object".
Result<SharedSchema> input_schema(const Ops& ops);
// The output schema of an answer record: its root schema without "title" and "description".
SharedSchema output_schema(const Ops& ops);
// {"type": "object", "properties": {}} for tools that take no arguments.
SharedSchema empty_input_schema();

// A call's result as the session sends it: a tree it writes out, or the result's compact text written
// once from the answer's records, the bytes the tree would write, which it sends as they stand. A
// page of records is then neither built as a tree, written, nor freed.
class ToolResult {
 public:
  ToolResult(Value tree) : tree_(std::move(tree)) {}  // NOLINT: a result built as a tree stands for itself

  // The compact text of a whole result object, as Value::dump writes its tree.
  static ToolResult written(std::string text);

  // The text of a written result; null for a tree.
  const std::string* text() const { return written_ ? &text_ : nullptr; }
  std::string* text() { return written_ ? &text_ : nullptr; }
  // The tree of a result built as one; null for a written result.
  const Value* tree() const { return written_ ? nullptr : &tree_; }
  // The result as a tree, a written one read again from its text: for what takes it apart (the
  // `fields` cut, the tests).
  Value as_value() const&;
  Value as_value() &&;

 private:
  Value tree_;
  std::string text_;
  bool written_ = false;
};

// A tool's answer as the call's result: the record as structured content and as compact text.
// Fails with "Failed to serialize structured content: " and the reason when it cannot be written.
Result<Value> answer_result(Value answer);
// As answer_result for the record the operations describe, written from the record itself: the
// structured content and the text item are one text, written once, and no tree is built.
Result<ToolResult> record_result(const Ops& ops, const void* answer);
// As record_result for an answer that stands for a record without being one (a page whose leads
// are read in place): `write_text` and `write_value` write the text and value the record's own writers would.
Result<ToolResult> record_result(const void* answer, void (*write_text)(const void* answer, TextWriter& out),
                                 void (*write_value)(const void* answer, Value& out));
// As answer_result, with the compact text written already (the same value's, as dump writes it).
Value written_result(Value answer, std::string text);
// A failure sentence (or an argument error) as the call's result: one text item, isError true.
Value error_result(std::string_view sentence);
// The same result written as its text at once: a refused call builds no tree to write it from.
ToolResult written_error(std::string_view sentence);

// A picture handed to the assistant to look at: its bytes and their media type ("image/png").
struct Image {
  std::string mime_type;
  std::string bytes;
};
// An answer of content items rather than a record: one text item, then an image item (base64) per
// picture, with no structured content.
Value content_result(std::string_view text, std::span<const Image> images);

}  // namespace quorvel::core::json
