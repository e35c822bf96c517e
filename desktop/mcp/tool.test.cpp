#include "mcp/tool.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/json/codec.hpp"

namespace tool_fixture {

namespace json = quorvel::core::json;

struct GetArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<GetArgs>("", json::field<&GetArgs::id>("id", "The thing's id.")).closed();
  }
};
QV_JSON(GetArgs);
QV_JSON_DEFINE(GetArgs)

struct Thing {
  std::string id;
  std::optional<std::string> note;
  static constexpr auto describe() {
    return json::record<Thing>("A thing.", json::field<&Thing::id>("id"), json::field<&Thing::note>("note"));
  }
};
QV_JSON(Thing);
QV_JSON_DEFINE(Thing)

}  // namespace tool_fixture

namespace {

using namespace quorvel;
using namespace quorvel::mcp;
using quorvel::core::Result;
using tool_fixture::GetArgs;
using tool_fixture::Thing;

// Stands in for the connection's server value.
struct Calls {
  int bodies = 0;
};

// The result as a tree, as a client reads the text the session sends.
quorvel::core::Result<json::Value, CallError> call(const BasicRoute<Calls>& route, Calls& calls, json::Value arguments) {
  asio::io_context io;
  std::optional<CallResult> out;
  auto run = [&]() -> awaitable<void> { out.emplace(co_await route.handler(calls, std::move(arguments))); };
  asio::co_spawn(io, run, [](std::exception_ptr e) {
    if (e) std::rethrow_exception(e);
  });
  io.run();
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
  EXPECT_EQ(route.tool.input_schema->dump(),
            R"({"type":"object","additionalProperties":false,"properties":{"id":{"type":"string",)"
            R"("description":"The thing's id."}},"required":["id"],"$schema":"https://json-schema.org/draft/2020-12/schema"})");
  EXPECT_EQ(route.tool.output_schema->dump(),
            R"({"type":"object","properties":{"id":{"type":"string"},"note":{"type":["string","null"]}},)"
            R"("required":["id"],"$schema":"https://json-schema.org/draft/2020-12/schema"})");
  // Two tools with one argument record share its schema object.
  EXPECT_EQ(get_thing().tool.input_schema.get(), route.tool.input_schema.get());
  auto status = tool("status", "", &thing_status);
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
  EXPECT_EQ(result.error().code, -32603);
  EXPECT_TRUE(result.error().message.starts_with("Failed to serialize structured content: ")) << result.error().message;
}

TEST(ToolRegistration, never_runs_the_body_on_arguments_that_do_not_read) {
  Calls calls;
  auto missing = call(get_thing(), calls, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, -32602);
  EXPECT_EQ(missing.error().message, "failed to deserialize parameters: missing field `id`");
  auto stranger = call(get_thing(), calls, {{"id", "a"}, {"ID", "b"}});
  ASSERT_FALSE(stranger);
  EXPECT_EQ(stranger.error().message, "failed to deserialize parameters: unknown field `ID`, expected `id`");
  EXPECT_EQ(calls.bodies, 0);
}

Task<Content> show_thing(Calls& calls, GetArgs args) {
  ++calls.bodies;
  if (args.id == "gone") co_return quorvel::core::fail("no such thing");
  co_return Content{R"({"attached":["photo"]})", {json::Image{"image/png", "\x89PNG"}, json::Image{"image/jpeg", "jp"}}};
}

TEST(ToolRegistration, answers_content_as_a_text_item_then_its_images_without_an_output_schema) {
  auto route = tool("show_thing", "Shows one thing.", &show_thing);
  EXPECT_EQ(route.tool.output_schema, nullptr);
  EXPECT_EQ(route.tool.input_schema.get(), get_thing().tool.input_schema.get());
  Calls calls;
  auto shown = call(route, calls, {{"id", "t1"}});
  ASSERT_TRUE(shown);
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
    EXPECT_EQ(row.route.tool.input_schema.get(), row.built.tool.input_schema.get());
    EXPECT_EQ(row.route.tool.output_schema.get(), row.built.tool.output_schema.get());
    Calls calls;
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
  auto stranger = call(route, calls, {{"id", "a"}, {"ID", "b"}});
  ASSERT_FALSE(stranger);
  EXPECT_EQ(stranger.error().code, -32602);
  EXPECT_EQ(stranger.error().message, "failed to deserialize parameters: unknown field `ID`, expected `id`");
}

}  // namespace
