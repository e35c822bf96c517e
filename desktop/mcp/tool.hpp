#pragma once
// One MCP tool: its name, the description written for the assistant, its argument record, its
// answer record and a body of a few lines. The registration derives the listed schemas from the two
// records and wraps the body so that it only ever sees arguments that were read:
//
//   Route list_things() {
//     return tool<ListArgs, ThingPage>("list_things", "Lists the org's things, a page at a time…",
//         [](Server& server, ListArgs args) -> Task<ThingPage> {
//           co_return co_await state::things::list(server.state(), args.cursor, args.limit);
//         });
//   }
//
// A tool without arguments takes NoArgs, and its body takes only the server.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "core/json/tool.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;

// The tool of the MCP tool listing, as a registration fills it.
struct ToolRecord {
  std::string name;
  std::string description;
  json::SharedSchema input_schema;
  json::SharedSchema output_schema;
};

// A JSON-RPC error: -32602 for arguments that do not read (the request handler answers those as a
// result with isError), -32603 for an answer that cannot be written.
struct CallError {
  int code;
  std::string message;
};
using CallResult = quorvel::core::Result<json::Value, CallError>;

template <class Context>
using Handler = std::function<awaitable<CallResult>(Context&, json::Value arguments)>;

template <class Context>
struct BasicRoute {
  ToolRecord tool;
  std::shared_ptr<const Handler<Context>> handler;  // shared and stateless
};
using Route = BasicRoute<Server>;

struct NoArgs {};

namespace detail {

template <class Args, class Answer, class Context, class Body>
awaitable<CallResult> run(Body body, Context& context, json::Value arguments) {
  quorvel::core::Result<Answer> answer = quorvel::core::fail("");
  if constexpr (std::is_same_v<Args, NoArgs>) {
    answer = co_await body(context);
  } else {
    auto args = json::read_arguments<Args>(&arguments);
    if (!args) co_return quorvel::core::fail(CallError{-32602, std::move(args).error().message});
    answer = co_await body(context, std::move(args).value());
  }
  if (!answer) co_return json::error_result(answer.error().message);
  json::Value structured;
  json::ops_of<Answer>().write(&answer.value(), structured);
  auto result = json::answer_result(structured);
  if (!result) co_return quorvel::core::fail(CallError{-32603, std::move(result).error().message});
  co_return std::move(result).value();
}

}  // namespace detail

// Registers one tool. A faulty argument record is a programming error: the registration throws
// std::logic_error with "Invalid input schema for `Args`: " and the reason.
template <class Args, class Answer, class Context = Server, class Body>
BasicRoute<Context> tool(std::string name, std::string description, Body body) {
  static_assert(json::Declared<Answer>, "an answer record is declared with QV_JSON");
  json::SharedSchema input;
  if constexpr (std::is_same_v<Args, NoArgs>) {
    input = json::empty_input_schema();
  } else {
    static_assert(json::Declared<Args>, "an argument record is declared with QV_JSON");
    static_assert(Args::describe().is_closed, "argument records refuse unknown fields: declare them .closed()");
    auto schema = json::input_schema(json::ops_of<Args>());
    if (!schema)
      throw std::logic_error("Invalid input schema for `" + std::string(json::ops_of<Args>().name) +
                             "`: " + schema.error().message);
    input = std::move(schema).value();
  }
  auto handler = std::make_shared<const Handler<Context>>(
      [body = std::move(body)](Context& context, json::Value arguments) {
        return detail::run<Args, Answer, Context>(body, context, std::move(arguments));
      });
  return {ToolRecord{std::move(name), std::move(description), std::move(input),
                     json::output_schema(json::ops_of<Answer>())},
          std::move(handler)};
}

}  // namespace quorvel::mcp
