#include "mcp/tool.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel::mcp::detail {

awaitable<CallResult> refused_arguments(quorvel::core::Error error) {
  co_return quorvel::core::fail(CallError{-32602, std::move(error.message)});
}

awaitable<CallResult> answered(CallResult result) { co_return result; }

awaitable<CallResult> result_when_done(runtime::AnyTask running) {
  std::optional<CallResult> result;
  co_await runtime::run_into(std::move(running), &result);
  co_return std::move(*result);
}

json::SharedSchema checked_input_schema(const json::Ops& ops) {
  auto input = json::input_schema(ops);
  if (!input)
    throw std::logic_error("Invalid input schema for `" + std::string(ops.name) + "`: " + input.error().message);
  return std::move(input).value();
}

}  // namespace quorvel::mcp::detail
