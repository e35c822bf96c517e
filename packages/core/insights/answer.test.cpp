/*
 * Tests the insights answer and its period as whole texts. One sample answer serves as the base:
 * it must read and write back unchanged in meaning, and each of a list of single faults put into
 * it must make the read fail. Further tests cover records given as arrays and the exact set of
 * texts that read as a Span.
 */
#include "core/insights/answer.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using quorvel::core::insights::answer::Insights;
using quorvel::core::insights::answer::Span;

// A whole answer with every kind of record inside it, each optional value once given and once not.
constexpr const char* answer = R"({
  "after": -86400000, "before": 1792000000000, "publications": 3, "posts": 4,
  "weeks": [{"start": "2026-10-19", "posts": 4, "impressions": 5200, "interactions": 230, "rate": 0.036},
            {"start": "2026-10-26", "posts": 0, "impressions": 0, "interactions": 0}],
  "bestTimes": [{"channel": "linkedin-a1", "counted": 14, "best": {"weekday": "tuesday", "hour": 9, "rate": 0.041, "posts": 3}},
                {"channel": "bluesky-b2", "counted": 2, "best": null}],
  "whatWorks": {"formats": [{"key": "document", "posts": 4, "rate": 0.052}], "tags": [], "lengths": [],
                "sources": [{"key": "own", "posts": 4, "rate": 0.03}]},
  "top": {"byInteractions": [{"id": "g7", "title": "Hiring", "at": 1791000000000, "interactions": 78, "impressions": 1200, "rate": 0.038},
                             {"id": "g8", "title": "Toots", "at": 1791000000001, "interactions": 5}],
          "byRate": [{"id": "g7", "title": "Hiring", "at": 1791000000000, "interactions": 78, "impressions": 1200, "rate": 0.038}]}
})";

// Reads the sample, in which some optional values are missing and one is null, and looks for each
// of them as null in the output.
TEST(InsightsAnswer, pins_its_schema_and_writes_every_key_with_absent_values_as_null) {
  json::Value schemas = json::Value::object();
  schemas["Span"] = json::schema_for<Span>();
  schemas["Insights"] = json::schema_for<Insights>();
  quorvel::testing::expect_golden("packages/core/golden/insights.answer.schemas.json", schemas.dump(2) + "\n");

  auto read = json::read<Insights>(answer);
  ASSERT_TRUE(read) << read.error().message;
  const std::string written = json::write_text(*read);
  // These three look for the second week, which has no rate, the second channel, whose best is
  // null, and the post g8, which has neither impressions nor rate. The closing brace in each
  // pattern proves that nothing follows the null.
  EXPECT_NE(written.find(R"("interactions":0,"rate":null})"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("counted":2,"best":null})"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("interactions":5,"impressions":null,"rate":null})"), std::string::npos) << written;
  // Fixes the order of the leading keys and the compact form, and shows that a period may start
  // before 1970.
  EXPECT_TRUE(written.starts_with(R"({"after":-86400000,"before":1792000000000,"publications":3,"posts":4,"weeks":)"));
  // What is written reads back to the same text.
  auto again = json::read<Insights>(written);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(json::write_text(*again), written);
}

