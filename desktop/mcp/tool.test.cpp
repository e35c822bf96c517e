/*
 * Checks how typed records become tools and how the tools' routes answer. Plain coroutines over
 * Calls, unbuilt placeholders and bound methods of Shelf each give a BasicRoute, whose listing is
 * compared and whose handler is run by the `call` helper on an event loop of its own. Two kinds of
 * failure are kept apart: arguments that don't read, or a record that can't be written, fail the
 * call with a code, while a sentence from a body is a successful call whose result has isError
 * true. The counter in Calls and the log in Shelf show whether a body ran.
 */
#include "mcp/tool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/from_memory.hpp"

namespace tool_fixture {

namespace json = quorvel::core::json;

struct GetArgs {
  std::string id;
  static constexpr auto describe() {
    // closed() puts additionalProperties false in the schema and makes the reader refuse a key the
    // record doesn't name. Keys match by exact case, so {"id":"a","ID":"b"} is refused for `ID`.
    return json::record<GetArgs>("", json::field<&GetArgs::id>("id", "The thing's id.")).closed();
  }
};
QV_JSON(GetArgs);
QV_JSON_DEFINE(GetArgs)

struct Thing {
  std::string id;
  // An empty note is written as null rather than left out, while the schema keeps it out of
  // `required`.
  std::optional<std::string> note;
  static constexpr auto describe() {
    return json::record<Thing>("A thing.", json::field<&Thing::id>("id"), json::field<&Thing::note>("note"));
  }
};
QV_JSON(Thing);
QV_JSON_DEFINE(Thing)

struct FindArgs {
  std::string id;
  std::optional<std::uint32_t> limit;
  std::uint32_t days = 0;
  static constexpr auto describe() {
    return json::record<FindArgs>("", json::field<&FindArgs::id>("id", "The thing's id."),
                                  json::field<&FindArgs::limit>("limit", "At most this many."),
                                  json::field<&FindArgs::days>("days", "Over so many days."))
        .closed();
  }
};
QV_JSON(FindArgs);
QV_JSON_DEFINE(FindArgs)

struct Things {
  std::vector<Thing> things;
  static constexpr auto describe() { return json::record<Things>("", json::field<&Things::things>("things")); }
};
QV_JSON(Things);
QV_JSON_DEFINE(Things)

}  // namespace tool_fixture

