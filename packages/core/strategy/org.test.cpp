/*
 * Checks the JSON form of the org's strategy document and its parts: what the writers give, what
 * the readers take or refuse, and what the schema says. Most reads go through read_both, which
 * answers with the record written back or with the reader's message, so one string comparison
 * covers success and refusal alike. The golden and round-trip tests share sample_strategy, while
 * the tables spell out small texts by hand.
 */
#include "core/strategy/org.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json/codec.hpp"
#include "core/strategy/reads.test.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace org = quorvel::core::strategy::org;
namespace reads = quorvel::core::strategy::reads;
using reads::read_both;

// Every part of the document filled, with the edge values a writer must keep: an empty `why`
// distinct from none, two primary audiences sharing one id, forms nothing checks.
org::Strategy sample_strategy() {
  // Parts not set below, the pillars, voice, style and examples among them, stay at their
  // defaults, so the sample golden shows them just as an empty document would.
  org::Strategy s;
  s.positioning.one_liner = "Payroll for teams of 5\u2013200 in Egypt and the Gulf.";
  s.positioning.category = "payroll software";
  s.positioning.alternatives = {{"spreadsheets", "free, until the first fine"}, {"an accountant", ""}};
  s.positioning.differentiators = {{"files social insurance itself", "no month-end trip to the office"}};
  // The braces fill the members by position: id, name, roles, goals, pains, objections, primary.
  // The four lists are each filled in one audience and empty in the other, so a value under the
  // wrong key would show in the golden.
  s.audiences = {{"founders", "Founder-CEO", {"CEO", "COO"}, {"payroll off their plate"}, {"fines"}, {}, true},
                 {"founders", "Finance lead", {}, {}, {}, {"switching mid-year"}, true}};
  s.messaging.value_proposition = "Payroll that files itself.";
  // The first proof has all four texts; the second has only its claim, and its {} members are
  // empty optionals, written as null rather than as an empty text.
  s.messaging.messages = {{"No fines", {{"1,200 companies", "billing", "asset:a1", "October"}, {"zero fines", {}, {}, {}}}}};
  s.goals = {{"demo requests from LinkedIn", "40 a quarter"}, {"", {}}};
  s.channels = {{"linkedin", "3 a week", "Documents do best."}, {"ch_41f2", {}, {}}};
  s.design_system = {"asset-1", "asset-1"};
  return s;
}

// Both goldens hold JSON indented by two spaces and ended by a newline. A changed key, default or
// description shows up as a difference there, even when the records still read back what they
// write.
TEST(OrgStrategy, pins_its_schema_and_records) {
  quorvel::testing::expect_golden("packages/core/golden/strategy.org.schemas.json",
                                  json::schema_for<org::Strategy>().dump(2) + "\n");
  json::Value records = json::Value::object();
  records["empty"] = json::write(org::Strategy{});
  records["sample"] = json::write(sample_strategy());
  quorvel::testing::expect_golden("packages/core/golden/strategy.org.records.json", records.dump(2) + "\n");
}

// Equality with the written text means that no value was lost, reordered or defaulted on the way.
// Were the read refused, read_both would return the message instead, and the failure would show
// the reason.
TEST(OrgStrategy, reads_back_what_it_writes) {
  auto text = json::write_text(sample_strategy());
  EXPECT_EQ(read_both<org::Strategy>(text), text);
  // The two writers agree, key for key.
  EXPECT_EQ(json::write(sample_strategy()).dump(), text);
}

