/*
 * Pins which JSON read_edit_list takes as a list of edits, and the exact sentence it gives for the
 * rest. The accepted forms are compared by writing the edits back as text. The refusals run
 * through a table, with why turning each read into a single string. The last test puts the same
 * list inside a tool's arguments, where the sentence gains a prefix and the schema refers to Edit.
 */
#include "core/edit_lists.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "core/json/tool.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::edits;

// Gives "ok" for a list that reads, so accepted and refused inputs can share one table. The input
// must be well-formed JSON, because only the failure of the read becomes the answer.
std::string why(std::string_view text) {
  auto r = read_edit_list(json::Value::parse(text));
  return r ? std::string("ok") : r.error().message;
}

TEST(EditLists, read_objects_and_arrays_alike) {
  // An empty array is a list without edits, not a failure.
  auto empty = read_edit_list(json::Value::array());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // The same edit by name and by position, then an array with its optional third element, then an
  // object whose members come in another order.
  auto edits = read_edit_list(json::Value::parse(R"([{"old": "a", "new": "b"}, ["a", "b"], ["c", "d", true], {"all": true, "new": "", "old": "x"}])"));
  ASSERT_TRUE(edits) << edits.error().message;
  // Must stop the test on a wrong size, since the lines below index up to element 3.
  ASSERT_EQ(edits->size(), 4u);
  // Edit declares no equality of its own, so the two forms are compared as written text.
  EXPECT_EQ(json::write_text((*edits)[0]), json::write_text((*edits)[1]));
  EXPECT_EQ(json::write_text((*edits)[0]), R"({"old":"a","new":"b","all":false})");
  EXPECT_EQ(json::write_text((*edits)[2]), R"({"old":"c","new":"d","all":true})");
  // Members are written in the record's order, old, new, all, whatever order they were read in.
  EXPECT_EQ(json::write_text((*edits)[3]), R"({"old":"x","new":"","all":true})");
}

