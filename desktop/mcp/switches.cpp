/*
 * Supplies the switch tools with one shared input schema and the reading of their single argument.
 */
#include "mcp/switches.hpp"

#include <memory>

#include "core/json/codec.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(CommentsArgs)

json::SharedSchema switch_input_schema() {
  // Built once, on the first call; later calls share the same immutable value.
  static const json::SharedSchema schema = std::make_shared<const json::Value>(json::schema_for<CommentsArgs>());
  return schema;
}

quorvel::core::Result<bool, CallError> read_switch(const json::Value* arguments) {
  auto args = json::read_arguments<CommentsArgs>(arguments);
  if (!args) return quorvel::core::fail(CallError{-32602, std::move(args).error().message});
  return args->enabled;
}

}  // namespace quorvel::mcp