TEST(OrgStrategy, writes_every_empty_record_with_all_its_keys) {
  // The struct owns the text the writer returns, as a view of that temporary would dangle once the
  // table is built; expected may be a view, since it points at a literal.
  struct Case {
    std::string written;
    std::string_view expected;
  };
  const Case cases[] = {
      {json::write_text(org::Positioning{}),
       R"({"oneLiner":null,"category":null,"alternatives":[],"differentiators":[]})"},
      {json::write_text(org::Alternative{}), R"({"name":"","why":null})"},
      {json::write_text(org::Differentiator{}), R"({"attribute":"","value":""})"},
      {json::write_text(org::Audience{}),
       R"({"id":"","name":"","roles":[],"goals":[],"pains":[],"objections":[],"primary":false})"},
      {json::write_text(org::Messaging{}), R"({"valueProposition":null,"messages":[]})"},
      {json::write_text(org::Message{}), R"({"text":"","proof":[]})"},
      {json::write_text(org::Proof{}), R"({"claim":"","evidence":null,"source":null,"asOf":null})"},
      {json::write_text(org::Goal{}), R"({"what":"","measure":null})"},
      {json::write_text(org::ChannelNote{}), R"({"channel":"","cadence":null,"notes":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

// A refusal carries no path to the fault, only the innermost message. For example,
// {"positioning":[[5]]} takes the array form of Positioning, whose first value is oneLiner, and
// [5] is not a string, hence "invalid type: sequence, expected a string".
TEST(OrgStrategy, reads_its_parts_by_the_document_rules) {
  // In an object any key may be missing, but in an array only values at the end can be, so
  // ["founders","Founders",["CEO"]] sets id, name and roles and leaves the other four at their
  // defaults. Too many values are refused: ["a",null,"b"] has three for the two fields of
  // Alternative.
  const reads::MixedCase cases[] = {
      // Left out, null for an optional text, and keys in any order.
      {read_both<org::Positioning>, "{}", R"({"oneLiner":null,"category":null,"alternatives":[],"differentiators":[])"
                                        "}"},
      {read_both<org::Positioning>, R"({"differentiators":[],"oneLiner":null,"category":"hr"})",
       R"({"oneLiner":null,"category":"hr","alternatives":[],"differentiators":[]})"},
      {read_both<org::Audience>, "{}",
       R"({"id":"","name":"","roles":[],"goals":[],"pains":[],"objections":[],"primary":false})"},
      {read_both<org::Audience>, R"({"primary":true,"roles":["CEO","CEO"],"id":"f"})",
       R"({"id":"f","name":"","roles":["CEO","CEO"],"goals":[],"pains":[],"objections":[],"primary":true})"},
      {read_both<org::Alternative>, R"({"name":"spreadsheets"})", R"({"name":"spreadsheets","why":null})"},
      {read_both<org::Alternative>, R"({"why":"","name":"x"})", R"({"name":"x","why":""})"},
      {read_both<org::Messaging>, R"({"valueProposition":null})", R"({"valueProposition":null,"messages":[]})"},
      {read_both<org::Messaging>, R"({"messages":[{"text":"No fines"}]})",
       R"({"valueProposition":null,"messages":[{"text":"No fines","proof":[]}]})"},
      {read_both<org::Proof>, R"({"claim":"x","evidence":""})", R"({"claim":"x","evidence":"","source":null,"asOf":null})"},
      {read_both<org::Goal>, R"({"measure":"40 a quarter"})", R"({"what":"","measure":"40 a quarter"})"},
      // The array form: the fields' values in order, missing ones at the end at their defaults.
      {read_both<org::Audience>, R"(["founders","Founders",["CEO"]])",
       R"({"id":"founders","name":"Founders","roles":["CEO"],"goals":[],"pains":[],"objections":[],"primary":false})"},
      {read_both<org::Alternative>, "[]", R"({"name":"","why":null})"},
      {read_both<org::Alternative>, R"(["a",null,"b"])", "invalid length 3, expected fewer elements in array"},
      // Null only where a text is optional; other wrong types.
      {read_both<org::Positioning>, R"({"alternatives":null})", "invalid type: null, expected a sequence"},
      {read_both<org::Audience>, R"({"primary":null})", "invalid type: null, expected a boolean"},
      {read_both<org::Audience>, R"({"primary":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {read_both<org::Goal>, R"({"what":null})", "invalid type: null, expected a string"},
      {read_both<org::Message>, R"({"text":5})", "invalid type: integer `5`, expected a string"},
      {read_both<org::Message>, R"({"proof":{}})", "invalid type: map, expected a sequence"},
      {read_both<org::Positioning>, R"("payroll")", R"(invalid type: string "payroll", expected struct Positioning)"},
      {read_both<org::Alternative>, "5", "invalid type: integer `5`, expected struct Alternative"},
      {read_both<org::Differentiator>, "null", "invalid type: null, expected struct Differentiator"},
      {read_both<org::Audience>, "true", "invalid type: boolean `true`, expected struct Audience"},
      {read_both<org::Strategy>, R"({"messaging":null})", "invalid type: null, expected struct Messaging"},
      {read_both<org::Strategy>, R"({"positioning":[[5]]})", "invalid type: sequence, expected a string"},
      {read_both<org::Strategy>, R"({"goals":[{"what":"x"},"y"]})", R"(invalid type: string "y", expected struct Goal)"},
      {read_both<org::Strategy>, R"({"channels":[3]})", "invalid type: integer `3`, expected struct ChannelNote"},
      {read_both<org::Strategy>, R"({"messaging":{"messages":[{"proof":[1]}]}})",
       "invalid type: integer `1`, expected struct Proof"},
      // Keys of other records, and keys given twice in the server's text.
      {read_both<org::Alternative>, R"({"name":"x","source":"y"})", "unknown field `source`, expected `name` or `why`"},
      {read_both<org::Differentiator>, R"({"source":"y"})", "unknown field `source`, expected `attribute` or `value`"},
      {read_both<org::Positioning>, R"({"source":"y"})",
       "unknown field `source`, expected one of `oneLiner`, `category`, `alternatives`, `differentiators`"},
      {read_both<org::Audience>, R"({"source":"y"})",
       "unknown field `source`, expected one of `id`, `name`, `roles`, `goals`, `pains`, `objections`, `primary`"},
      {read_both<org::Goal>, R"({"target":"y"})", "unknown field `target`, expected `what` or `measure`"},
      {read_both<org::Proof>, R"({"date":"y"})", "unknown field `date`, expected one of `claim`, `evidence`, `source`, `asOf`"},
      {read_both<org::Messaging>, R"({"ValueProposition":"y"})",
       "unknown field `ValueProposition`, expected `valueProposition` or `messages`"},
      {read_both<org::Strategy>, R"({"role":"CEO"})",
       "unknown field `role`, expected one of `positioning`, `audiences`, `messaging`, `pillars`, `voice`, `style`, "
       "`examples`, `goals`, `channels`, `designSystem`"},
      {read_both<org::Strategy>, R"({"positioning":{"alternatives":[{"name":"a","source":"x"}]}})",
       "unknown field `source`, expected `name` or `why`"},
      {read_both<org::Alternative>, R"({"why":"a","why":"a"})", "duplicate field `why`"},
      {read_both<org::ChannelNote>, R"({"channel":"linkedin","cadence":null,"channel":"x"})", "duplicate field `channel`"},
  };
  reads::expect_reads(cases);
}

TEST(OrgStrategy, reads_an_empty_object_or_array_as_the_empty_document) {
  auto empty = json::write_text(org::Strategy{});
  EXPECT_EQ(read_both<org::Strategy>("{}"), empty);
  EXPECT_EQ(read_both<org::Strategy>("[]"), empty);
  // A list may be left out but not given as null, which the reader takes as a value of the wrong
  // type.
  EXPECT_EQ(read_both<org::Strategy>(R"({"goals":null})"), "invalid type: null, expected a sequence");
  EXPECT_EQ(read_both<org::Strategy>(R"({"designSystem":null})"), "invalid type: null, expected a sequence");
  // The document has ten parts, and the first ten values here each fit theirs, {} for a record and
  // [] for a list, so the refusal can come only from the eleventh.
  EXPECT_EQ(read_both<org::Strategy>("[{},[],{},[],{},{},[],[],[],[],[]]"),
            "invalid length 11, expected fewer elements in array");
}

TEST(OrgStrategy, keeps_lists_past_their_stated_limits) {
  // Nine alternatives, seven differentiators, six messages with six proofs, eleven channels and
  // twenty design-system ids: the limits are the descriptions' only.
  auto repeat = [](std::string_view item, int n) {
    // An item x repeated 3 times gives [x,x,x], and a count of 0 gives []. The item goes in as it
    // is, so it must be JSON already, which is why the asset id below carries its own quotes.
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::string(item);
    return out + "]";
  };
  // Each item is spelled with all its keys, nulls included, in the writer's order. The reader
  // would accept shorter ones, but they would be written back in full and no longer match the
  // input.
  auto message = R"({"text":"m","proof":)" + repeat(R"({"claim":"c","evidence":null,"source":null,"asOf":null})", 6) +
                 "}";
  auto positioning = R"({"oneLiner":null,"category":null,"alternatives":)" +
                     repeat(R"({"name":"a","why":null})", 9) + R"(,"differentiators":)" +
                     repeat(R"({"attribute":"x","value":"y"})", 7) + "}";
  // Starting from the written empty document puts all ten keys in place; the lines below only
  // replace values, so the key order that the last comparison depends on is kept.
  auto text = json::write(org::Strategy{});
  text["positioning"] = json::Value::parse(positioning);
  text["messaging"]["messages"] = json::Value::parse(repeat(message, 6));
  text["channels"] = json::Value::parse(repeat(R"({"channel":"linkedin","cadence":null,"notes":null})", 11));
  text["designSystem"] = json::Value::parse(repeat(R"("asset-1")", 20));
  EXPECT_EQ(read_both<org::Strategy>(text.dump()), text.dump());
}

TEST(OrgStrategy, schema_requires_nothing_and_closes_every_record) {
  auto schema = json::schema_for<org::Strategy>();
  // The one exception is Example, which the document reaches through its examples part and which
  // must list verdict and why as required.
  reads::expect_defaults_everywhere(schema, {{"Example", {"verdict", "why"}}});
  // The default of a nested record is its whole empty form, the same as the writer gives, not a
  // bare {}.
  EXPECT_EQ(schema["properties"]["messaging"]["default"], json::Value::parse(R"({"valueProposition":null,"messages":[]})"));
  EXPECT_EQ(schema["properties"]["positioning"]["$ref"], "#/$defs/Positioning");
  EXPECT_EQ(schema["$defs"]["Positioning"]["properties"]["oneLiner"]["type"], json::Value::parse(R"(["string","null"])"));
}

}  // namespace
