/*
 * Pins down how JSON text becomes records and records become JSON text, including the exact
 * wording of refusals. The fixture types each carry a describe() that lists their fields, and the
 * cases send texts through json::read, json::read_streamed or json::parse_strict and compare
 * either the result or the error message. Messages are compared whole, so a changed word in the
 * reader shows up here. The streaming cases use the whole reader as their reference, while the
 * writer cases compare direct text output with a dump of the same record built as a json::Value.
 */
#include "core/json/record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/stream.hpp"

namespace fixture {

namespace json = quorvel::core::json;

enum class Kind : std::uint8_t { idea, publication, lead };
// An enumeration cannot have member functions, so its description is a free function taking an
// unnamed Kind; the record types use a static member instead. The order of the words matters,
// since both the "expected one of" message and the schema's enum list follow it.
constexpr auto describe(Kind) {
  using enum Kind;
  return json::enumeration<Kind>("", json::word(idea, "idea"), json::word(publication, "publication"),
                                 json::word(lead, "lead"));
}
QV_JSON(Kind);

// The order of the two fields is part of the format: a Link may also arrive as an array, where
// ["c", "d"] puts "c" in url and "d" in text. Being closed, it refuses members it does not know,
// even when it sits inside an open record.
struct Link {
  std::string url;
  std::string text;
  static constexpr auto describe() {
    return json::record<Link>("", json::field<&Link::url>("url"), json::field<&Link::text>("text")).closed();
  }
};
QV_JSON(Link);

// Nothing, Single, Couple and SearchArgs have zero, one, two and three fields because the message
// for an unknown field is worded differently at each of these sizes. Adding a field to one of them
// would change which wording it exercises.
struct Nothing {
  static constexpr auto describe() { return json::record<Nothing>("").closed(); }
};
QV_JSON(Nothing);

struct Single {
  std::string query;
  static constexpr auto describe() { return json::record<Single>("", json::field<&Single::query>("query")).closed(); }
};
QV_JSON(Single);

struct Couple {
  std::string query;
  std::optional<Kind> kind;
  static constexpr auto describe() {
    return json::record<Couple>("", json::field<&Couple::query>("query"), json::field<&Couple::kind>("kind")).closed();
  }
};
QV_JSON(Couple);

struct SearchArgs {
  std::string query;
  std::optional<Kind> kind;
  std::optional<std::string> from;
  static constexpr auto describe() {
    return json::record<SearchArgs>("", json::field<&SearchArgs::query>("query"),
                                    json::field<&SearchArgs::kind>("kind"), json::field<&SearchArgs::from>("from"))
        .closed();
  }
};
QV_JSON(SearchArgs);

// The JSON names differ from the member names: old_text is read from "old", and errors say `old`.
// The defaulted field stands last, which is what lets the array form ["a", "b"] leave it off.
struct Edit {
  std::string old_text;
  std::string new_text;
  bool all = false;
  static constexpr auto describe() {
    return json::record<Edit>("", json::field<&Edit::old_text>("old"), json::field<&Edit::new_text>("new"),
                              json::field<&Edit::all>("all").or_default())
        .closed();
  }
};
QV_JSON(Edit);

// non_empty() sits on a plain string and on an optional one, to show that the optional still takes
// null while refusing "". The record is left open, unlike the small ones above.
struct Keyed {
  std::string id;
  std::optional<std::string> parent;
  static constexpr auto describe() {
    return json::record<Keyed>("", json::field<&Keyed::id>("id").non_empty(),
                               json::field<&Keyed::parent>("parent").non_empty());
  }
};
QV_JSON(Keyed);

// Every value type once, in an open record.
struct Sample {
  std::string text;
  bool flag = false;
  std::uint32_t count = 0;
  std::int64_t at = 0;
  double score = 0;
  std::uint8_t level = 0;
  json::usize size = 0;
  std::vector<std::string> names;
  std::optional<Link> link;
  std::vector<Link> links;
  std::optional<std::string> note;
  std::map<std::string, std::int64_t> totals;
  json::Value extra;
  static constexpr auto describe() {
    // The field text is neither defaulted nor optional, so {"text": "a"} is the shortest object
    // that reads. The fields link and note rely on their optional type instead of or_default(),
    // and the schema shows the difference: they get a null type but no default.
    return json::record<Sample>(
        "", json::field<&Sample::text>("text"), json::field<&Sample::flag>("flag").or_default(),
        json::field<&Sample::count>("count").or_default(), json::field<&Sample::at>("at").or_default(),
        json::field<&Sample::score>("score").or_default(), json::field<&Sample::level>("level").or_default(),
        json::field<&Sample::size>("size").or_default(), json::field<&Sample::names>("names").or_default(),
        json::field<&Sample::link>("link"), json::field<&Sample::links>("links").or_default(),
        json::field<&Sample::note>("note"), json::field<&Sample::totals>("totals").or_default(),
        json::field<&Sample::extra>("extra").or_default());
  }
};
QV_JSON(Sample);

// Liked, Shared and Said are described but not registered with QV_JSON themselves; they are
// reached through the json::kind entries of Part. None is closed, so an extra member beside the
// tag is passed over.
struct Liked {
  Kind kind{};
  static constexpr auto describe() { return json::record<Liked>("", json::field<&Liked::kind>("kind")); }
};
struct Shared {
  static constexpr auto describe() { return json::record<Shared>(""); }
};
struct Said {
  std::string text;
  static constexpr auto describe() { return json::record<Said>("", json::field<&Said::text>("text")); }
};
// Deriving from std::variant gives the union a type of its own to hang describe() on. The
// inherited constructors keep Part{Said{"Thanks"}} working, and std::get still applies to it.
struct Part : std::variant<Liked, Shared, Said> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Part>("part", "What was done.", json::kind<Liked>("liked"), json::kind<Shared>("shared"),
                              json::kind<Said>("said"));
  }
};
QV_JSON(Part);

// A record carrying a tagged union whose members stand beside its own.
struct Done {
  std::string id;
  Part part;
  std::optional<std::string> error;
  static constexpr auto describe() {
    return json::record<Done>("One thing done.", json::field<&Done::id>("id"), json::field<&Done::part>("part").flatten(),
                              json::field<&Done::error>("error", "Why it failed."));
  }
};
QV_JSON(Done);

