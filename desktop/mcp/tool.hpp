#pragma once
// One MCP tool: a named function taking the server and its argument record and answering its answer record,
// or a service method bound by its row (below), registered with its name and the description written for
// the assistant. The registration deduces both records from the function's type, derives the listed
// schemas from them and wraps the function so that it only ever sees arguments that were read.
//
// A catalogue (pages.cpp, and one file per group of tools after it) reads:
//
//   Task<ThingPage> list_things(Server& server, ListArgs args) {      // a tool with work of its own
//     QV_CO_TRY(auto page, co_await server.state()->things->list(args.cursor, page_limit(args.limit)));
//     fit::page(page.things, page.next, [](const Thing& thing) { return thing.id; });
//     co_return page;
//   }
//   Task<Status> thing_status(Server& server);                         // a tool without arguments
//
//   Router thing_tools() {                                             // one row per tool
//     return Router{tool("list_things", "Lists the org's things, a page at a time…", &list_things),
//                   tool("thing_status", "Tells whether…", &thing_status)};
//   }
//
// and the catalogue's router takes one line in the list of routers in router.cpp.
//
// A tool that only hands its arguments to one method of a domain's service is its row alone: the row binds
// the method and names the argument record's fields it takes, in order, and how its value becomes the answer:
//
//   tool("add_tag", "Defines a tag…", call<&state::Tags::add, &TagArgs::name, &TagArgs::description>),
//   tool("list_tags", "The tags…", call<&state::Tags::list>, as<Tags>),
//   tool("set_instructions", "…", call<&state::Knowledge::set_instructions, &TextArgs::text>, said<"Saved.">),
//
// A field may also be whole<Args> (the record itself), fixed<value> (what the tool always passes),
// or_else<&Args::limit, 50> (an optional field's value, else the default) or via<&f, &Args::days> (f of the field's
// value). The answer is the method's value; as<W> wraps it as W{value} (W{} for a method answering nothing), then<f>
// answers f(value) (f()), a record or a Result of one, and said<"Saved."> (answers.hpp) that sentence. A tool with
// work of its own keeps its function. A bound row adds no coroutine: its handler reads the arguments, calls the method
// (or the service's row, state/through.hpp) and hands back its task, which the one wait every tool shares awaits.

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

namespace detail {
// Awaits a tool's task and hands back its result: for a caller that does not await it where it lies.
awaitable<CallResult> result_when_done(runtime::AnyTask running);
}  // namespace detail

// What answers a tool's calls: start() reads the call's arguments and starts the tool's body, handing
// back its task, whose take emplaces the call's result into an std::optional<CallResult>. The
// arguments are read before start() returns: the caller keeps them only as long as it likes.
template <class Context>
class Handler {
 public:
  using Start = runtime::SmallFunction<runtime::AnyTask(Context&, const json::Value& arguments)>;

  Handler() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Handler> &&
             std::is_invocable_r_v<runtime::AnyTask, const F&, Context&, const json::Value&>)
  Handler(F start) : start_(std::move(start)) {}  // NOLINT(google-explicit-constructor): a row's lambda

  runtime::AnyTask start(Context& context, const json::Value& arguments) const { return start_(context, arguments); }
  // The call's result, for a caller that awaits the task through a frame of its own.
  awaitable<CallResult> operator()(Context& context, json::Value arguments) const {
    return detail::result_when_done(start(context, arguments));
  }
  explicit operator bool() const { return static_cast<bool>(start_); }

 private:
  Start start_;
};

