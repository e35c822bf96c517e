#pragma once
// The one argument of the settings tools that turn a switch on or off (`set_advanced`,
// `set_auto_run`, `set_scheduling`, `set_auto_repost`, `set_auto_react`, `set_collect_comments`):
// one record for all six, read before the tool's own work starts, which a reading failure never
// reaches.

#include <string>
#include <utility>

#include "core/json/record.hpp"
#include "core/json/tool.hpp"
#include "mcp/tool.hpp"

namespace quorvel::mcp {

struct CommentsArgs {
  bool enabled = false;
  static constexpr auto describe() {
    return json::record<CommentsArgs>("", json::field<&CommentsArgs::enabled>("enabled")).closed();
  }
};
QV_JSON(CommentsArgs);

// The input schema the six tools list, the same for each: unlike other argument records it keeps
// its root "title".
json::SharedSchema switch_input_schema();

// The switch of a call's arguments (null: none given), or the -32602 error the call answers with.
quorvel::core::Result<bool, CallError> read_switch(const json::Value* arguments);

namespace detail {

template <class Context, class Answer>
runtime::AnyTask run_switch(Task<Answer> (*body)(Context&, bool), Context& context, const json::Value& arguments) {
  auto enabled = read_switch(&arguments);
  if (!enabled) return answered(quorvel::core::fail(std::move(enabled).error()));
  return result_task<Answer>(body(context, *enabled));
}

}  // namespace detail

// Registers one of the six tools: its body gets the switch only once it has been read.
template <class Context, class Answer>
BasicRoute<Context> switch_tool(std::string_view name, std::string_view description,
                                Task<Answer> (*body)(Context&, bool)) {
  return detail::route<Context>(name, description, &switch_input_schema, &detail::output_schema<Answer>,
                                [body](Context& context, const json::Value& arguments) {
                                  return detail::run_switch(body, context, arguments);
                                });
}

}  // namespace quorvel::mcp