// A closed record taking in a second one's fields: the caller sends one flat object.
struct Choice {
  std::vector<Link> choices;
  std::uint32_t pick = 0;
  static constexpr auto describe() {
    return json::record<Choice>("Choices and the pick.", json::field<&Choice::choices>("choices"),
                                json::field<&Choice::pick>("pick"))
        .closed();
  }
};
QV_JSON(Choice);

// Both this record and the Choice it takes in are closed, so a member is a stranger only if
// neither of them knows it. That can't be settled from the fields of Revise alone.
struct Revise {
  std::string id;
  Choice choice;
  static constexpr auto describe() {
    return json::record<Revise>("", json::field<&Revise::id>("id"), json::field<&Revise::choice>("choice").flatten())
        .closed();
  }
};
QV_JSON(Revise);

// One list beside a note.
struct Whole {
  std::optional<std::string> note;
  std::vector<Sample> items;
  static constexpr auto describe() {
    return json::record<Whole>("", json::field<&Whole::note>("note"), json::field<&Whole::items>("items")).closed();
  }
};
QV_JSON(Whole);
QV_JSON_DEFINE(Whole)
QV_JSON_DEFINE(Kind)
QV_JSON_DEFINE(Choice)
QV_JSON_DEFINE(Revise)
QV_JSON_DEFINE(Link)
QV_JSON_DEFINE(Nothing)
QV_JSON_DEFINE(Keyed)
QV_JSON_DEFINE(Single)
QV_JSON_DEFINE(Couple)
QV_JSON_DEFINE(SearchArgs)
QV_JSON_DEFINE(Edit)
QV_JSON_DEFINE(Sample)
QV_JSON_DEFINE(Part)
QV_JSON_DEFINE(Done)

}  // namespace fixture

namespace {

namespace json = quorvel::core::json;
using namespace fixture;

// Folds success and failure into one string so that a table can hold both: "ok" stands for a
// successful read, anything else is the error message. The value that was read is dropped, so
// cases that care about it call json::read themselves.
template <class T>
std::string why(std::string_view text) {
  auto r = json::read<T>(text);
  return r ? std::string("ok") : r.error().message;
}

// The same folding for parsing alone, with no record type involved, so that faults of syntax, NUL
// bytes and depth can be checked on any JSON value.
std::string parsed(std::string_view text) {
  auto r = json::parse_strict(text);
  return r ? std::string("ok") : r.error().message;
}

// Holds views, not strings. Inputs put together with + are temporaries that live until the end of
// the full expression, which covers a call to expect_reasons with the list written in place; such
// a list must not be stored in a variable first.
struct Case {
  std::string_view input;
  std::string_view reason;
};

// T cannot be deduced from the cases and has to be named at the call. The input is streamed into
// the failure message because all rows share one EXPECT line.
template <class T>
void expect_reasons(std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(why<T>(c.input), c.reason) << c.input;
}

TEST(RecordReader, names_the_expected_fields_of_an_unknown_one) {
  expect_reasons<Nothing>({{R"({"x": 1})", "unknown field `x`, there are no fields"}, {"{}", "ok"}});
  expect_reasons<Single>({{R"({"q": 1})", "unknown field `q`, expected `query`"}});
  expect_reasons<Couple>({{R"({"limit": 5})", "unknown field `limit`, expected `query` or `kind`"}});
  expect_reasons<SearchArgs>({
      {R"({"limit": 5})", "unknown field `limit`, expected one of `query`, `kind`, `from`"},
      // Letter case counts, and only the first stranger is named, in the order of the request.
      {R"({"Query": "a", "zzz": 1})", "unknown field `Query`, expected one of `query`, `kind`, `from`"},
      // A stranger before a missing required field wins.
      {R"({"kind": "idea", "other": 1})", "unknown field `other`, expected one of `query`, `kind`, `from`"},
  });
}

// A stranger beside taken-in fields is put aside and named alone, once the rest has read.
TEST(RecordReader, names_a_stranger_beside_taken_in_fields_last_and_alone) {
  // A valid list, shared by the rows below so that each differs only in the part under test.
  const std::string choices = R"("choices": [{"url": "u", "text": "t"}])";
  // The rows set out an order of precedence. With "note" unknown, a missing pick, a pick of -1 and
  // an id of 5 are each reported ahead of it, and of the strangers "note" and "more" the first is
  // named. The last row is different: x sits inside a Link, which has no taken-in fields, so it is
  // refused there with the usual list of expected names.
  expect_reasons<Revise>({
      {R"({"id": "p", )" + choices + R"(, "pick": 1})", "ok"},
      {R"({"note": 1, "id": "p", )" + choices + R"(, "pick": 1})", "unknown field `note`"},
      {R"({"note": 1, "id": "p", )" + choices + R"(, "pick": 1, "more": 2})", "unknown field `note`"},
      {R"({"note": 1, "id": "p", )" + choices + "}", "missing field `pick`"},
      {R"({"note": 1, "id": "p", )" + choices + R"(, "pick": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"note": 1, "id": 5, )" + choices + R"(, "pick": 1})", "invalid type: integer `5`, expected a string"},
      {R"({"id": "p", "choices": [{"url": "u", "text": "t", "x": 1}], "pick": 1})",
       "unknown field `x`, expected `url` or `text`"},
  });
  // Members arrive as pick, id, choices and are written back as id, choices, pick: output follows
  // the description, not the input.
  auto read = json::read<Revise>(R"({"pick": 2, "id": "p", "choices": []})");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->id, "p");
  EXPECT_EQ(read->choice.pick, 2u);
  EXPECT_EQ(json::write_text(*read), R"({"id":"p","choices":[],"pick":2})");
  EXPECT_EQ(json::schema_for<Revise>()["additionalProperties"], false);
  // The taken-in fields are listed as required directly beside id, in the place where the
  // flattened field is declared.
  EXPECT_EQ(json::schema_for<Revise>()["required"], json::Value::parse(R"(["id","choices","pick"])"));
}