namespace {

using namespace quorvel;
using namespace quorvel::mcp;
using tool_fixture::FindArgs;
using tool_fixture::GetArgs;
using tool_fixture::Thing;
using tool_fixture::Things;

// Stands in for the connection's server value.
struct Calls {
  // Raised on entry by read_thing and show_thing, before they look at the id, so 0 means that
  // neither body began.
  int bodies = 0;
};

// The result as a tree, as a client reads the text the session sends.
template <class Context>
quorvel::core::Result<json::Value, CallError> call(const BasicRoute<Context>& route, Context& context,
                                                   json::Value arguments) {
  // The loop is local and run() returns once the coroutine has ended, so the locals that the
  // lambda captures by reference outlive its use of them.
  asio::io_context io;
  std::optional<CallResult> out;
  auto run = [&]() -> awaitable<void> { out.emplace(co_await route.handler(context, std::move(arguments))); };
  asio::co_spawn(io, run, [](std::exception_ptr e) {
    // Without the rethrow an exception from the handler would be dropped and `out` would stay
    // empty, to be read below all the same. Thrown here, it leaves io.run() and fails the test.
    if (e) std::rethrow_exception(e);
  });
  io.run();
  // `out` is a Result inside an optional: the star opens the optional and the test is on the
  // Result. This branch is a call that failed with a code; an error sentence from a body comes
  // back through the return below.
  if (!*out) return quorvel::core::fail(std::move(*out).error());
  return std::move(*out).value().as_value();
}

Task<Thing> read_thing(Calls& calls, GetArgs args) {
  ++calls.bodies;
  if (args.id == "gone") co_return quorvel::core::fail("no such thing");
  if (args.id == "unwritable") co_return Thing{"\xff", std::nullopt};  // not UTF-8
  co_return Thing{args.id, std::nullopt};
}

Task<Thing> thing_status(Calls&) { co_return Thing{"s", "ok"}; }

BasicRoute<Calls> get_thing() { return tool("get_thing", "Reads one thing.", &read_thing); }

TEST(ToolRegistration, lists_schemas_made_from_the_records) {
  auto route = get_thing();
  EXPECT_EQ(route.tool.name, "get_thing");
  EXPECT_EQ(route.tool.description, "Reads one thing.");
  // dump() is compared as text, so the order of the keys is part of what is expected, not just
  // their values.
  EXPECT_EQ(route.tool.input_schema->dump(),
            R"({"type":"object","additionalProperties":false,"properties":{"id":{"type":"string",)"
            R"("description":"The thing's id."}},"required":["id"],"$schema":"https://json-schema.org/draft/2020-12/schema"})");
  EXPECT_EQ(route.tool.output_schema->dump(),
            R"({"type":"object","properties":{"id":{"type":"string"},"note":{"type":["string","null"]}},)"
            R"("required":["id"],"$schema":"https://json-schema.org/draft/2020-12/schema"})");
  // Two tools with one argument record share its schema object.
  EXPECT_EQ(get_thing().tool.input_schema.get(), route.tool.input_schema.get());
  auto status = tool("status", "", &thing_status);
  // The schema of a tool without arguments is not closed and has no `$schema`, unlike one made
  // from a record. Null passes as its arguments below.
  EXPECT_EQ(status.tool.input_schema->dump(), R"({"type":"object","properties":{}})");
  Calls calls;
  auto result = call(status, calls, nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["structuredContent"]["note"], "ok");
}

TEST(ToolRegistration, answers_the_record_as_structured_content_and_text) {
  Calls calls;
  auto result = call(get_thing(), calls, {{"id", "t1"}});
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["isError"], false);
  EXPECT_EQ((*result)["structuredContent"].dump(), R"({"id":"t1","note":null})");
  EXPECT_EQ((*result)["content"][0]["text"], R"({"id":"t1","note":null})");
}

TEST(ToolRegistration, answers_a_sentence_as_an_error_result) {
  Calls calls;
  auto result = call(get_thing(), calls, {{"id", "gone"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dump(), R"({"content":[{"type":"text","text":"no such thing"}],"isError":true})");
}

TEST(ToolRegistration, answers_a_record_that_cannot_be_written_as_an_internal_error) {
  Calls calls;
  auto result = call(get_thing(), calls, {{"id", "unwritable"}});
  ASSERT_FALSE(result);
  // The body succeeded here and the writing of its record failed afterwards, so the caller gets
  // JSON-RPC's internal error and not an error result.
  EXPECT_EQ(result.error().code, -32603);
  EXPECT_TRUE(result.error().message.starts_with("Failed to serialize structured content: ")) << result.error().message;
}

TEST(ToolRegistration, never_runs_the_body_on_arguments_that_do_not_read) {
  Calls calls;
  // Null arguments are read as an object without fields, so the complaint is about the missing
  // `id` and not about a wrong type.
  auto missing = call(get_thing(), calls, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, -32602);
  EXPECT_EQ(missing.error().message, "failed to deserialize parameters: missing field `id`");
  auto stranger = call(get_thing(), calls, {{"id", "a"}, {"ID", "b"}});
  ASSERT_FALSE(stranger);
  EXPECT_EQ(stranger.error().message, "failed to deserialize parameters: unknown field `ID`, expected `id`");
  EXPECT_EQ(calls.bodies, 0);
}

// The caller of a handler may let the arguments go once start() returns: they were read into the
// body's record. The body runs only as its task is awaited, where it lies; a row of a tool from
// memory carries the mark.
TEST(ToolRegistration, reads_the_arguments_as_it_starts_a_task_awaited_where_it_lies) {
  Calls calls;
  asio::io_context io;
  std::optional<CallResult> out;
  const auto route = get_thing();
  auto run = [&]() -> awaitable<void> {
    // The inner lambda ends the life of `arguments` before the task is started, so a task that
    // still pointed into them would read a dead value.
    runtime::AnyTask task = [&] {
      json::Value arguments = {{"id", "t1"}};
      return route.handler.start(calls, arguments);
    }();
    // Making the task has read the arguments but not entered the body. The count reaches 1 only
    // through the await on the next line.
    EXPECT_EQ(calls.bodies, 0);
    co_await task.start();
    task.take(&out);
  };
  asio::co_spawn(io, run, [](std::exception_ptr e) {
    if (e) std::rethrow_exception(e);
  });
  io.run();
  ASSERT_TRUE(out && *out);
  EXPECT_EQ(calls.bodies, 1);
  EXPECT_EQ(out->value().as_value()["structuredContent"]["id"], "t1");

  EXPECT_FALSE(route.from_memory);
  EXPECT_TRUE(from_memory(tool("recall_thing", "Reads one thing from memory.", &read_thing)).from_memory);
}

Task<Content> show_thing(Calls& calls, GetArgs args) {
  ++calls.bodies;
  if (args.id == "gone") co_return quorvel::core::fail("no such thing");
  // The images are given as raw bytes and the answer shows them in base64: "\x89PNG" is 4 bytes
  // and becomes `iVBORw==`, "jp" is 2 bytes and becomes `anA=`.
  co_return Content{R"({"attached":["photo"]})", {json::Image{"image/png", "\x89PNG"}, json::Image{"image/jpeg", "jp"}}};
}

TEST(ToolRegistration, answers_content_as_a_text_item_then_its_images_without_an_output_schema) {
  auto route = tool("show_thing", "Shows one thing.", &show_thing);
  EXPECT_EQ(route.tool.output_schema, nullptr);
  EXPECT_EQ(route.tool.input_schema.get(), get_thing().tool.input_schema.get());
  Calls calls;
  auto shown = call(route, calls, {{"id", "t1"}});
  ASSERT_TRUE(shown);
  // The text is itself JSON but travels as a string, so its quotes are escaped once more. The
  // images follow in the order the body gave them, and there is no structuredContent.
  EXPECT_EQ(shown->dump(), R"({"content":[{"type":"text","text":"{\"attached\":[\"photo\"]}"},)"
                           R"({"type":"image","data":"iVBORw==","mimeType":"image/png"},)"
                           R"({"type":"image","data":"anA=","mimeType":"image/jpeg"}],"isError":false})");
  auto gone = call(route, calls, {{"id", "gone"}});
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->dump(), R"({"content":[{"type":"text","text":"no such thing"}],"isError":true})");
}

// A tool whose body has not landed is listed as the built one will be and answers one sentence.
TEST(ToolRegistration, lists_an_unbuilt_tool_as_built_and_answers_that_it_is_missing) {
  struct Row {
    const char* name;
    BasicRoute<Calls> route;
    BasicRoute<Calls> built;
  };
  const Row rows[] = {
      {"with arguments", unbuilt<GetArgs, Thing, Calls>("get_thing", "Reads one thing."), get_thing()},
      {"without arguments", unbuilt<NoArguments, Thing, Calls>("status", "Tells."), tool("status", "Tells.", &thing_status)},
      {"without an output schema", unbuilt<GetArgs, Content, Calls>("show_thing", "Shows."),
       tool("show_thing", "Shows.", &show_thing)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.route.tool.name, row.built.tool.name);
    EXPECT_EQ(row.route.tool.description, row.built.tool.description);
    // Pointers are compared, not text: both routes must take their schema from one shared object.
    // For Content both output schemas are null, which compare equal too.
    EXPECT_EQ(row.route.tool.input_schema.get(), row.built.tool.input_schema.get());
    EXPECT_EQ(row.route.tool.output_schema.get(), row.built.tool.output_schema.get());
    Calls calls;
    // The same arguments serve all the rows: the row without arguments passes over `id` and the
    // others read it as their field, so each gets as far as its refusal.
    auto refused = call(row.route, calls, {{"id", "t1"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->dump(), R"({"content":[{"type":"text","text":"The tool )" + row.built.tool.name +
                                   R"( is not available in this build."}],"isError":true})");
    EXPECT_EQ(calls.bodies, 0);
  }
}

