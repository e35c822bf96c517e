#include "core/json/tool.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/base64.hpp"
#include "core/json/codec.hpp"

namespace quorvel::core::json {

Result<void> read_arguments(const Ops& ops, const Value* arguments, void* out) {
  static const Value empty = Value::object();
  const Value& given = arguments == nullptr || arguments->is_null() ? empty : *arguments;
  std::string why;
  // The arguments themselves are always an object; only nested records may come as arrays.
  if (!given.is_object())
    why = reason::invalid_type(given, "struct " + std::string(ops.name));
  else if (ops.read(given, out, why))
    return {};
  return fail(std::string(deserialize_prefix) + why);
}

namespace {

Value without_title(Value schema) {
  schema.erase("title");
  schema.erase("description");
  return schema;
}

// Per thread, as the routers are built on whichever thread accepts a connection: no locks needed.
template <class V>
using Cache = std::map<const Ops*, V>;

}  // namespace

Result<SharedSchema> input_schema(const Ops& ops) {
  thread_local Cache<Result<SharedSchema>> cache;
  if (auto it = cache.find(&ops); it != cache.end()) return it->second;
  Value schema = schema_for(ops);
  Result<SharedSchema> outcome = [&]() -> Result<SharedSchema> {
    auto type = schema.find("type");
    if (type == schema.end())
      return fail(
          "Schema is missing 'type' field. MCP specification requires inputSchema to have root type 'object'.");
    if (!type->is_string())
      return fail("Schema 'type' field has unexpected format: " + type->dump() + ". Expected \"object\".");
    if (*type != "object")
      return fail("MCP specification requires tool inputSchema to have root type 'object', but found '" +
                  type->get<std::string>() + "'.");
    return std::make_shared<const Value>(without_title(std::move(schema)));
  }();
  cache.emplace(&ops, outcome);
  return outcome;
}

SharedSchema output_schema(const Ops& ops) {
  thread_local Cache<SharedSchema> cache;
  auto& entry = cache[&ops];
  if (!entry) entry = std::make_shared<const Value>(without_title(schema_for(ops)));
  return entry;
}

SharedSchema empty_input_schema() {
  static const SharedSchema schema =
      std::make_shared<const Value>(Value{{"type", "object"}, {"properties", Value::object()}});
  return schema;
}

Result<Value> answer_result(Value answer) {
  auto text = dump(answer);
  if (!text) return fail("Failed to serialize structured content: " + text.error().message);
  return written_result(std::move(answer), std::move(*text));
}

ToolResult ToolResult::written(std::string text) {
  ToolResult result{Value()};
  result.text_ = std::move(text);
  result.written_ = true;
  return result;
}

Value ToolResult::as_value() const& {
  if (!written_) return tree_;
  return Value::parse(text_);
}

Value ToolResult::as_value() && {
  if (!written_) return std::move(tree_);
  return Value::parse(text_);
}

Result<ToolResult> record_result(const Ops& ops, const void* answer) {
  return record_result(answer, ops.text, ops.write);
}

Result<ToolResult> record_result(const void* answer, void (*write_text)(const void* answer, TextWriter& out),
                                 void (*write_value)(const void* answer, Value& out)) {
  // The members in the order written_result puts them, as its tree writes them.
  static constexpr std::string_view head = R"({"content":[{"type":"text","text":)";
  static constexpr std::string_view middle = R"(}],"structuredContent":)";
  static constexpr std::string_view tail = R"(,"isError":false})";
  // The text item is the content quoted. Written compact, the content's strings have every control
  // character escaped, so only its quotes and backslashes take a backslash: the writer puts that
  // quoted text straight into the result as it writes the content, in one pass over the records.
  std::string text(head);
  text += '"';
  TextWriter structured(Style::compact);
  structured.quote_into(text);
  write_text(answer, structured);
  if (structured.lossy()) {
    // A string that is not UTF-8 is refused as the value's own text refuses it.
    Value value;
    write_value(answer, value);
    QV_TRY(Value tree, answer_result(std::move(value)));
    return ToolResult(std::move(tree));
  }
  const std::string content = structured.take();
  // Made at its size in a block of its own: reserved on the quoted text, the block would be taken at
  // twice the quoted text's room, as the library rounds a reserve up, and the text moved into it.
  std::string result;
  result.reserve(text.size() + 1 + middle.size() + content.size() + tail.size());
  result += text;
  result += '"';
  result += middle;
  result += content;
  result += tail;
  return ToolResult::written(std::move(result));
}

Value written_result(Value answer, std::string text) {
  Value result = Value::object();
  result["content"] = Value::array({Value{{"type", "text"}, {"text", std::move(text)}}});
  result["structuredContent"] = std::move(answer);
  result["isError"] = false;
  return result;
}

Value error_result(std::string_view sentence) {
  Value result = Value::object();
  result["content"] = Value::array({Value{{"type", "text"}, {"text", sentence}}});
  result["isError"] = true;
  return result;
}

ToolResult written_error(std::string_view sentence) {
  // The members in the order error_result puts them, around the sentence's quoted text: the result
  // at its size, in one piece, as every refused or failed call answers one.
  static constexpr std::string_view head = R"({"content":[{"type":"text","text":)";
  static constexpr std::string_view tail = R"(}],"isError":true})";
  TextWriter quoted(Style::compact);
  quoted.string(sentence);
  // A sentence that is not UTF-8 stays a tree, which the session refuses to write as it always has.
  if (quoted.lossy()) return error_result(sentence);
  const std::string text = quoted.take();
  std::string result;
  result.reserve(head.size() + text.size() + tail.size());
  result += head;
  result += text;
  result += tail;
  return ToolResult::written(std::move(result));
}

Value content_result(std::string_view text, std::span<const Image> images) {
  Value content = Value::array({Value{{"type", "text"}, {"text", text}}});
  for (const Image& image : images)
    content.push_back(Value{{"type", "image"}, {"data", base64::encode(image.bytes)}, {"mimeType", image.mime_type}});
  Value result = Value::object();
  result["content"] = std::move(content);
  result["isError"] = false;
  return result;
}

}  // namespace quorvel::core::json
