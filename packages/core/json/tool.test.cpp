/*
 * Checks how a tool call's arguments are read, which schemas are listed for it, and how its result
 * is put into text. Most result tests build the same answer twice, once through the text writer
 * and once as a tree, and require the writer's text to equal the tree's dump() byte for byte. The
 * tree path is thus the reference, and the fixture records choose values where the two could part.
 * Strings that are not UTF-8 are the exception: there the tests expect a refusal or a tree instead
 * of text.
 */
#include "core/json/tool.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/json/codec.hpp"

namespace tool_fixture {

namespace json = quorvel::core::json;

// One required field, one optional and one with a default, so that leaving each out can be told
// apart. The order declared here is also the order of names in the unknown field sentence below.
struct FindArgs {
  std::string query;
  std::optional<std::uint32_t> limit;
  std::vector<std::string> tags;
  static constexpr auto describe() {
    return json::record<FindArgs>("Finds things.", json::field<&FindArgs::query>("query", "What to look for."),
                                  json::field<&FindArgs::limit>("limit"), json::field<&FindArgs::tags>("tags").or_default())
        .closed();
  }
};
QV_JSON(FindArgs);
QV_JSON_DEFINE(FindArgs)

struct BrowseArgs {
  // The only field is optional, so an empty object is a complete set of arguments.
  std::optional<std::string> cursor;
  static constexpr auto describe() {
    return json::record<BrowseArgs>("", json::field<&BrowseArgs::cursor>("cursor")).closed();
  }
};
QV_JSON(BrowseArgs);
QV_JSON_DEFINE(BrowseArgs)

struct Reading {
  // One member for each kind of number the writer formats apart (unsigned, signed, floating),
  // beside strings held plainly, as an optional and in a list.
  std::string text;
  std::uint64_t big = 0;
  std::int64_t low = 0;
  double ratio = 0;
  std::optional<std::string> note;
  std::vector<std::string> words;
  static constexpr auto describe() {
    return json::record<Reading>("", json::field<&Reading::text>("text"), json::field<&Reading::big>("big"),
                                 json::field<&Reading::low>("low"), json::field<&Reading::ratio>("ratio"),
                                 json::field<&Reading::note>("note"), json::field<&Reading::words>("words"));
  }
};
QV_JSON(Reading);
QV_JSON_DEFINE(Reading)

}  // namespace tool_fixture