// Each case puts one fault into an answer that otherwise reads. Extra keys are tried at several
// depths, because closing the outer record does not close the ones inside it.
TEST(InsightsAnswer, refuses_the_whole_answer_for_one_fault_anywhere_inside_it) {
  struct Case {
    const char* where;  // a JSON pointer
    json::Value value;  // set there; a discarded value removes the member
  };
  // Marks removal. Null cannot serve for that, as null is itself one of the values under test.
  const json::Value gone = json::Value(json::Value::value_t::discarded);
  const Case cases[] = {
      {"/extra", 1},
      {"/weeks/0/extra", 1},
      {"/bestTimes/0/extra", 1},
      {"/bestTimes/0/best/extra", 1},
      {"/whatWorks/extra", json::Value::array()},
      {"/whatWorks/formats/0/extra", 1},
      {"/top/extra", json::Value::array()},
      {"/top/byRate/0/extra", 1},
      {"/posts", nullptr},                     // a required count given as null
      {"/posts", -1},                          // a negative count
      {"/publications", 1.5},                  // a fraction where an integer is due
      {"/bestTimes/0/best/rate", nullptr},     // a slot without its rate
      {"/bestTimes/0/best/hour", 256},         // beyond a byte
      {"/bestTimes/0/best/weekday", "Monday"}, // outside the seven words
      {"/weeks/0/start", gone},
      {"/top", gone},
  };
  for (const auto& c : cases) {
    // Parsed afresh for each case, so that faults do not pile up and a refusal can be put down to
    // the one just made.
    json::Value changed = json::Value::parse(answer);
    const json::Value::json_pointer at(c.where);
    // A member is erased through its parent: for "/weeks/0/start" the parent pointer is "/weeks/0"
    // and the last token is "start". In the other branch, assigning through the pointer also
    // creates a key that was not there, such as "extra".
    if (c.value.is_discarded())
      changed[at.parent_pointer()].erase(at.back());
    else
      changed[at] = c.value;
    EXPECT_FALSE(json::read<Insights>(changed.dump())) << c.where;
  }
  // A key given twice, and anything but white space after the value.
  EXPECT_FALSE(json::read<Insights>(std::string(answer).insert(1, R"("posts": 4, )")));
  // Checks that the reader goes on to the end of the text and does not stop at the closing brace.
  EXPECT_FALSE(json::read<Insights>(std::string(answer) + " x"));
  // The counterpart to the line above: white space on either side is no fault.
  EXPECT_TRUE(json::read<Insights>(std::string(" \n") + answer + "\n "));
}

// The outer array follows the order of the fields: after 0, before 1, no publications, no posts,
// one week, one channel, the four lists of what works and the two lists of the top.
TEST(InsightsAnswer, reads_records_given_as_arrays_of_their_values) {
  auto week = json::read<Insights>(
      R"([0, 1, 0, 0, [["2026-10-19", 1, 10, 2, null]], [["linkedin-a1", 0, null]], [[], [], [], []], [[], []]])");
  ASSERT_TRUE(week) << week.error().message;
  // The third value of the week is its impressions, and the null in fifth place is its rate. The
  // second text drops that null, which leaves four values and is refused, though an object could
  // leave the key out.
  EXPECT_EQ(week->weeks.at(0).impressions, 10u);
  EXPECT_FALSE(week->weeks.at(0).rate);
  // In the array form every element is required, optional ones included.
  EXPECT_FALSE(json::read<Insights>(
      R"([0, 1, 0, 0, [["2026-10-19", 1, 10, 2]], [], [[], [], [], []], [[], []]])"));
}

// Keys may come in either order, but each has to be there once, and the array has to hold exactly
// two integers.
TEST(InsightsSpan, reads_an_object_of_its_two_keys_or_their_pair_and_nothing_else) {
  struct Case {
    const char* text;
    // Unset means that the read must fail.
    std::optional<Span> span;
  };
  // The extremes of a signed 64-bit integer are accepted, and 9223372036854775808, one above the
  // largest, is refused and not wrapped round. 1.5 and "1" show that nothing is rounded or
  // converted.
  const Case cases[] = {
      {R"({"after": 1, "before": 2})", Span{1, 2}},
      {R"({"before": 2, "after": 1})", Span{1, 2}},
      {"[1, 2]", Span{1, 2}},
      // Neither ordered nor bounded here.
      {"[5, -3]", Span{5, -3}},
      {"[-9223372036854775808, 9223372036854775807]", Span{INT64_MIN, INT64_MAX}},
      {R"({"after": 1, "before": 2, "until": 3})", std::nullopt},
      {R"({"before": 2})", std::nullopt},
      {R"({"after": 1, "after": 1, "before": 2})", std::nullopt},
      {R"({"after": 1.5, "before": 2})", std::nullopt},
      {R"({"after": "1", "before": 2})", std::nullopt},
      {"[1]", std::nullopt},
      {"[1, 2, 3]", std::nullopt},
      {"[1, 9223372036854775808]", std::nullopt},
      {"12", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    auto span = json::read<Span>(c.text);
    // Drops the error and keeps the value, so one comparison covers both outcomes: two unset
    // optionals are equal, and two set ones are compared with Span's own ==.
    EXPECT_EQ(span ? std::optional<Span>(*span) : std::nullopt, c.span) << c.text;
  }
  // The message names the unknown key and lists the known ones in the order of describe(), so
  // reordering the fields changes it.
  EXPECT_EQ(json::read<Span>(R"({"after": 1, "before": 2, "until": 3})").error().message,
            "unknown field `until`, expected `after` or `before`");
}

}  // namespace