TEST(ToolRegistration, reads_the_arguments_of_an_unbuilt_tool_before_it_says_it_is_missing) {
  Calls calls;
  auto route = unbuilt<GetArgs, Thing, Calls>("get_thing", "Reads one thing.");
  // The placeholder reads its arguments first, so a caller hears of a bad key in the same code and
  // words as from the built tool.
  auto stranger = call(route, calls, {{"id", "a"}, {"ID", "b"}});
  ASSERT_FALSE(stranger);
  EXPECT_EQ(stranger.error().code, -32602);
  EXPECT_EQ(stranger.error().message, "failed to deserialize parameters: unknown field `ID`, expected `id`");
}

// (The helper `call` above hides the binding's name here: these rows say mcp::call.)

// A service as a bound row finds it: on the context's state, by its type.
struct Shelf {
  // No field of FindArgs carries this. The row sets it with `fixed`, so the client can't choose
  // who asks.
  enum class Asker { user, assistant };
  std::vector<std::string> calls;  // each call as the method saw its parameters

  Task<Thing> find(std::string id, std::uint32_t limit, std::string days, Asker asker) {
    // Logged before the id is tested and before it is moved from below, so failed calls are in the
    // log too. Id t1, limit 3, days "7d" and the assistant give `t1 3 7d assistant`.
    calls.push_back(id + " " + std::to_string(limit) + " " + days + (asker == Asker::assistant ? " assistant" : " user"));
    if (id == "gone") co_return quorvel::core::fail("no such thing");
    co_return Thing{std::move(id), std::nullopt};
  }
  Task<Thing> take(GetArgs args) {
    calls.push_back("take " + args.id);
    co_return Thing{std::move(args.id), "taken"};
  }
  Task<std::vector<Thing>> list() {
    calls.push_back("list");
    co_return std::vector<Thing>{Thing{"a", std::nullopt}, Thing{"b", "x"}};
  }
  Task<void> touch(std::string id) {
    calls.push_back("touch " + id);
    if (id == "gone") co_return quorvel::core::fail("no such thing");
    co_return quorvel::core::Result<void>{};
  }
};

