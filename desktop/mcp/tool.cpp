/*
 * Wraps results already known, refused arguments among them, as tasks like those of running tools,
 * and unwraps any such task into its result.
 */
#include "mcp/tool.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel::mcp::detail {

namespace {

// By value, so the coroutine's frame owns the result after answered() has returned.
awaitable<CallResult> known(CallResult result) { co_return result; }

}  // namespace

runtime::AnyTask answered(CallResult result) {
  return runtime::AnyTask(known(std::move(result)), [](CallResult&& result, void* out) {
    static_cast<std::optional<CallResult>*>(out)->emplace(std::move(result));
  });
}

runtime::AnyTask refused_arguments(quorvel::core::Error error) {
  return answered(quorvel::core::fail(CallError{-32602, std::move(error.message)}));
}

// The body's frame goes on top of this one, with no frame between them.
awaitable<CallResult> result_when_done(runtime::AnyTask running) {
  std::optional<CallResult> result;
  co_await running.start();
  // Passes as void*: the type must stay exactly the std::optional<CallResult> that the finishing
  // lambdas cast back to, and is filled only here, after the wait.
  running.take(&result);
  co_return std::move(*result);
}

json::SharedSchema checked_input_schema(const json::Ops& ops) {
  auto input = json::input_schema(ops);
  if (!input)
    throw std::logic_error("Invalid input schema for `" + std::string(ops.name) + "`: " + input.error().message);
  return std::move(input).value();
}

}  // namespace quorvel::mcp::detail