namespace {

namespace json = quorvel::core::json;
using tool_fixture::BrowseArgs;
using tool_fixture::FindArgs;
using tool_fixture::Reading;

// Folds success and failure into one string, so a row that should be read can sit in the same
// table as the refused ones, with "ok" as its reason.
std::string refusal(const json::Value* arguments) {
  auto r = json::read_arguments<FindArgs>(arguments);
  return r ? "ok" : r.error().message;
}

TEST(ToolArguments, refuses_with_the_deserialize_prefix_and_one_reason) {
  struct Row {
    const char* arguments;
    const char* reason;
  };
  // Only one reason is reported: in the row with `Query` and `x`, the unknown `Query` comes before
  // both `x` and the missing `query`. A default covers a field left out, not a null one, so null
  // `tags` are refused while null `limit` is read as an empty optional. The array row fails in
  // read_arguments itself, before the record's own reader runs.
  for (auto [arguments, reason] : {
           Row{R"({})", "failed to deserialize parameters: missing field `query`"},
           Row{R"({"query": 5})", "failed to deserialize parameters: invalid type: integer `5`, expected a string"},
           Row{R"({"query": "a", "limit": "10"})",
               R"(failed to deserialize parameters: invalid type: string "10", expected u32)"},
           Row{R"({"query": "a", "tags": null})",
               "failed to deserialize parameters: invalid type: null, expected a sequence"},
           Row{R"({"Query": "a", "x": 1})",
               "failed to deserialize parameters: unknown field `Query`, expected one of `query`, `limit`, `tags`"},
           Row{R"(["a"])", "failed to deserialize parameters: invalid type: sequence, expected struct FindArgs"},
           Row{R"({"query": "a", "limit": null})", "ok"},
       }) {
    auto value = json::Value::parse(arguments);
    EXPECT_EQ(refusal(&value), reason) << arguments;
  }
  // No arguments at all are read as an empty object, so the reason is the same as for {}.
  EXPECT_EQ(refusal(nullptr), "failed to deserialize parameters: missing field `query`");
}

TEST(ToolArguments, runs_with_defaults_when_no_arguments_are_given) {
  auto args = json::read_arguments<BrowseArgs>(nullptr);
  ASSERT_TRUE(args);
  EXPECT_FALSE(args->cursor);
  // A default-constructed Value is JSON null, the other form that counts as no arguments.
  json::Value null_arguments;
  EXPECT_TRUE(json::read_arguments<BrowseArgs>(&null_arguments));
}

TEST(ToolSchemas, list_the_input_schema_without_title_and_share_it) {
  auto first = json::input_schema(json::ops_of<FindArgs>());
  auto again = json::input_schema(json::ops_of<FindArgs>());
  ASSERT_TRUE(first && again);
  // Compares addresses, not contents: the cache is per thread and keyed by the address of the
  // operations, so both calls have to run on one thread to share a schema.
  EXPECT_EQ(first->get(), again->get());
  const auto& schema = **first;
  EXPECT_EQ(schema["$schema"], json::draft_2020_12);
  EXPECT_EQ(schema["type"], "object");
  EXPECT_EQ(schema["additionalProperties"], false);
  // Only the root loses these two members; the description inside `properties` has to survive, as
  // it tells the caller what the field means.
  EXPECT_FALSE(schema.contains("title"));
  EXPECT_FALSE(schema.contains("description"));
  // `limit` is optional and `tags` has a default, which leaves `query` alone in the list.
  EXPECT_EQ(schema["required"], json::Value::array({"query"}));
  EXPECT_EQ(schema["properties"]["query"]["description"], "What to look for.");
  EXPECT_EQ(json::empty_input_schema()->dump(), R"({"type":"object","properties":{}})");
  // These are shared pointers, so equality here means the same object, not an equal schema.
  EXPECT_EQ(json::output_schema(json::ops_of<FindArgs>()), json::output_schema(json::ops_of<FindArgs>()));
}

TEST(ToolResults, carry_the_answer_twice_or_the_sentence_once) {
  // "b" stands before "a" on purpose: a Value keeps the order of insertion, and a sorted object
  // would fail the comparison below.
  json::Value answer = {{"b", 1}, {"a", {1.5, nullptr}}};
  auto result = json::answer_result(answer);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dump(),
            R"({"content":[{"type":"text","text":"{\"b\":1,\"a\":[1.5,null]}"}],"structuredContent":{"b":1,"a":[1.5,null]},"isError":false})");
  EXPECT_EQ(json::Value::parse((*result)["content"][0]["text"].get<std::string>()), (*result)["structuredContent"]);
  EXPECT_EQ(json::error_result("no such chat").dump(),
            R"({"content":[{"type":"text","text":"no such chat"}],"isError":true})");
  auto broken = json::answer_result(json::Value{{"text", "\xff"}});
  ASSERT_FALSE(broken);
  // Tests for a prefix only, since the rest of the message is the library's own wording.
  EXPECT_EQ(broken.error().message.rfind("Failed to serialize structured content: ", 0), 0u);
}

TEST(ToolResults, a_written_error_is_the_text_of_the_error_tree) {
  for (std::string_view sentence : {std::string_view("no such chat"), std::string_view("caf\u00e9 \"quoted\"\n\t\\"),
                                    std::string_view("\x01\x1f\x7f \u2028 \U0001F600"), std::string_view("")}) {
    auto written = json::written_error(sentence);
    ASSERT_NE(written.text(), nullptr) << sentence;
    EXPECT_EQ(*written.text(), json::error_result(sentence).dump()) << sentence;
    // A written result holds no tree, so this parses its text again.
    EXPECT_EQ(written.as_value(), json::error_result(sentence)) << sentence;
  }
  // Bytes that are not UTF-8 stay a tree, which the writer refuses as before.
  auto lossy = json::written_error("bad \xff byte");
  EXPECT_EQ(lossy.text(), nullptr);
  ASSERT_NE(lossy.tree(), nullptr);
  // Compared as trees, because dump() would throw on the byte that is not UTF-8.
  EXPECT_EQ(*lossy.tree(), json::error_result("bad \xff byte"));
}