struct Services {
  Shelf shelf;
  template <class S>
  S& service() {
    // S is not looked up: the one shelf is returned, so a request for an unrelated service type
    // would not compile.
    return shelf;
  }
};

// Stands in for the connection's server value, whose state holds the services.
struct Place {
  Services services;
  Services* state() { return &services; }
};

std::string days_text(std::uint32_t days) { return std::to_string(days) + "d"; }

BasicRoute<Place> find_thing() {
  // One entry for each parameter of Shelf::find, in its order: the id as it is, the limit or 20
  // when it is empty, the days turned into text by days_text, and a constant for the asker.
  return tool<Place>("find_thing", "Finds one thing.",
                     mcp::call<&Shelf::find, &FindArgs::id, or_else<&FindArgs::limit, 20>, via<&days_text, &FindArgs::days>,
                          fixed<Shelf::Asker::assistant>>);
}

Things listed(std::vector<Thing> things) { return Things{std::move(things)}; }

// A wrap that can fail: its sentence becomes the error result as one from the method would. An
// empty list is refused as well, so front() has an element to move from.
quorvel::core::Result<Thing> only_first(std::vector<Thing> things) {
  if (things.size() != 1) return quorvel::core::fail(std::to_string(things.size()) + " things, not one");
  return std::move(things.front());
}

// A bound row hands the method the fields it names, in their order, each as its form makes it.
TEST(BoundTool, calls_the_method_with_the_fields_named_in_order) {
  Place place;
  struct Case {
    json::Value arguments;
    std::string seen;
  };
  // The last row shows that an empty id is handed on as it is: nothing, a space, the default 20,
  // then "0d" and the asker give ` 20 0d assistant`.
  const Case cases[] = {
      {{{"id", "t1"}, {"limit", 3}, {"days", 7}}, "t1 3 7d assistant"},
      {{{"id", "t2"}, {"limit", nullptr}, {"days", 0}}, "t2 20 0d assistant"},  // the default of a field left out
      {{{"id", ""}, {"days", 0}}, " 20 0d assistant"},
  };
  for (const Case& c : cases) {
    auto result = call(find_thing(), place, c.arguments);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ((*result)["structuredContent"]["id"], c.arguments["id"]);
    ASSERT_FALSE(place.services.shelf.calls.empty());
    EXPECT_EQ(place.services.shelf.calls.back(), c.seen);
  }
  // The place is shared by the whole loop, so 3 calls for 3 rows means the method ran once for
  // each.
  EXPECT_EQ(place.services.shelf.calls.size(), 3u);

  auto whole_record = tool<Place>("take_thing", "Takes one thing.", mcp::call<&Shelf::take, whole<GetArgs>>);
  auto taken = call(whole_record, place, {{"id", "t3"}});
  ASSERT_TRUE(taken);
  EXPECT_EQ((*taken)["structuredContent"].dump(), R"({"id":"t3","note":"taken"})");
  EXPECT_EQ(place.services.shelf.calls.back(), "take t3");
}

