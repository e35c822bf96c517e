#include "mcp/tool.hpp"

#include <stdexcept>
#include <string>

namespace quorvel::mcp::detail {

awaitable<CallResult> refused_arguments(quorvel::core::Error error) {
  co_return quorvel::core::fail(CallError{-32602, std::move(error.message)});
}

json::SharedSchema checked_input_schema(const json::Ops& ops) {
  auto input = json::input_schema(ops);
  if (!input)
    throw std::logic_error("Invalid input schema for `" + std::string(ops.name) + "`: " + input.error().message);
  return std::move(input).value();
}

}  // namespace quorvel::mcp::detail
