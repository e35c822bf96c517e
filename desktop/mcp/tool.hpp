#pragma once
// One MCP tool: a named function taking the server and its argument record and answering its answer
// record, registered with its name and the description written for the assistant. The registration
// deduces both records from the function's type, derives the listed schemas from them and wraps the
// function so that it only ever sees arguments that were read.
//
// A catalogue (pages.cpp, and one file per group of tools after it) reads:
//
//   Task<ThingPage> list_things(Server& server, ListArgs args) {      // one function per tool
//     co_return co_await state::things::list(server.state(), args.cursor, args.limit);
//   }
//   Task<Status> thing_status(Server& server);                         // a tool without arguments
//
//   Router thing_tools() {                                             // one row per tool
//     return Router{tool("list_things", "Lists the org's things, a page at a time…", &list_things),
//                   tool("thing_status", "Tells whether…", &thing_status)};
//   }
//
// and the catalogue's router takes one line in the list of routers in router.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/tool.hpp"
#include "runtime/asio.hpp"
#include "runtime/awaiting.hpp"
#include "runtime/small_function.hpp"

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
// A result is a tree, or its text written once from the answer's records (json::ToolResult).
using CallResult = quorvel::core::Result<json::ToolResult, CallError>;

template <class Context>
using Handler = runtime::SmallFunction<awaitable<CallResult>(Context&, json::Value arguments)>;

template <class Context>
struct BasicRoute {
  ToolRecord tool;
  Handler<Context> handler;  // stateless: it holds only the tool's function
};
using Route = BasicRoute<Server>;

// The answer of a tool that shows the assistant pictures: a text item, then the images. It is listed
// without an output schema.
struct Content {
  std::string text;
  std::vector<json::Image> images;
};

// The answer of a tool that wrote its record's compact text while building it (a page measured item by
// item): the text item takes that text rather than the record being written out again.
template <class Answer>
struct Written {
  Answer value;
  std::string text;
};

// The answer of a tool whose record is written straight from a view of what it would hold (a page
// of the snapshot's own leads, never copied into a record): the view's write_text and write_value
// write the text and value Record's writers would. `holds` keeps what the view points into until the
// result is written. Listed with Record's schema.
template <class Record, class View>
struct InPlace {
  View view;
  std::shared_ptr<const void> holds;
};

// Stands for the argument record of a tool without arguments where one is named (unbuilt below).
struct NoArguments {};

// What a tool whose body has not landed in this build answers to every call that reads.
inline std::string unbuilt_sentence(std::string_view name) {
  return "The tool " + std::string(name) + " is not available in this build.";
}