TEST(RecordReader, reports_a_missing_field_after_all_keys) {
  // In {"kind": 5} two things are wrong, the type of kind and the absent query. The type fault is
  // met while the keys are being read, whereas absence can only be known once they have all been
  // seen, so the type fault is the one reported.
  expect_reasons<SearchArgs>({
      {R"({})", "missing field `query`"},
      {R"({"kind": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind": "idea"})", "missing field `query`"},
  });
  // When several required fields are absent, the first in declaration order is named: {} gives
  // `old`, and only once that is present does `new` come up.
  expect_reasons<Edit>({{R"({})", "missing field `old`"}, {R"({"old": "a"})", "missing field `new`"}});
}

TEST(RecordReader, words_every_invalid_type) {
  // Numbers are reworded, not echoed. 5e2 is shown as 500.0, and 5.0 keeps its fraction so that it
  // can't be mistaken for an integer. Small values stay positional at 0.0001 but take an exponent
  // at 1.5e-7.
  expect_reasons<Single>({
      {R"({"query": null})", "invalid type: null, expected a string"},
      {R"({"query": true})", "invalid type: boolean `true`, expected a string"},
      {R"({"query": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"query": -5})", "invalid type: integer `-5`, expected a string"},
      {R"({"query": 1.5})", "invalid type: floating point `1.5`, expected a string"},
      {R"({"query": 5.0})", "invalid type: floating point `5.0`, expected a string"},
      {R"({"query": 5e2})", "invalid type: floating point `500.0`, expected a string"},
      {R"({"query": 1e300})", "invalid type: floating point `1e300`, expected a string"},
      {R"({"query": 0.0001})", "invalid type: floating point `0.0001`, expected a string"},
      {R"({"query": 1.5e-7})", "invalid type: floating point `1.5e-7`, expected a string"},
      {R"({"query": []})", "invalid type: sequence, expected a string"},
      {R"({"query": {}})", "invalid type: map, expected a string"},
  });
  // A number with a fraction part is never an integer here, so 1.0 is an invalid type for count,
  // although its value would fit. By contrast -1 for size is an integer outside the range and is
  // called an invalid value. No string is converted either: "10" is refused for count.
  expect_reasons<Sample>({
      {R"({"text": "a", "flag": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"text": "a", "names": "x"})", R"(invalid type: string "x", expected a sequence)"},
      {R"({"text": "a", "names": {"a": 1}})", "invalid type: map, expected a sequence"},
      {R"({"text": "a", "count": "10"})", R"(invalid type: string "10", expected u32)"},
      {R"({"text": "a", "count": 1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"text": "a", "at": 2.5})", "invalid type: floating point `2.5`, expected i64"},
      {R"({"text": "a", "score": "1"})", R"(invalid type: string "1", expected f64)"},
      {R"({"text": "a", "size": -1})", "invalid value: integer `-1`, expected usize"},
      {R"({"text": "a", "link": "x"})", R"(invalid type: string "x", expected struct Link)"},
      {R"({"text": "a", "totals": []})", "invalid type: sequence, expected a map"},
      {R"({"text": "a\"\\\n"})", "ok"},
  });
  // Strings are quoted with their quotes, backslashes and control characters escaped.
  expect_reasons<Sample>({{R"({"text": "a", "flag": "say \"hi\"\\\n\t\u0001"})",
                           R"(invalid type: string "say \"hi\"\\\n\t\u{1}", expected a boolean)"}});
}

TEST(RecordReader, refuses_numbers_out_of_range) {
  // Each limit is tried on the edge: 4294967295 is the largest u32 and reads, one more is refused;
  // 256 is one past u8; 9223372036854775808 is one past i64, while its negative is exactly the
  // smallest i64 and reads. An integer is accepted for a floating point field, as score shows with
  // 3.
  expect_reasons<Sample>({
      {R"({"text": "a", "count": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"text": "a", "count": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"text": "a", "count": 4294967295})", "ok"},
      {R"({"text": "a", "level": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"text": "a", "at": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"text": "a", "at": -9223372036854775808})", "ok"},
      {R"({"text": "a", "score": 3})", "ok"},
  });
}

TEST(RecordReader, names_the_words_of_an_unknown_variant) {
  // The words are matched with letter case, so "Idea" is unknown. A value that is not a string at
  // all fails earlier, on its type, and the words are not listed.
  expect_reasons<Couple>({
      {R"({"query": "a", "kind": "w"})", "unknown variant `w`, expected one of `idea`, `publication`, `lead`"},
      {R"({"query": "a", "kind": "Idea"})", "unknown variant `Idea`, expected one of `idea`, `publication`, `lead`"},
      {R"({"query": "a", "kind": 1})", "invalid type: integer `1`, expected a string"},
  });
}