template <class Context>
struct BasicRoute {
  ToolRecord tool;
  Handler<Context> handler;  // stateless: it holds only the tool's function
  bool from_memory = false;  // marked by from_memory(): its calls neither wait nor read the API server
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
runtime::AnyTask refused_arguments(quorvel::core::Error error);
// A result known before any wait.
runtime::AnyTask answered(CallResult result);

// A tool body's task, which makes the call's result of its answer once done: one wait for every tool,
// the answer's type known only to the function that makes the result of its value.
template <class Answer>
runtime::AnyTask result_task(Task<Answer> running) {
  return runtime::AnyTask(std::move(running), [](quorvel::core::Result<Answer>&& answer, void* out) {
    static_cast<std::optional<CallResult>*>(out)->emplace(result_of<Answer>(answer));
  });
}

// Reads the arguments, then starts the body, which owns what it read.
template <class Context, class Args, class Answer>
runtime::AnyTask run(Task<Answer> (*body)(Context&, Args), Context& context, const json::Value& arguments) {
  Args args{};
  if (auto read = json::read_arguments(json::ops_of<Args>(), &arguments, &args); !read)
    return refused_arguments(std::move(read).error());
  return result_task<Answer>(body(context, std::move(args)));
}

template <class Context, class Answer>
runtime::AnyTask run(Task<Answer> (*body)(Context&), Context& context, const json::Value&) {
  return result_task<Answer>(body(context));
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
runtime::AnyTask refuse_unbuilt(const std::string& sentence, const json::Value& arguments) {
  if constexpr (!std::is_same_v<Args, NoArguments>) {
    auto args = json::read_arguments<Args>(&arguments);
    if (!args) return refused_arguments(std::move(args).error());
  }
  return answered(json::written_error(sentence));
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
  return [body](Context& context, const json::Value& arguments) { return run(body, context, arguments); };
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

// The binding of a row: the service method and the fields of the argument record it takes.
template <auto Method, auto... Fields>
struct Binding {};
template <auto Method, auto... Fields>
inline constexpr Binding<Method, Fields...> call{};

// The argument record itself, as one parameter.
template <class Args>
struct Whole {
  using record = Args;
  static Args&& take(Args& args) { return std::move(args); }
};
template <class Args>
inline constexpr Whole<Args> whole{};

// A value the tool always passes.
template <auto Value>
struct Fixed {
  using record = void;
  template <class Args>
  static auto take(Args&) {
    return Value;
  }
};
template <auto Value>
inline constexpr Fixed<Value> fixed{};

namespace detail {
template <class T>
struct member_of;
template <class C, class T>
struct member_of<T C::*> {
  using record = C;
};
}  // namespace detail

// An optional field's value, else Default.
template <auto Field, auto Default>
struct OrElse {
  using record = typename detail::member_of<decltype(Field)>::record;
  static auto take(record& args) { return std::move(args.*Field).value_or(Default); }
};
template <auto Field, auto Default>
inline constexpr OrElse<Field, Default> or_else{};

// A field's value as F makes it.
template <auto F, auto Field>
struct Via {
  using record = typename detail::member_of<decltype(Field)>::record;
  static auto take(record& args) { return F(std::move(args.*Field)); }
};
template <auto F, auto Field>
inline constexpr Via<F, Field> via{};

// How the method's value becomes the answer (see the top of this file).
template <class W>
struct As {};
template <class W>
inline constexpr As<W> as{};
template <auto F>
struct Then {};
template <auto F>
inline constexpr Then<F> then{};
struct Same {};

namespace detail {

template <class M>
struct method_of;
template <class S, class R, class... P>
struct method_of<R (S::*)(P...)> {
  using service = S;
  using value = typename R::value_type::value_type;
  // The method's task is started after the argument record is gone: it must own what it is given.
  static constexpr bool owns = (!std::is_reference_v<P> && ...);
};
template <class S, class R, class... P>
struct method_of<R (S::*)(P...) const> : method_of<R (S::*)(P...)> {};
// A row of the service (state/through.hpp), called as its method would be; it owns what it is given.
template <class S, class Row>
  requires(!std::is_function_v<Row>)
struct method_of<Row S::*> : method_of<Task<typename Row::value> (S::*)()> {};

template <auto Field>
struct field_record {
  using record = typename decltype(Field)::record;
};
template <auto Field>
  requires std::is_member_object_pointer_v<decltype(Field)>
struct field_record<Field> {
  using record = typename member_of<decltype(Field)>::record;
};

// The argument record the fields name, void when they name none.
template <class... R>
struct record_among {
  using type = void;
};
template <class First, class... R>
struct record_among<First, R...> {
  using rest = typename record_among<R...>::type;
  using type = std::conditional_t<std::is_void_v<First>, rest, First>;
  static_assert(std::is_void_v<First> || std::is_void_v<rest> || std::is_same_v<First, rest>,
                "a row's fields belong to one argument record");
};
template <auto... Fields>
using record_of = typename record_among<typename field_record<Fields>::record...>::type;

template <auto Field, class Args>
decltype(auto) take(Args& args) {
  if constexpr (std::is_member_object_pointer_v<decltype(Field)>) {
    return std::move(args.*Field);
  } else {
    return decltype(Field)::take(args);
  }
}

template <class T>
struct result_value {
  using type = T;
};
template <class T>
struct result_value<quorvel::core::Result<T>> {
  using type = T;
};

// The answer a row's wrap makes of the method's value V, and how.
template <class Wrap, class V>
struct Wrapped;
template <class W, class V>
struct Wrapped<As<W>, V> {
  using answer = W;
  static quorvel::core::Result<W> make(quorvel::core::Result<V>&& value) {
    if (!value) return quorvel::core::fail(std::move(value).error());
    if constexpr (std::is_void_v<V>) {
      return W{};
    } else {
      return W{std::move(value).value()};
    }
  }
};
template <auto F, class V>
struct Wrapped<Then<F>, V> {
  static auto call(quorvel::core::Result<V>&& value) {
    if constexpr (std::is_void_v<V>) {
      return F();
    } else {
      return F(std::move(value).value());
    }
  }
  using made = decltype(call(std::declval<quorvel::core::Result<V>>()));
  using answer = typename result_value<made>::type;
  static quorvel::core::Result<answer> make(quorvel::core::Result<V>&& value) {
    if (!value) return quorvel::core::fail(std::move(value).error());
    return call(std::move(value));
  }
};
template <class V>
struct Wrapped<Same, V> {
  static_assert(!std::is_void_v<V>, "a method that answers nothing needs as<W> or then<f> for the tool's answer");
  using answer = V;
};

// The method's task, which makes the answer of its value once done, as result_task does a tool body's.
template <class Wrap, class V>
runtime::AnyTask wrapped_task(Task<V> running) {
  if constexpr (std::is_same_v<Wrap, Same>) {
    return result_task<V>(std::move(running));
  } else {
    return runtime::AnyTask(std::move(running), [](quorvel::core::Result<V>&& value, void* out) {
      using W = Wrapped<Wrap, V>;
      static_cast<std::optional<CallResult>*>(out)->emplace(result_of<typename W::answer>(W::make(std::move(value))));
    });
  }
}

// Reads the arguments, then calls the method on the context's service with the fields taken from them.
template <class Context, class Wrap, auto Method, auto... Fields>
runtime::AnyTask run_call(Context& context, const json::Value& arguments) {
  using M = method_of<decltype(Method)>;
  static_assert(M::owns, "a bound method takes its parameters by value");
  using Args = record_of<Fields...>;
  auto& service = context.state()->template service<typename M::service>();
  if constexpr (std::is_void_v<Args>) {
    NoArguments none;
    return wrapped_task<Wrap, typename M::value>((service.*Method)(take<Fields>(none)...));
  } else {
    Args args{};
    if (auto read = json::read_arguments(json::ops_of<Args>(), &arguments, &args); !read)
      return refused_arguments(std::move(read).error());
    return wrapped_task<Wrap, typename M::value>((service.*Method)(take<Fields>(args)...));
  }
}

}  // namespace detail

// Registers a tool bound to a service method, its answer the method's value or made of it by Wrap.
template <class Context = Server, auto Method, auto... Fields, class Wrap = Same>
BasicRoute<Context> tool(std::string_view name, std::string_view description, Binding<Method, Fields...>, Wrap = {}) {
  using Args = detail::record_of<Fields...>;
  using Answer = typename detail::Wrapped<Wrap, typename detail::method_of<decltype(Method)>::value>::answer;
  detail::SchemaMaker input = &json::empty_input_schema;
  if constexpr (!std::is_void_v<Args>) input = &detail::input_schema<Args>;
  return detail::route<Context>(name, description, input, &detail::output_schema<Answer>,
                                [](Context& context, const json::Value& arguments) {
                                  return detail::run_call<Context, Wrap, Method, Fields...>(context, arguments);
                                });
}

// Registers a tool whose body has not landed: listed with its records' schemas as the built tool
// will be (NoArguments for a tool without arguments, Content for one without an output schema),
// reading its arguments, then answering unbuilt_sentence(name) as an error result.
template <class Args, class Answer, class Context = Server>
BasicRoute<Context> unbuilt(std::string name, std::string description) {
  std::string sentence = unbuilt_sentence(name);
  return {ToolRecord{std::move(name), std::move(description), detail::input_schema<Args>(),
                     detail::output_schema<Answer>()},
          [sentence = std::move(sentence)](Context&, const json::Value& arguments) {
            return detail::refuse_unbuilt<Args>(sentence, arguments);
          }};
}

}  // namespace quorvel::mcp