namespace detail {

template <class T>
struct Listed {
  using type = T;
};
template <class T>
struct Listed<Written<T>> {
  using type = T;
};
template <class T, class View>
struct Listed<InPlace<T, View>> {
  using type = T;
};

template <class T>
struct is_in_place : std::false_type {};
template <class T, class View>
struct is_in_place<InPlace<T, View>> : std::true_type {};

// A failure's sentence becomes an error result; an answer that cannot be written, a JSON-RPC error.
template <class Answer>
CallResult result_of(const quorvel::core::Result<Answer>& answer) {
  if (!answer) return json::written_error(answer.error().message);
  if constexpr (std::is_same_v<Answer, Content>) {
    return json::content_result(answer.value().text, answer.value().images);
  } else if constexpr (is_in_place<Answer>::value) {
    using View = decltype(answer.value().view);
    auto result = json::record_result(
        &answer.value().view,
        [](const void* view, json::TextWriter& out) { write_text(*static_cast<const View*>(view), out); },
        [](const void* view, json::Value& out) { write_value(*static_cast<const View*>(view), out); });
    if (!result) return quorvel::core::fail(CallError{-32603, std::move(result).error().message});
    return std::move(result).value();
  } else if constexpr (!std::is_same_v<typename Listed<Answer>::type, Answer>) {
    json::Value structured;
    json::ops_of<typename Listed<Answer>::type>().write(&answer.value().value, structured);
    return json::written_result(std::move(structured), answer.value().text);
  } else {
    auto result = json::record_result(json::ops_of<Answer>(), &answer.value());
    if (!result) return quorvel::core::fail(CallError{-32603, std::move(result).error().message});
    return std::move(result).value();
  }
}

// A call refused before its body starts, for arguments its record does not take.
awaitable<CallResult> refused_arguments(quorvel::core::Error error);
// A result known before any wait.
awaitable<CallResult> answered(CallResult result);

// Awaits a tool's body and makes its result: one body for every tool, the answer's type known only to
// the function that makes the result of its value.
awaitable<CallResult> result_when_done(runtime::AnyTask running);

template <class Answer>
awaitable<CallResult> result_when_done(Task<Answer> running) {
  return result_when_done(runtime::AnyTask(std::move(running), [](quorvel::core::Result<Answer>&& answer, void* out) {
    static_cast<std::optional<CallResult>*>(out)->emplace(result_of<Answer>(answer));
  }));
}

// Reads the arguments, then starts the body, which owns them.
template <class Context, class Args, class Answer>
awaitable<CallResult> run(Task<Answer> (*body)(Context&, Args), Context& context, json::Value arguments) {
  Args args{};
  if (auto read = json::read_arguments(json::ops_of<Args>(), &arguments, &args); !read)
    return refused_arguments(std::move(read).error());
  return result_when_done<Answer>(body(context, std::move(args)));
}

template <class Context, class Answer>
awaitable<CallResult> run(Task<Answer> (*body)(Context&), Context& context, json::Value) {
  return result_when_done<Answer>(body(context));
}

// Content answers have no output schema; a written answer lists its record's.
template <class Answer>
json::SharedSchema output_schema() {
  if constexpr (std::is_same_v<Answer, Content>) {
    return nullptr;
  } else if constexpr (!std::is_same_v<typename Listed<Answer>::type, Answer>) {
    return output_schema<typename Listed<Answer>::type>();
  } else {
    static_assert(json::Declared<Answer>, "an answer record is declared with QV_JSON");
    return json::output_schema(json::ops_of<Answer>());
  }
}

// A faulty argument record is a programming error: std::logic_error with "Invalid input schema for
// `Args`: " and the reason. One body for every argument record.
json::SharedSchema checked_input_schema(const json::Ops& ops);

// As checked_input_schema, for Args.
template <class Args>
json::SharedSchema input_schema() {
  if constexpr (std::is_same_v<Args, NoArguments>) {
    return json::empty_input_schema();
  } else {
    static_assert(json::Declared<Args>, "an argument record is declared with QV_JSON");
    static_assert(Args::describe().is_closed, "argument records refuse unknown fields: declare them .closed()");
    return checked_input_schema(json::ops_of<Args>());
  }
}

// The arguments are read as the built tool will read them, so a call learns of its argument errors
// before it learns that the body is missing.
template <class Args>
awaitable<CallResult> refuse_unbuilt(std::string sentence, json::Value arguments) {
  if constexpr (!std::is_same_v<Args, NoArguments>) {
    auto args = json::read_arguments<Args>(&arguments);
    if (!args) co_return quorvel::core::fail(CallError{-32602, std::move(args).error().message});
  }
  co_return json::written_error(sentence);
}

// What makes a listed schema, called once as the tool is registered.
using SchemaMaker = json::SharedSchema (*)();

// Every registration ends here: the tool's listing with its schemas, and its handler. One body for
// every tool whatever its records, so that a catalogue's row is little more than its texts.
template <class Context>
BasicRoute<Context> route(std::string_view name, std::string_view description, SchemaMaker input, SchemaMaker output,
                          Handler<Context> handler) {
  return {ToolRecord{std::string(name), std::string(description), input(), output()}, std::move(handler)};
}

template <class Context, class Body>
Handler<Context> handler_of(Body body) {
  return [body](Context& context, json::Value arguments) { return run(body, context, std::move(arguments)); };
}

}  // namespace detail

// Registers a tool that takes arguments.
template <class Context, class Args, class Answer>
BasicRoute<Context> tool(std::string_view name, std::string_view description, Task<Answer> (*body)(Context&, Args)) {
  return detail::route<Context>(name, description, &detail::input_schema<Args>, &detail::output_schema<Answer>,
                                detail::handler_of<Context>(body));
}

// Registers a tool without arguments: its function takes only the server.
template <class Context, class Answer>
BasicRoute<Context> tool(std::string_view name, std::string_view description, Task<Answer> (*body)(Context&)) {
  return detail::route<Context>(name, description, &json::empty_input_schema, &detail::output_schema<Answer>,
                                detail::handler_of<Context>(body));
}

// Registers a tool whose body has not landed: listed with its records' schemas as the built tool
// will be (NoArguments for a tool without arguments, Content for one without an output schema),
// reading its arguments, then answering unbuilt_sentence(name) as an error result.
template <class Args, class Answer, class Context = Server>
BasicRoute<Context> unbuilt(std::string name, std::string description) {
  std::string sentence = unbuilt_sentence(name);
  return {ToolRecord{std::move(name), std::move(description), detail::input_schema<Args>(),
                     detail::output_schema<Answer>()},
          [sentence = std::move(sentence)](Context&, json::Value arguments) {
            return detail::refuse_unbuilt<Args>(sentence, std::move(arguments));
          }};
}

}  // namespace quorvel::mcp