TEST(RecordReader, reads_a_record_given_as_an_array_and_words_its_length) {
  // Too short and too long are worded differently: a short array names the record and its full
  // size, a long one only asks for fewer elements. Elements are checked as they are taken, so [1,
  // "b"] fails on the type of its first.
  expect_reasons<Sample>({
      {R"({"text": "a", "link": ["https://x", "x"]})", "ok"},
      {R"({"text": "a", "link": ["https://x"]})", "invalid length 1, expected struct Link with 2 elements"},
      {R"({"text": "a", "link": []})", "invalid length 0, expected struct Link with 2 elements"},
      {R"({"text": "a", "link": ["a", "b", "c"]})", "invalid length 3, expected fewer elements in array"},
      {R"({"text": "a", "link": [1, "b"]})", "invalid type: integer `1`, expected a string"},
  });
  // With a single field the message says "1 element", not "1 elements".
  expect_reasons<Single>({{R"(["q", 2])", "invalid length 2, expected fewer elements in array"},
                          {R"([])", "invalid length 0, expected struct Single with 1 element"}});
  // A defaulted field may be left off the end of the array.
  auto edit = json::read<Edit>(R"(["a", "b"])");
  ASSERT_TRUE(edit) << edit.error().message;
  EXPECT_FALSE(edit->all);
  // The expected size counts defaulted fields too: ["a"] is refused with "3 elements", although
  // two would have been enough to read an Edit.
  expect_reasons<Edit>({{R"(["a", "b", true])", "ok"},
                        {R"(["a"])", "invalid length 1, expected struct Edit with 3 elements"},
                        {R"(["a", "b", true, 1])", "invalid length 4, expected fewer elements in array"},
                        {"42", "invalid type: integer `42`, expected struct Edit"}});
}

TEST(RecordReader, refuses_a_duplicate_member) {
  // A repeated member is a fault, not a case of the last one winning, and the check reaches nested
  // records: the second url inside link is found even though Sample itself has no repeats.
  expect_reasons<SearchArgs>({{R"({"query": "a", "query": "b"})", "duplicate field `query`"}});
  expect_reasons<Sample>({{R"({"text": "a", "link": {"url": "u", "text": "t", "url": "v"}})", "duplicate field `url`"}});
}

TEST(RecordReader, words_the_libraries_faults_without_their_prefix) {
  // The library opens its exception messages with a bracketed name and number. The expected text
  // starts right after that, at "parse error", with the position kept.
  expect_reasons<Single>({{R"({"query": })",
                           "parse error at line 1, column 11: syntax error while parsing value - unexpected '}'; "
                           "expected '[', '{', or a literal"}});
  // The byte 0xFF cannot occur in UTF-8, so json::dump gives back an error with its index.
  // json::write_text takes the other way for such bytes and puts a replacement character in their
  // place.
  auto written = json::dump(json::Value("\xff"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "invalid UTF-8 byte at index 0: 0xFF");
}

TEST(RecordReader, treats_null_and_missing_alike_for_an_optional_field_only) {
  auto given_null = json::read<SearchArgs>(R"({"query": "a", "kind": null, "from": null})");
  auto missing = json::read<SearchArgs>(R"({"query": "a"})");
  ASSERT_TRUE(given_null && missing);
  // All four optionals are checked in one expression, so any one of them holding a value fails the
  // test.
  EXPECT_FALSE(given_null->kind || given_null->from || missing->kind || missing->from);
  // A defaulted list takes its default when missing and refuses null.
  auto sample = json::read<Sample>(R"({"text": "a"})");
  ASSERT_TRUE(sample);
  EXPECT_TRUE(sample->links.empty());
  EXPECT_EQ(why<Sample>(R"({"text": "a", "links": null})"), "invalid type: null, expected a sequence");
  EXPECT_EQ(why<Sample>(R"({"text": null})"), "invalid type: null, expected a string");
}

TEST(RecordReader, refuses_an_empty_id_and_says_so_in_the_schema) {
  // An optional non-empty field still accepts null, which means absent; only a string that is
  // present has to have a character in it.
  EXPECT_TRUE(json::read<Keyed>(R"({"id": "k1", "parent": null})"));
  EXPECT_TRUE(json::read<Keyed>(R"({"id": "k1", "parent": "k0"})"));
  EXPECT_EQ(why<Keyed>(R"({"id": ""})"), "invalid length 0, expected a non-empty string");
  // The array form goes through the same check: the empty second element lands in parent and is
  // refused with the wording used for id.
  EXPECT_EQ(why<Keyed>(R"(["k1", ""])"), "invalid length 0, expected a non-empty string");
  EXPECT_EQ(json::schema_for<Keyed>()["properties"].dump(),
            R"({"id":{"type":"string","minLength":1},"parent":{"type":["string","null"],"minLength":1}})");
}

TEST(RecordReader, skips_unknown_members_of_an_open_record) {
  // The unknown member comes first and holds nested values, so the reader has to pass over all of
  // it correctly to find text and count afterwards.
  auto s = json::read<Sample>(R"({"zzz": [1, {"a": 2}], "text": "a", "count": 7})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(s->count, 7u);
}

TEST(RecordReader, refuses_what_is_not_one_json_value) {
  // Only the refusal is asserted for the first three, not its wording. White space before and
  // after the value is allowed, as the last line shows.
  EXPECT_NE(why<Single>(R"({"query": "a"} x)"), "ok");
  EXPECT_NE(why<Single>(R"({"query": "a")"), "ok");
  EXPECT_NE(why<Single>(""), "ok");
  EXPECT_EQ(why<Single>(" \n{\"query\": \"a\"}\t "), "ok");
}

// The inputs need the sv suffix. Without it a literal would be measured up to its first NUL and
// the bytes after it would never reach the parser.
TEST(RecordReader, reads_the_whole_text_past_a_nul_byte) {
  using namespace std::string_view_literals;
  // Positions count from one, in bytes of the current line: {"query": "a"} takes 14 columns, so
  // the NUL after it is in column 15, and a line feed starts the count again. The NUL is named
  // wherever it stands, be it after a complete value, inside a literal or inside a string.
  const std::initializer_list<Case> cases = {
      {"0\0x"sv, "parse error at line 1, column 2: unexpected NUL byte"},
      {"0\0"sv, "parse error at line 1, column 2: unexpected NUL byte"},
      {"\0"sv, "parse error at line 1, column 1: unexpected NUL byte"},
      {"{\"query\": \"a\"}\0{\"query\": \"b\"}"sv, "parse error at line 1, column 15: unexpected NUL byte"},
      {"{\"query\": \"a\"}\n \0 junk"sv, "parse error at line 2, column 2: unexpected NUL byte"},
      {"[1,\0 2]"sv, "parse error at line 1, column 4: unexpected NUL byte"},
      {"tru\0e"sv, "parse error at line 1, column 4: unexpected NUL byte"},
      {"\"a\0b\""sv, "parse error at line 1, column 3: unexpected NUL byte"},
      // A repeated member does not hide it; a fault of syntax before it keeps its own reason.
      {"{\"a\": 1, \"a\": 2}\0"sv, "parse error at line 1, column 17: unexpected NUL byte"},
      {"x\0"sv, "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last read: 'x'"},
  };
  // The input is passed through PrintToString so that a NUL shows as an escape in the failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(parsed(c.input), c.reason) << ::testing::PrintToString(std::string(c.input));
  EXPECT_EQ(why<Single>("{\"query\": \"a\"}\0\"x\""sv), "parse error at line 1, column 15: unexpected NUL byte");
  EXPECT_EQ(why<Single>("{\"query\": \"a\\u0000b\"}"sv), "ok");  // an escaped NUL is a character like another
}

TEST(RecordReader, refuses_nesting_deeper_than_its_limit) {
  // Repeats open and close the same number of times around inner. A pair such as [{"a": opens two
  // levels at once, so 64 repeats make 128 levels and 65 make 130.
  auto nested = [](std::string_view open, std::string_view inner, std::string_view close, std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
  };
  const std::string too_deep = "arrays and objects nest deeper than 128 levels";
  EXPECT_EQ(parsed(nested("[", "", "]", 128)), "ok");
  EXPECT_EQ(parsed(nested("{\"a\":", "1", "}", 128)), "ok");
  EXPECT_EQ(parsed(nested("[{\"a\":", "1", "}]", 64)), "ok");
  // One step past the limit is refused in each shape. The runs of 100000 show that the depth is
  // checked on the way in: the one made of opening brackets alone is refused for its depth, not
  // for being unclosed.
  for (const auto& text : {nested("[", "", "]", 129), nested("{\"a\":", "1", "}", 129),
                           nested("[{\"a\":", "1", "}]", 65), nested("[", "", "]", 100000),
                           std::string(100000, '['), "[1, " + nested("[", "", "]", 128) + "]"}) {
    EXPECT_EQ(parsed(text), too_deep) << text.substr(0, 40);
  }
  // Depth counts inside a member that the record would have skipped: the object itself is one
  // level and the 128 arrays under "zzz" bring it to 129.
  EXPECT_EQ(why<Sample>(R"({"text": "a", "zzz": )" + nested("[", "", "]", 128) + "}"), too_deep);
}

// The reader that hands a list over an item at a time refuses what the whole reader refuses, with
// the same reason, and reads the same records from the rest.
TEST(StreamedReader, agrees_with_the_whole_reader) {
  using namespace std::string_view_literals;
  // Used as a value inside an item, these 126 arrays stand under the root object, the list and the
  // item's object, which makes 129 levels. The item that wraps them once more makes 130.
  const std::string deep = std::string(126, '[') + std::string(126, ']');
  // Items good and bad: a full record, faults of range, type, absence and repetition, records
  // given as arrays, values that are no record, deep nesting, broken syntax and a NUL inside a
  // string.
  const std::vector<std::string> items = {
      R"({"text": "a", "count": 7, "links": [{"url": "u", "text": "t"}]})",
      R"({"text": "a", "count": -1})",
      R"({"text": 5})",
      R"({"count": 1})",
      R"({"text": "a", "link": {"url": "u", "text": "t", "url": "v"}})",
      R"({"text": "a", "text": "b"})",
      R"(["a", true])",
      R"([])",
      "5",
      "null",
      R"({"text": "a", "extra": )" + deep + "}",
      R"({"text": "a", "extra": [)" + deep + "]}",
      R"({"text": "a", "extra": })",
      std::string("{\"text\": \"a\0\"}"sv),
  };
  // Texts whose fault, if any, lies in the outer record: the list empty, null, of the wrong type,
  // absent or given twice, the array form, and no text at all.
  std::vector<std::string> texts = {R"({"items": []})", R"({"items": null})", R"({"items": {}})", R"({})", "[]",
                                    R"([null, []])", R"({"items": [], "items": []})", R"({"note": "n"})", ""};
  for (const auto& item : items) {
    const std::string ok = R"({"text": "fine"})";
    // Each item is placed alone, between good items and next to a second fault before or after it.
    // The second fault is the point of these: a reader that takes items one by one meets the
    // item's fault at another moment than one that has the whole text, yet both must report the
    // same one.
    for (const std::string& text : {
             R"({"items": [)" + item + "]}",
             R"({"items": [)" + ok + ", " + item + ", " + ok + "]}",
             R"({"items": [)" + item + R"(, {"text": 5}]})",
             R"({"note": 5, "items": [)" + item + "]}",
             R"({"items": [)" + item + R"(], "note": 5})",
             R"({"items": [)" + item + R"(], "zzz": 1})",
             R"({"zzz": 1, "items": [)" + item + "]}",
             R"({"items": [)" + item + "]} junk",
             R"({"items": [)" + item + R"(], "items": []})",
             R"({"items": [)" + item + "]}" + std::string("\0"sv),
             R"({"items": [)" + item + ", ",
             R"({"note": "n", "items": [[)" + item + "]]}",
             "[null, [" + item + "]]",
         })
      texts.push_back(text);
  }
  for (const auto& text : texts) {
    auto whole = json::read<Whole>(text);
    // The template argument names the member to be streamed; the call still gives back a whole
    // record, so both results can be written out and compared as text.
    auto streamed = json::read_streamed<&Whole::items>(text);
    ASSERT_EQ(whole.ok(), streamed.ok()) << text;
    if (whole.ok())
      EXPECT_EQ(json::write_text(*whole), json::write_text(*streamed)) << text;
    else
      EXPECT_EQ(whole.error().message, streamed.error().message) << text;
  }
  // The deepest limit given holds there too.
  auto shallow = json::read_streamed<&Whole::items>(R"({"items": [{"text": "a", "extra": [[1]]}]})", 3);
  ASSERT_FALSE(shallow);
  EXPECT_EQ(shallow.error().message, "arrays and objects nest deeper than 3 levels");
}

// Checks the promise behind the progress callback: bytes before a reported offset are finished
// with, so the caller may discard them while the read is still going on.
TEST(StreamedReader, never_reads_again_what_it_has_told_it_passed) {
  using namespace std::string_view_literals;
  // About 3.5 MiB of items, so that the reader tells of its place a few times on the way.
  std::string list;
  for (int i = 0; i < 40'000; ++i)
    list += std::string(i ? ", " : "") + R"({"text": "item number )" + std::to_string(i) + R"(", "count": )" +
            std::to_string(i) + R"(, "links": [{"url": "https://example.com/)" + std::to_string(i) + R"(", "text": "t"}]})";
  const std::string whole = R"({"note": "n", "items": [)" + list + "]}";
  // Apart from the first, each text puts its peculiarity after the long list, when much of the
  // text has already been passed. Wording such a late fault, with its line and column, must not
  // depend on the bytes at the start.
  const std::vector<std::string> texts = {
      whole,
      R"({"note": "n", "items": [)" + list + R"(], "note": "again"})",
      R"({"note": "n", "items": [)" + list + R"(, {"text": 5}]})",
      R"({"note": "n", "items": [)" + list + "]} junk",
      R"({"note": "n", "items": [)" + list + "]}" + std::string("\0"sv),
      R"({"note": "n", "items": [)" + list + ", ",
      R"({"note": "n", "items": [)" + list + R"(, {"text": "t", "score": -2e-9999999999}]})",
      R"({"note": "n", "items": [)" + list + R"(, {"text": "t", "score": 2e9999999999}]})",
  };
  for (const auto& original : texts) {
    // What it has passed reads as pages given back to the system read: zeros.
    std::string text = original;
    // Holds the offsets in the order they were reported. The text is a copy because the callback
    // overwrites it; the original stays whole for the comparison.
    std::vector<std::size_t> told;
    auto streamed = json::read_streamed<&Whole::items>(text, json::streamed_nesting, [&](std::size_t offset) {
      told.push_back(offset);
      // Overwrites the reported part in place, without resizing, so the view the reader holds
      // stays valid. Had the reader gone back there, it would meet NUL bytes and its result would
      // no longer match that of the untouched original.
      std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\0');
    });
    auto expected = json::read<Whole>(original);
    // Shows only the last 20 characters on failure: the texts are megabytes long and differ at
    // their ends.
    ASSERT_EQ(expected.ok(), streamed.ok()) << original.substr(original.size() - 20);
    if (expected.ok())
      EXPECT_EQ(json::write_text(*expected), json::write_text(*streamed));
    else
      EXPECT_EQ(expected.error().message, streamed.error().message);
    // Without at least a few reports the overwriting would never have happened and the comparison
    // above would prove little. The offsets must also never go back or pass the end of the text.
    ASSERT_GE(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LE(told.back(), original.size());
  }
}

TEST(StreamedReader, hands_each_item_over_as_soon_as_it_is_read_whole) {
  std::vector<std::string> seen;
  // The stream pairs the name of a member with a function that receives each item as an rvalue. It
  // is handed to the parser by pointer, so it must outlive the call.
  const json::Stream stream{"items", [&](json::Value&& item) { seen.push_back(item.dump()); }};
  auto root = json::parse_strict(R"({"a": [1], "items": [1, {"b": [2]}, [3], "x"], "c": {"items": [4]}})",
                                 json::deepest_nesting, &stream);
  ASSERT_TRUE(root) << root.error().message;
  // The streamed list stays in the result as an empty array. Only the member of the outermost
  // object is streamed: the "items" inside c keeps its 4, and the array under a is left alone as
  // well.
  EXPECT_EQ(root->dump(), R"({"a":[1],"items":[],"c":{"items":[4]}})");
  EXPECT_EQ(seen, (std::vector<std::string>{"1", R"({"b":[2]})", "[3]", R"("x")"}));
}

// The streamed list is read by the quick reading alone, the library's parser reading again only from
// its last kept place to word a fault: each token, good or bad, anywhere in the text and on any line,
// is taken as the whole reader takes it, or refused with the reason, line and column the whole reader
// gives.
TEST(StreamedReader, takes_or_refuses_each_token_as_the_whole_reader_does) {
  using namespace std::string_view_literals;
  // Several tokens sit on an edge: 18446744073709551615 is the largest unsigned 64-bit integer and
  // the next token is one more, -9223372036854775808 and its neighbour do the same for signed
  // ones, and 1e400 is beyond a double while 1e-400 is below it.
  const std::vector<std::string> tokens = {
      // numbers: kinds, limits and malformed ones
      "0", "-0", "-0.0", "1.5e3", "2E-2", "7e+1", "18446744073709551615", "18446744073709551616",
      "-9223372036854775808", "-9223372036854775809", "1e400", "-1e400", "1e-400", "01", "1.", "-", "-x", "1e",
      "1e+", ".5", "+1", "1.5.3", "1x",
      // exponents past what the library's parser holds: taken as zero, or refused as too large
      "1e-9999999999", "-1.5E-9999999999", "0.0001e-2147483647", "[1e-9999999999, 2e-9999999999]",
      "[1e-9999999999 2]", "1e-9999999999x", "1e-9999999999.5", "1e9999999999", "-1e+9999999999",
      "12345678901234567890e2147483647",
      // literals, alone and run on
      "true", "false", "null", "tru", "nul", "truex", "[true false]", "[true, \n\n  fals]",
      // structure
      "[1 2]", "[1,]", "[,]", R"({"a" 1})", R"({"a":1 "b":2})", R"({"a":1,})", "{,}", "{1:2}", R"({"a":1, "b"})",
      "[\"a\",\n  x]", R"({"a": [1, {"b": [true,)", R"({"a": {"b": 1}})", "]", "}", ":",
      // strings: escapes, surrogates and UTF-8 as the library checks them
      R"("\u00e9\ud83d\ude00\/\b\f\n\r\t\"\\")", R"("\u0000")", R"("\ud83d")", R"("\ude00")", R"("\ud83d\u0041")",
      R"("\ud83dx")", R"("\u12")", R"("\u12G4")", R"("\x")", "\"tab\there\"", "\"line\nfeed\"", "\"\xc3\xa9\"",
      "\"\xc3\"", "\"\xc3x\"", "\"\xed\xa0\x80\"", "\"\xed\x9f\xbf\"", "\"\xf4\x90\x80\x80\"", "\"\xf4\x8f\xbf\xbf\"",
      "\"\xe0\x80\x80\"", "\"\xf0\x8f\xbf\xbf\"", "\"\xc1\xbf\"", "\"\xf5\"", "\"\x7f\"", "\"open", "\"",
  };
  // Pairs of text before and after the token. They put it in the list on the first line or a later
  // one, inside an item, in a member after the list, in front of the root value and behind it. One
  // pair opens with a complete byte order mark, another with a mark cut short.
  const std::vector<std::pair<std::string, std::string>> around = {
      {R"({"items": [)", "]}"},
      {"{\n  \"items\": [\n    ", "\n  ]\n}"},
      {"{\"items\": [{\"text\": \"a\"},\n\n  ", " ]}"},
      {R"({"items": [{"text": "a", "extra": )", "}]}"},
      {"\xEF\xBB\xBF{\"items\": [", "]}"},
      {"{\"items\": [], \"note\":\n ", "}"},
      {"", R"({"items": []})"},
      {R"({"items": []} )", ""},
      {"\xEF\xBB", ""},
  };
  for (const auto& [before, after] : around) {
    for (const auto& token : tokens) {
      const std::string text = before + token + after;
      std::vector<std::string> handed;
      const json::Stream stream{"items", [&](json::Value&& item) { handed.push_back(item.dump()); }};
      auto whole = json::parse_strict(text);
      auto streamed = json::parse_strict(text, json::deepest_nesting, &stream);
      ASSERT_EQ(whole.ok(), streamed.ok()) << text;
      // On a fault the reasons must match and the items are not compared: some may have been
      // handed over before the fault was met, so a caller can't count on having received none.
      if (!whole.ok()) {
        EXPECT_EQ(whole.error().message, streamed.error().message) << text;
        continue;
      }
      // Collects what the whole reader found in the list, to be matched in content and order
      // against what the callback received. Both sides are compared as dumped text.
      std::vector<std::string> items;
      if (whole->is_object() && whole->contains("items"))
        for (const auto& item : (*whole)["items"]) items.push_back(item.dump());
      EXPECT_EQ(handed, items) << text;
      (*whole)["items"] = json::Value::array();
      // The whole result has had its list emptied just above, because the streamed one never keeps
      // the items. Everything else in the two must then be equal.
      EXPECT_EQ(whole->dump(), streamed->dump()) << text;
    }
  }
}

TEST(TaggedUnion, reads_the_alternative_its_tag_names) {
  // The tag stands after another member here, so the reader cannot settle on the alternative from
  // the first member it meets.
  auto said = json::read<Part>(R"({"text": "Well said!", "part": "said", "other": 1})");
  ASSERT_TRUE(said) << said.error().message;
  EXPECT_EQ(std::get<Said>(*said).text, "Well said!");
  EXPECT_TRUE(json::read<Part>(R"({"part": "shared"})"));
  // Faults of the tag are told apart from faults of the chosen alternative: with "liked" accepted,
  // the complaint is about its own missing kind. A tag of the wrong type is said to want a
  // "variant identifier", and a value that is no object is refused by the name of the union.
  expect_reasons<Part>({
      {R"({"text": "a"})", "missing field `part`"},
      {R"({"part": "liked"})", "missing field `kind`"},
      {R"({"part": "liked", "kind": "Idea"})", "unknown variant `Idea`, expected one of `idea`, `publication`, `lead`"},
      {R"({"part": "like"})", "unknown variant `like`, expected one of `liked`, `shared`, `said`"},
      {R"({"part": 1})", "invalid type: integer `1`, expected variant identifier"},
      {R"("said")", R"(invalid type: string "said", expected internally tagged enum Part)"},
  });
}

TEST(TaggedUnion, stands_flat_in_the_record_that_carries_it) {
  Done done{"d1", Part{Said{"Thanks"}}, std::nullopt};
  // The tag is written before the members of its alternative, at the place where part is declared.
  // The absent error is written as null, not left out.
  EXPECT_EQ(json::write_text(done), R"({"id":"d1","part":"said","text":"Thanks","error":null})");
  auto back = json::read<Done>(R"({"part": "liked", "kind": "lead", "id": "d2"})");
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(std::get<Liked>(back->part).kind, Kind::lead);
  EXPECT_EQ(why<Done>(R"({"id": "d2"})"), "missing field `part`");
  // Unlike Link or Edit, Done does not take the array form, and the array is refused by its type
  // before its length matters.
  EXPECT_EQ(why<Done>(R"(["d2"])"), "invalid type: sequence, expected struct Done");
}

TEST(RecordWriter, writes_every_member_in_declaration_order) {
  Sample s;
  s.text = "a";
  s.score = 2;
  s.size = 3;
  s.totals = {{"b", 1}};
  // Nothing is left out for being empty or at its default: unset optionals and the untouched extra
  // appear as null, empty lists as []. The score of 2 is written 2.0, so it stays a floating point
  // number when read again.
  EXPECT_EQ(json::write_text(s),
            R"({"text":"a","flag":false,"count":0,"at":0,"score":2.0,"level":0,"size":3,"names":[],)"
            R"("link":null,"links":[],"note":null,"totals":{"b":1},"extra":null})");
  Link link{"u", "t"};
  EXPECT_EQ(json::write_text(link, json::Style::pretty), "{\n  \"url\": \"u\",\n  \"text\": \"t\"\n}");
}

TEST(RecordWriter, round_trips_keeping_order_and_nulls) {
  // Written in the exact form the writer produces: members in declaration order, no spaces,
  // shortest numbers, and the keys of totals sorted, because a std::map holds them that way. Any
  // other form would read just as well but fail the comparison.
  std::string text =
      R"({"text":"a","flag":true,"count":4294967295,"at":-5,"score":0.1,"level":255,"size":1,)"
      R"("names":["x","y"],"link":{"url":"u","text":"t"},"links":[{"url":"v","text":"w"}],"note":null,)"
      R"("totals":{"a":2,"z":1},"extra":{"k":[1,2.5,null]}})";
  auto s = json::read<Sample>(text);
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_EQ(json::write_text(*s), text);
}

TEST(RecordWriter, writes_floats_in_their_shortest_form) {
  struct Row {
    double value;
    std::string_view text;
  };
  // The rows bracket the changes of form: 1234567890123456.0 is still written out while 1e16 takes
  // an exponent, and 0.00001 is written out while 1.25e-9 is not. Numbers written positionally
  // always keep a fraction, hence 1.0 and 0.0.
  for (auto [value, text] : {Row{1.0, "1.0"}, Row{0.1, "0.1"}, Row{-2.5, "-2.5"}, Row{1e16, "1e16"},
                             Row{1234567890123456.0, "1234567890123456.0"}, Row{1e-5, "0.00001"}, Row{0.00012, "0.00012"},
                             Row{1.25e-9, "1.25e-9"}, Row{0.0, "0.0"}, Row{123.456, "123.456"}})
    EXPECT_EQ(json::reason::shortest(value), text);
}

TEST(RecordValueReader, reads_an_already_parsed_value) {
  json::Value v = json::Value::parse(R"({"query": "a", "kind": "lead"})");
  auto r = json::read<SearchArgs>(v);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, Kind::lead);
  // Values built in code hold signed integers; they read like parsed ones.
  json::Value built = {{"text", "a"}, {"count", 5}, {"level", -1}};
  // The signed 5 for count passes; it is the -1 that is refused, and with the wording a parsed
  // text would get.
  EXPECT_EQ(json::read<Sample>(built).error().message, "invalid value: integer `-1`, expected u8");
  // A bare list is no described record, so it goes through read_any. Its two items use the two
  // forms of a Link, object and array.
  auto list = json::read_any<std::vector<Link>>(std::string_view(R"([{"url":"a","text":"b"},["c","d"]])"));
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[1].text, "d");
}

}  // namespace

namespace {

TEST(RecordSchema, describes_fields_in_order_with_nullable_types_defaults_and_bounds) {
  auto schema = json::schema_for<Sample>();
  // Bounds differ by type: the 8-bit level has both a minimum and a maximum, count and size only a
  // minimum of 0, and at has none. A nullable record becomes an anyOf with a reference, a nullable
  // string a list of two types. Only the closed Link carries additionalProperties, and empty
  // descriptions are left out.
  auto want = json::Value::parse(R"({
    "type": "object",
    "properties": {
      "text": {"type": "string"},
      "flag": {"type": "boolean", "default": false},
      "count": {"type": "integer", "format": "uint32", "minimum": 0, "default": 0},
      "at": {"type": "integer", "format": "int64", "default": 0},
      "score": {"type": "number", "format": "double", "default": 0.0},
      "level": {"type": "integer", "format": "uint8", "minimum": 0, "maximum": 255, "default": 0},
      "size": {"type": "integer", "format": "uint", "minimum": 0, "default": 0},
      "names": {"type": "array", "items": {"type": "string"}, "default": []},
      "link": {"anyOf": [{"$ref": "#/$defs/Link"}, {"type": "null"}]},
      "links": {"type": "array", "items": {"$ref": "#/$defs/Link"}, "default": []},
      "note": {"type": ["string", "null"]},
      "totals": {"type": "object", "additionalProperties": {"type": "integer", "format": "int64"}, "default": {}},
      "extra": {"default": null}
    },
    "required": ["text"],
    "title": "Sample",
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "$defs": {
      "Link": {
        "type": "object",
        "additionalProperties": false,
        "properties": {"url": {"type": "string"}, "text": {"type": "string"}},
        "required": ["url", "text"]
      }
    }
  })");
  // Comparing indented dumps makes the order of keys count and gives a failure that can be read
  // line by line.
  EXPECT_EQ(schema.dump(2), want.dump(2));
}

TEST(RecordSchema, names_enumerations_by_path_and_takes_a_flattened_union_in) {
  auto schema = json::schema_for<Done>();
  // The flattened union leaves no "part" among the outer properties. Each alternative becomes a
  // branch of oneOf, with the tag as a constant that is required there, which is why the outer
  // list of required names holds id alone. The enumeration is filed under its path, fixture::Kind,
  // whereas a record such as Link goes by its bare name.
  auto want = json::Value::parse(R"({
    "type": "object",
    "properties": {"id": {"type": "string"}, "error": {"type": ["string", "null"], "description": "Why it failed."}},
    "required": ["id"],
    "oneOf": [
      {"type": "object", "properties": {"kind": {"$ref": "#/$defs/fixture::Kind"}, "part": {"type": "string", "const": "liked"}},
       "required": ["part", "kind"]},
      {"type": "object", "properties": {"part": {"type": "string", "const": "shared"}}, "required": ["part"]},
      {"type": "object", "properties": {"text": {"type": "string"}, "part": {"type": "string", "const": "said"}},
       "required": ["part", "text"]}
    ],
    "description": "One thing done.",
    "title": "Done",
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "$defs": {"fixture::Kind": {"type": "string", "enum": ["idea", "publication", "lead"]}}
  })");
  EXPECT_EQ(schema.dump(2), want.dump(2));
  auto part = json::schema_for<Part>();
  EXPECT_EQ(part["oneOf"], want["oneOf"]);
  EXPECT_EQ(part["description"], "What was done.");
}

}  // namespace