TEST(ToolResults, a_record_carries_the_text_its_value_writes_and_is_refused_as_its_value_is) {
  // Builds the tree through the record's own value writer, the same one record_result falls back
  // on when the text turns out lossy.
  const auto value_of = [](const FindArgs& answer) {
    json::Value value;
    json::ops_of<FindArgs>().write(&answer, value);
    return value;
  };
  for (const FindArgs& answer : {FindArgs{"caf\u00e9 \"quoted\"\n", 5, {"a", "b"}}, FindArgs{"", std::nullopt, {}}}) {
    auto result = json::record_result(json::ops_of<FindArgs>(), &answer);
    ASSERT_TRUE(result);
    auto expected = json::answer_result(value_of(answer));
    ASSERT_TRUE(expected);
    // A text here shows that the direct path was taken; a fallback tree would give null.
    ASSERT_NE(result->text(), nullptr);
    EXPECT_EQ(*result->text(), expected->dump());
  }
  // One bad string is enough to refuse the whole record, though the tag after it is good.
  const FindArgs broken{"\xff", std::nullopt, {"fine"}};
  auto refused = json::record_result(json::ops_of<FindArgs>(), &broken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, json::answer_result(value_of(broken)).error().message);
  EXPECT_EQ(refused.error().message.rfind("Failed to serialize structured content: ", 0), 0u);
}

TEST(ToolResults, a_written_record_is_the_bytes_its_tree_writes) {
  // Holds a NUL in its middle, so its length must come from sizeof less the terminator; a length
  // counted up to the first NUL would drop the rest. The spaces after the hex escapes end them:
  // "\x1fde" would be read as one longer escape.
  static constexpr char controls[] = "tab\tline\nfeed\r\b\f nul\0 unit\x1f del\x7f";
  // ASSERT_TRUE returns void and cannot be used in a lambda that returns a Value, so a failure is
  // recorded with EXPECT_TRUE and null is returned.
  const auto tree_of = [](const Reading& answer) {
    json::Value value;
    json::ops_of<Reading>().write(&answer, value);
    auto result = json::answer_result(std::move(value));
    EXPECT_TRUE(result);
    return result ? *result : json::Value();
  };
  // The numbers sit at the limits: the largest unsigned, both ends of the signed range, 2^53 + 1,
  // which a double cannot hold, and 5e-324, the smallest positive double. Strings such as "}]"
  // imitate the frame around the content and must stay inside their quotes.
  const std::vector<Reading> answers = {
      {"", 0, 0, 0, std::nullopt, {}},
      {"say \"hi\" \\ back\\", 1, -1, 0.1, "\"", {"\"\"", "\\\""}},
      {std::string(controls, sizeof controls - 1), 42, 7, -2.5, std::nullopt, {"\x01"}},
      {"line\u2028para\u2029 emoji 😀👩‍💻 é ü ß 中文", 18446744073709551615ull, -9223372036854775807ll - 1,
       1e300, "\u2028", {"😀", "\u00ad", "\ufeff"}},
      {"{\"structuredContent\":1}", 9007199254740993ull, 9223372036854775807ll, 5e-324, "}]", {",\"isError\":true"}},
      // Long runs are looked at a word at a time: what ends one falls at every place of a word.
      {"0123456789abc\"defghijk\\lmnopqrs\"\"tuvwxyz01234567\\\"89", 2, 3, 4, "plain plain plain\ttab",
       {"12345678\"", "1234567\\", "abcdefghijklmnop\x01", "abcdefghijklmnop\xc3\xa9", "abcdefgh\x7f"}},
  };
  for (const Reading& answer : answers) {
    SCOPED_TRACE(answer.text);
    auto written = json::record_result(json::ops_of<Reading>(), &answer);
    ASSERT_TRUE(written);
    ASSERT_NE(written->text(), nullptr);
    const json::Value tree = tree_of(answer);
    EXPECT_EQ(*written->text(), tree.dump());
    // Read again, it is the tree itself: what the `fields` cut takes apart.
    EXPECT_EQ(written->as_value(), tree);
    // Equality alone takes 0 and 0.0 as the same number; the dump tells them apart.
    EXPECT_EQ(written->as_value().dump(), tree.dump());
  }
}