TEST(EditLists, answer_the_first_failure_word_for_word) {
  struct Row {
    std::string_view input;
    std::string_view sentence;
  };
  // Rows with two faults show which one wins. `new` and `zzz` are both wrong in two rows, and the
  // one that stands first in the object is reported. In an array the elements are read before the
  // length is judged: `["a", "b", "c", "d"]` fails on "c" not being a boolean, while `["a", "b",
  // true, "d"]` gets as far as its length of 4.
  for (auto [input, sentence] : {
           // S1: not an array.
           Row{R"({"old": "a", "new": "b"})", "invalid type: map, expected a sequence"},
           Row{R"("a")", R"(invalid type: string "a", expected a sequence)"},
           Row{"null", "invalid type: null, expected a sequence"},
           Row{"3", "invalid type: integer `3`, expected a sequence"},
           // S2: a member of another name, letter case counting, the first one in the object's order.
           Row{R"([{"old": "a", "new": "b", "replace": true}])", "unknown field `replace`, expected one of `old`, `new`, `all`"},
           Row{R"([{"Old": "a", "new": "b"}])", "unknown field `Old`, expected one of `old`, `new`, `all`"},
           Row{R"([{"new": 1, "zzz": 1}])", "invalid type: integer `1`, expected a string"},
           Row{R"([{"zzz": 1, "new": 1}])", "unknown field `zzz`, expected one of `old`, `new`, `all`"},
           // S3: old or new not a string.
           Row{R"([{"old": 5, "new": "b"}])", "invalid type: integer `5`, expected a string"},
           Row{R"([{"old": "a", "new": null}])", "invalid type: null, expected a string"},
           Row{R"([{"old": "a", "new": -2.5}])", "invalid type: floating point `-2.5`, expected a string"},
           Row{R"([{"old": "a", "new": 3.0}])", "invalid type: floating point `3.0`, expected a string"},
           Row{R"([{"old": ["a"], "new": "b"}])", "invalid type: sequence, expected a string"},
           Row{R"([{"old": {}, "new": "b"}])", "invalid type: map, expected a string"},
           Row{R"([[5, "b"]])", "invalid type: integer `5`, expected a string"},
           Row{R"([["a", false]])", "invalid type: boolean `false`, expected a string"},
           // S4: all not a boolean.
           Row{R"([{"old": "a", "new": "b", "all": null}])", "invalid type: null, expected a boolean"},
           Row{R"([{"old": "a", "new": "b", "all": "true"}])", R"(invalid type: string "true", expected a boolean)"},
           Row{R"([{"old": "a", "new": "b", "all": 1}])", "invalid type: integer `1`, expected a boolean"},
           Row{R"([["a", "b", 0]])", "invalid type: integer `0`, expected a boolean"},
           Row{R"([["a", "b", null, "d"]])", "invalid type: null, expected a boolean"},
           // S5, S6: missing members, old first.
           Row{R"([{}])", "missing field `old`"},
           Row{R"([{"all": true}])", "missing field `old`"},
           Row{R"([{"new": "b"}])", "missing field `old`"},
           Row{R"([{"old": "a"}])", "missing field `new`"},
           // S7, S8: arrays of the wrong length.
           Row{R"([[]])", "invalid length 0, expected struct Edit with 3 elements"},
           Row{R"([["a"]])", "invalid length 1, expected struct Edit with 3 elements"},
           Row{R"([["a", "b", true, "d"]])", "invalid length 4, expected fewer elements in array"},
           Row{R"([["a", "b", "c", "d"]])", R"(invalid type: string "c", expected a boolean)"},
           Row{R"([["a", "b", false, 1, 2]])", "invalid length 5, expected fewer elements in array"},
           // S9: neither an object nor an array.
           Row{"[42]", "invalid type: integer `42`, expected struct Edit"},
           Row{R"(["old"])", R"(invalid type: string "old", expected struct Edit)"},
           Row{"[null]", "invalid type: null, expected struct Edit"},
           Row{"[true]", "invalid type: boolean `true`, expected struct Edit"},
           Row{"[1e300]", "invalid type: floating point `1e300`, expected struct Edit"},
           // The first element that fails decides, whatever follows it.
           Row{R"([{"old": "a", "new": "b"}, {"old": "c"}, 42])", "missing field `new`"},
           Row{R"([["a", "b"], ["c", "d"]])", "ok"},
       }) {
    // Goes on after a mismatch and prints the input, so one run shows all the rows that differ.
    EXPECT_EQ(why(input), sentence) << input;
  }
}

// A tool's arguments carrying the list: the failure reaches the caller behind the tools' prefix.
struct EditArgs {
  std::string id;
  std::vector<Edit> edits;
  // Neither member has a default, so a call must give both id and edits.
  static constexpr auto describe() {
    return json::record<EditArgs>("", json::field<&EditArgs::id>("id"), json::field<&EditArgs::edits>("edits")).closed();
  }
};
// Edit has this line in its header and the DEFINE line in its source file. EditArgs lives only
// here, so both stand together.
QV_JSON(EditArgs);
QV_JSON_DEFINE(EditArgs)

TEST(EditLists, fail_a_tool_call_before_anything_changes) {
  // The first edit is good and the second has two faults, an unknown `replace` and no `new`. The
  // whole call fails, and the unknown member is the one reported.
  auto arguments = json::Value::parse(R"({"id": "i1", "edits": [{"old": "a", "new": "b"}, {"old": "a", "replace": "c"}]})");
  auto r = json::read_arguments<EditArgs>(&arguments);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message,
            "failed to deserialize parameters: unknown field `replace`, expected one of `old`, `new`, `all`");
  auto schema = json::schema_for<EditArgs>();
  // The items point to Edit under $defs instead of repeating its members.
  EXPECT_EQ(schema["properties"]["edits"], json::Value::parse(R"({"type": "array", "items": {"$ref": "#/$defs/Edit"}})"));
}

}  // namespace