namespace {

TEST(RecordWriter, writes_text_as_the_library_dumps_the_same_value) {
  Sample s;
  // Mixes characters that must be escaped in JSON with a control character that has no short
  // escape, DEL, and UTF-8 sequences of two and four bytes.
  s.text = "quote \" backslash \\ tab \t bell \x07 del \x7f é 😀";
  s.score = 1e300;
  // The smallest signed 64-bit value has to be computed, since 9223372036854775808 without its
  // sign does not fit the type.
  s.at = -9223372036854775807 - 1;
  s.count = 4294967295u;
  s.names = {"", "b"};
  s.link = Link{"u", ""};
  s.totals = {};
  s.extra = json::Value::parse(R"({"a":[],"b":{},"c":[1,{"d":null}],"e":-0.5,"f":"x"})");
  for (auto style : {json::Style::compact, json::Style::pretty}) {
    // For the library's dump, -1 means everything on one line and 2 matches the indent of the
    // pretty style.
    int indent = style == json::Style::pretty ? 2 : -1;
    // One side writes text straight from the record, the other builds a json::Value first and lets
    // the library print it. Equality in both styles shows that the two paths order, escape and
    // indent alike.
    EXPECT_EQ(json::write_text(s, style), json::write(s).dump(indent));
    Done done{"d", Part{Liked{Kind::lead}}, "why"};
    EXPECT_EQ(json::write_text(done, style), json::write(done).dump(indent));
    EXPECT_EQ(json::write_any_text(std::vector<Link>{}, style), "[]");
  }
  s.text = "bad \xff byte";
  // The bad byte becomes U+FFFD, which is three bytes long: 13 bytes before it, 3 for it and 7
  // after it make the 23 compared. It needs an ordinary literal in the middle, as a raw string
  // would not interpret the \x escapes.
  EXPECT_EQ(json::write_text(s).substr(0, 23), R"({"text":"bad )" "\xEF\xBF\xBD" R"( byte",)");
}

TEST(RecordWriter, replaces_what_is_not_utf8_as_the_library_does) {
  // Overlong forms, surrogates, values past U+10FFFF and cut sequences are replaced; the largest
  // scalar values of each length pass unchanged.
  for (std::string text : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "a\xF0", "\xDF\xBF",
                           "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"}) {
    // The library is told to replace bad bytes instead of throwing and to leave other UTF-8
    // unescaped. Taking its output as the reference also fixes how many replacement characters a
    // broken sequence yields.
    auto library = json::Value(text).dump(-1, ' ', false, json::Value::error_handler_t::replace);
    EXPECT_EQ(json::write_any_text(text), library);
  }
}

}  // namespace