// Listed as a tool of its own function over the same records is, and refused as one is.
TEST(BoundTool, lists_and_refuses_as_a_function_tool_over_the_same_records) {
  auto bound = tool<Place>("get_thing", "Reads one thing.", mcp::call<&Shelf::take, whole<GetArgs>>);
  EXPECT_EQ(bound.tool.name, "get_thing");
  EXPECT_EQ(bound.tool.description, "Reads one thing.");
  EXPECT_EQ(bound.tool.input_schema.get(), get_thing().tool.input_schema.get());
  EXPECT_EQ(bound.tool.output_schema.get(), get_thing().tool.output_schema.get());

  Place place;
  auto stranger = call(bound, place, {{"id", "a"}, {"ID", "b"}});
  ASSERT_FALSE(stranger);
  EXPECT_EQ(stranger.error().code, -32602);
  EXPECT_EQ(stranger.error().message, "failed to deserialize parameters: unknown field `ID`, expected `id`");
  auto missing = call(find_thing(), place, {{"limit", 1}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "failed to deserialize parameters: missing field `id`");
  EXPECT_TRUE(place.services.shelf.calls.empty());

  // A method without parameters makes a tool without arguments, which passes over any it is given.
  auto list = tool<Place>("list_things", "Lists.", mcp::call<&Shelf::list>, as<Things>);
  EXPECT_EQ(list.tool.input_schema->dump(), R"({"type":"object","properties":{}})");
  auto listed = call(list, place, {{"anything", 1}});
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)["structuredContent"].dump(), R"({"things":[{"id":"a","note":null},{"id":"b","note":"x"}]})");
}

// The method's value becomes the answer as the row's wrap says; a failure is the error result whatever
// the wrap.
TEST(BoundTool, makes_the_answer_of_the_value_by_its_wrap) {
  struct Case {
    const char* name;
    BasicRoute<Place> route;
    json::Value arguments;
    std::string answer;  // the result's text item
  };
  // The wraps over a value, over nothing and over a failure. as<Things> puts a value into the
  // record, and given nothing leaves the record as it starts, with an empty list. only_first gets
  // the two things of list() and so answers `2 things, not one`.
  const Case cases[] = {
      {"the value itself", find_thing(), {{"id", "t1"}, {"days", 1}}, R"({"id":"t1","note":null})"},
      {"as<W> of a value", tool<Place>("l", "", mcp::call<&Shelf::list>, as<Things>), json::Value::object(),
       R"({"things":[{"id":"a","note":null},{"id":"b","note":"x"}]})"},
      {"then<f> of a value", tool<Place>("l", "", mcp::call<&Shelf::list>, then<&listed>), json::Value::object(),
       R"({"things":[{"id":"a","note":null},{"id":"b","note":"x"}]})"},
      {"then<f> failing", tool<Place>("l", "", mcp::call<&Shelf::list>, then<&only_first>), json::Value::object(),
       "2 things, not one"},
      {"said<> of nothing", tool<Place>("t", "", mcp::call<&Shelf::touch, &GetArgs::id>, said<"Touched.">), {{"id", "t1"}},
       R"({"message":"Touched."})"},
      {"as<W> of nothing", tool<Place>("t", "", mcp::call<&Shelf::touch, &GetArgs::id>, as<Things>), {{"id", "t1"}},
       R"({"things":[]})"},
      {"then<f> of nothing", tool<Place>("t", "", mcp::call<&Shelf::touch, &GetArgs::id>, then<&was_removed>),
       {{"id", "t1"}}, R"({"removed":true})"},
      {"a failure", find_thing(), {{"id", "gone"}, {"days", 1}}, "no such thing"},
      {"a failure of nothing", tool<Place>("t", "", mcp::call<&Shelf::touch, &GetArgs::id>, said<"Touched.">),
       {{"id", "gone"}}, "no such thing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place place;
    auto result = call(c.route, place, c.arguments);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ((*result)["content"][0]["text"], c.answer);
    // The expected outcome is read off the answer text: the JSON answers have a brace and the
    // sentences have none. A new row whose error sentence held `{` would be taken for a success.
    const bool failed = c.answer.find('{') == std::string::npos;
    EXPECT_EQ((*result)["isError"], failed);
    EXPECT_EQ(result->contains("structuredContent"), !failed);
  }
}

}  // namespace