TEST(TextWriter, writes_any_tree_as_dump_does_and_quotes_it_as_a_string_holds_it) {
  // Keys of every kind, at the first place of an object and after it, at every depth.
  const std::vector<json::Value> trees = {
      json::Value::parse(R"({"plain":"text","":"","a":{},"b":[],"c":[{}],"n":null})"),
      json::Value::parse(R"({"say \"hi\"":1,"back\\slash":{"tab\t":"\u0001","line\nfeed":[true,false]}})"),
      json::Value::parse(R"({"caf\u00e9":"\u00e9","\ud83d\ude00":[1,-2,3.5],"0123456789abcdef":{"x":{"y":"z"}}})"),
      json::Value::parse(R"([{"k":"v"},{"k":"v","l":"w"},[],"\"quoted\"",{"":{"":""}}])"),
      json::Value::parse(R"("lone")"),
      // Longer than the writer sizes its text ahead at a time, quotes and escapes all through it.
      [] {
        json::Value many = json::Value::array();
        // Each round adds an object whose first key and value both need escapes, so growth of the
        // text falls among them.
        for (int i = 0; i < 4000; ++i)
          many.push_back({{"say \"" + std::to_string(i) + "\"", "back\\slash, caf\u00e9, tab\t"}, {"n", i}});
        // The only byte to escape comes last, after a long plain run.
        many.push_back(std::string(100'000, 'x') + "\"");
        return many;
      }(),
  };
  for (const auto& tree : trees) {
    SCOPED_TRACE(tree.dump());
    json::TextWriter compact(json::Style::compact);
    // What the quoted text held before is kept, ahead of what the writer adds.
    std::string quoted = "kept ";
    // Must come before the first write, as only what follows is quoted. The string belongs to the
    // writer until take(), so it is read only after that.
    compact.quote_into(quoted);
    compact.value(tree);
    const std::string text = compact.take();
    EXPECT_EQ(text, tree.dump());
    ASSERT_TRUE(quoted.starts_with("kept "));
    // The quoted text lacks its outer quotes: for the tree "lone" it holds \"lone\" after the five
    // bytes of "kept ", and adding a quote at each end gives the dump of the text as a string.
    EXPECT_EQ('"' + quoted.substr(5) + '"', json::Value(text).dump());
    json::TextWriter pretty(json::Style::pretty);
    pretty.value(tree);
    EXPECT_EQ(pretty.take(), tree.dump(2));
  }
}

// A text is looked at a word at a time, its last bytes and a short one's two halves in words that
// overlap: a byte to escape, or one past ASCII, is written as the library writes it wherever it falls,
// in a text of any length, as a value and as a key.
TEST(TextWriter, writes_a_byte_to_escape_at_any_place_of_a_text_of_any_length) {
  // The last two need no escape, yet they border on those that do: 0x7f is the last ASCII byte and
  // the other is a two-byte letter, which makes the text one byte longer than `size`.
  const std::vector<std::string> odd_bytes = {"\"", "\\", "\x01", "\x1f", "\n", "\x7f", "\xc3\xa9"};
  for (std::size_t size = 1; size <= 25; ++size) {
    for (const std::string& odd : odd_bytes) {
      // Moves the odd byte through each place: size 3 with a quote gives "aa, a"a and aa".
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text.replace(at, 1, odd);
        SCOPED_TRACE(::testing::PrintToString(text));
        // The text is used as a key, as a member's value and as a list item, with a plain string
        // after it to show that writing goes on correctly past the escape.
        const json::Value tree = {{text, text}, {"after", json::Value::array({text, std::string(size, 'b')})}};
        json::TextWriter compact(json::Style::compact);
        std::string quoted;
        compact.quote_into(quoted);
        compact.value(tree);
        const std::string written = compact.take();
        EXPECT_EQ(written, tree.dump());
        EXPECT_EQ('"' + quoted + '"', json::Value(written).dump());
      }
    }
  }
}

}  // namespace
