/*
 * Checks how transcript::read turns stored JSON into the form that is shown, and that both JSON
 * shapes stay as they are. The helpers stored_with and attempt build a stored form by hand, so
 * that a test can break one rule at a time. The helpers user_results and assistant build the
 * messages inside an attempt, from which read works out the model, the steps and the end. A form
 * that breaks a rule gives an empty result, while an odd message inside an attempt is passed over
 * and the rest is still read.
 */
#include "core/transcripts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace transcript = quorvel::core::transcript;
using json::Value;

// Both schemas go into one object under their type names, so a change to either shape shows as a
// difference from the one golden file.
TEST(TranscriptRecords, pin_their_schemas) {
  Value all = Value::object();
  all["Transcript"] = json::schema_for<transcript::Transcript>();
  all["Stored"] = json::schema_for<transcript::Stored>();
  quorvel::testing::expect_golden("packages/core/golden/transcripts.schemas.json", all.dump(2) + "\n");
}

// Gives all seven members valid values, so whether the result can be read depends on the attempts
// alone. An empty vector gives an empty list, which is valid too.
Value stored_with(std::vector<Value> attempts) {
  return Value{{"system", "You write comments."},
               {"prompt", "Lead: Ana"},
               {"images", {"https://img.example/1.jpg"}},
               {"schema", {{"type", "object"}}},
               {"tools", {"Read", "Grep", "Glob"}},
               {"folders", {"/home/u/notes"}},
               {"attempts", attempts}};
}

// The reason is a Value and not a string so that a test can pass null. An attempt that lacks a
// member or has one too many must be built by hand.
Value attempt(std::string_view outcome, Value reason, Value messages) {
  return Value{{"outcome", outcome}, {"reason", std::move(reason)}, {"messages", std::move(messages)}};
}

TEST(TranscriptReading, writes_back_what_the_writer_stored) {
  transcript::Stored stored{"s", "p", {"i"}, Value{{"type", "object"}}, {}, {}, {}};
  stored.attempts.push_back({transcript::Outcome::refused, "choice 2 breaks no-dash: —", {Value("not json")}});
  // The comparison is on text, so it also fixes the order of the members and that the dash is
  // written as itself, not as an escape.
  EXPECT_EQ(json::write_text(stored),
            R"({"system":"s","prompt":"p","images":["i"],"schema":{"type":"object"},"tools":[],"folders":[],)"
            R"("attempts":[{"outcome":"refused","reason":"choice 2 breaks no-dash: —","messages":["not json"]}]})");
  auto shown = transcript::read(json::write(stored));
  ASSERT_TRUE(shown);
  // The shown attempt gains model, steps and end. Its one message is a plain string, which yields
  // none of them, yet the message itself is kept.
  EXPECT_EQ(json::write_text(*shown),
            R"({"system":"s","prompt":"p","images":["i"],"schema":{"type":"object"},"tools":[],"folders":[],)"
            R"("attempts":[{"outcome":"refused","reason":"choice 2 breaks no-dash: —","model":null,"steps":[],)"
            R"("end":null,"messages":["not json"]}]})");
}

TEST(TranscriptReading, refuses_a_stored_form_that_breaks_a_rule) {
  const Value good = stored_with({attempt("accepted", nullptr, Value::array())});
  // The unchanged form must be readable first; otherwise every refusal below could have some other
  // cause than the one its case names.
  ASSERT_TRUE(transcript::read(good));
  struct Case {
    std::string name;
    Value stored;
  };
  std::vector<Case> cases;
  for (const char* key : {"system", "prompt", "images", "schema", "tools", "folders", "attempts"}) {
    // Each round starts from a fresh copy, so exactly one member is gone.
    Value without = good;
    without.erase(key);
    cases.push_back({std::string("without ") + key, without});
  }
  Value extra = good;
  extra["model"] = "x";
  cases.push_back({"an eighth member", extra});
  cases.push_back({"a fourth attempt member",
                   stored_with({Value{{"outcome", "accepted"}, {"reason", nullptr}, {"messages", Value::array()},
                                      {"cost", 1}}})});
  // The reason is left out here as well, but that is allowed, so the refusal comes from the
  // messages.
  cases.push_back({"an attempt without messages", stored_with({Value{{"outcome", "accepted"}}})});
  cases.push_back({"an attempt without outcome", stored_with({Value{{"messages", Value::array()}}})});
  // The outcome words are matched with their case: "accepted" is read, "Accepted" is not.
  cases.push_back({"Accepted", stored_with({attempt("Accepted", nullptr, Value::array())})});
  cases.push_back({"cancelled", stored_with({attempt("cancelled", nullptr, Value::array())})});
  Value number_image = good;
  // The braces make a list holding the number 1, so the list is of the right kind and only its
  // element is wrong.
  number_image["images"] = {1};
  cases.push_back({"an image that is not a string", number_image});
  Value null_tool = good;
  null_tool["tools"] = {nullptr};
  cases.push_back({"a null tool", null_tool});
  cases.push_back({"null", Value(nullptr)});
  cases.push_back({"an array", Value::array()});
  // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the name tells
  // which it was.
  for (const auto& c : cases) EXPECT_FALSE(transcript::read(c.stored)) << c.name;
}

TEST(TranscriptReading, takes_an_empty_list_of_attempts_and_a_missing_or_null_reason_alike) {
  auto empty = transcript::read(stored_with({}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->attempts.empty());
  EXPECT_EQ(empty->folders, std::vector<std::string>{"/home/u/notes"});
  // The three attempts have no reason, a null reason and a text. The first two must both read as
  // nullopt, and the order must be kept for the indexes below.
  auto reasons = transcript::read(stored_with({Value{{"outcome", "failed"}, {"messages", Value::array()}},
                                               attempt("accepted", nullptr, Value::array()),
                                               attempt("refused", "too long", Value::array())}));
  ASSERT_TRUE(reasons);
  ASSERT_EQ(reasons->attempts.size(), 3u);
  EXPECT_EQ(reasons->attempts[0].reason, std::nullopt);
  EXPECT_EQ(reasons->attempts[0].outcome, transcript::Outcome::failed);
  EXPECT_EQ(reasons->attempts[1].reason, std::nullopt);
  EXPECT_EQ(reasons->attempts[2].reason, "too long");
}

// Tool results arrive in messages of type "user". In a call the outermost braces are the list of
// blocks, the next pair is one block, and the innermost is one member.
Value user_results(Value blocks) { return Value{{"type", "user"}, {"message", {{"content", std::move(blocks)}}}}; }
Value assistant(Value blocks) { return Value{{"type", "assistant"}, {"message", {{"content", std::move(blocks)}}}}; }

// One run as Claude Code streams it, with every unusual shape the reading must pass over or pair.
const Value run_messages = Value::array({
    "a line that was not JSON",
    // A result before its call still pairs; a later one for the same id wins.
    user_results({{{"type", "tool_result"}, {"tool_use_id", "t1"}, {"content", "early"}}}),
    Value{{"type", "system"}, {"subtype", "hook"}, {"model", "not-this"}},
    Value{{"type", "system"}, {"subtype", "init"}, {"model", "claude-sonnet"}},
    Value{{"type", "system"}, {"subtype", "init"}, {"model", "a-later-one"}},
    assistant({{{"type", "thinking"}, {"thinking", " \n\t "}},
               {{"type", "thinking"}, {"thinking", "  hiring news  "}},
               {{"type", "text"}, {"text", ""}},
               {{"type", "tool_use"}, {"id", "t1"}, {"name", "Read"}, {"input", {{"file_path", "/n/a.md"}}}},
               {{"type", "tool_use"}, {"id", "t2"}, {"name", "Grep"}},
               {{"type", "tool_use"}, {"id", "t3"}, {"name", "Glob"}, {"input", {{"pattern", "*"}}}},
               {{"type", "tool_use"}, {"id", "t4"}, {"name", "Read"}, {"input", nullptr}},
               {{"type", "image"}, {"text", "not a step"}},
               {{"type", "text"}, {"text", 5}},
               "a string block",
               {{"type", "tool_use"}, {"id", "so"}, {"name", "StructuredOutput"}, {"input", {{"summary", "x"}}}}}),
    user_results({{{"type", "tool_result"}, {"tool_use_id", "t1"}, {"content", "late"}, {"is_error", true}},
                  {{"type", "tool_result"},
                   {"tool_use_id", "t2"},
                   {"content",
                    {{{"type", "text"}, {"text", "one"}},
                     {{"type", "image"}, {"source", "…"}},
                     {{"type", "text"}, {"text", "two"}}}},
                   {"is_error", "true"}},
                  {{"type", "tool_result"}, {"tool_use_id", "t4"}, {"content", 7}},
                  {{"type", "tool_result"}, {"tool_use_id", 3}, {"content", "no string id"}}}),
    Value{{"type", "result"}, {"is_error", true}, {"result", "an earlier end"}},
    Value{{"type", "result"},
          {"is_error", false},
          {"result", "done"},
          {"structured_output", {{"summary", "x"}}},
          {"total_cost_usd", 2},
          {"duration_ms", 1.5},
          {"num_turns", 3}},
    Value{{"type", "result_like"}, {"is_error", true}},
});

TEST(TranscriptReading, reads_an_attempts_model_steps_and_end) {
  auto shown = transcript::read(stored_with({attempt("accepted", nullptr, run_messages)}));
  ASSERT_TRUE(shown);
  const auto& a = shown->attempts.at(0);
  // The "hook" message comes first and has a model, but only the subtype "init" counts. Of the two
  // init messages the first wins.
  EXPECT_EQ(a.model, "claude-sonnet");
  // Reading drops nothing from the raw messages: those that gave no step, such as the line that
  // was not JSON, are still there in their order.
  EXPECT_EQ(a.messages, run_messages.get<std::vector<Value>>());
  Value steps = Value::array();
  for (const auto& step : a.steps) steps.push_back(json::write(step));
  // Steps follow the order of the assistant's blocks, not of the results. Blank thinking is
  // dropped, but other thinking keeps its spaces and an empty text stays. For t2 the two text
  // parts are joined by a newline, and the string "true" does not count as failed. A null output
  // means no result came (t3), while "" means one came without readable text (t4). The
  // StructuredOutput call is no step; its content shows as the end's answer.
  EXPECT_EQ(steps, Value::parse(R"([
    {"kind":"thinking","text":"  hiring news  "},
    {"kind":"text","text":""},
    {"kind":"tool","name":"Read","input":{"file_path":"/n/a.md"},"output":"late","failed":true},
    {"kind":"tool","name":"Grep","input":null,"output":"one\ntwo","failed":false},
    {"kind":"tool","name":"Glob","input":{"pattern":"*"},"output":null,"failed":false},
    {"kind":"tool","name":"Read","input":null,"output":"","failed":false}
  ])"));
  ASSERT_TRUE(a.end);
  // The last "result" message wins over the earlier error, and "result_like" after it is ignored.
  // The duration 1.5 is no whole number, so it becomes null without spoiling the other members.
  EXPECT_EQ(json::write(*a.end),
            Value::parse(R"({"answer":{"summary":"x"},"error":null,"costUsd":2.0,"durationMs":null,"turns":3})"));
  // The comparison above treats 2 and 2.0 as equal, so the kind of number needs a check of its
  // own.
  EXPECT_TRUE(json::write(*a.end)["costUsd"].is_number_float());
}

TEST(TranscriptReading, ends_each_attempt_by_its_own_last_result) {
  struct Case {
    std::string name;
    Value messages;
    Value end;  // null for none
  };
  // A value of the wrong kind becomes null by itself: the flag "true" as text makes no error, but
  // the duration 1200 beside it is kept. The largest unsigned 64-bit number does not fit a signed
  // one and must become null rather than wrap to -1, while -2 turns fit and stay.
  const std::vector<Case> cases{
      {"no result message", Value::array({assistant({{{"type", "text"}, {"text", "hi"}}})}), nullptr},
      {"an error", Value::array({Value{{"type", "result"}, {"is_error", true}, {"result", "Credit balance is too low"}}}),
       Value::parse(R"({"answer":null,"error":"Credit balance is too low","costUsd":null,"durationMs":null,"turns":null})")},
      {"an error flag that is not a boolean",
       Value::array({Value{{"type", "result"}, {"is_error", "true"}, {"result", "x"}, {"duration_ms", 1200}}}),
       Value::parse(R"({"answer":null,"error":null,"costUsd":null,"durationMs":1200,"turns":null})")},
      {"counts out of range and a cost that is text",
       Value::array({Value{{"type", "result"},
                           {"structured_output", nullptr},
                           {"total_cost_usd", "0.1"},
                           {"duration_ms", 18446744073709551615ull},
                           {"num_turns", -2}}}),
       Value::parse(R"({"answer":null,"error":null,"costUsd":null,"durationMs":null,"turns":-2})")},
  };
  for (const auto& c : cases) {
    // Every case has the same outcome and reason, so the differing ends can come only from the
    // messages.
    auto shown = transcript::read(stored_with({attempt("failed", "it stopped", c.messages)}));
    ASSERT_TRUE(shown) << c.name;
    const auto& end = shown->attempts.at(0).end;
    // A missing end is turned into null, so one comparison serves the cases with and without an
    // end.
    EXPECT_EQ(end ? json::write(*end) : Value(nullptr), c.end) << c.name;
  }
  // An attempt without a result still shows its steps and no model without a setup message.
  auto cut = transcript::read(stored_with({attempt("failed", "too long", cases[0].messages)}));
  ASSERT_TRUE(cut);
  // This relies on the first case being the one without a result; its single text block is the one
  // step.
  EXPECT_EQ(cut->attempts[0].steps.size(), 1u);
  EXPECT_EQ(cut->attempts[0].model, std::nullopt);
}

// The first init message settles the model even when its value is unusable: 4 is no string, so the
// model is empty and the later valid name is not tried.
TEST(TranscriptReading, takes_the_model_only_from_the_first_setup_message) {
  auto shown = transcript::read(stored_with({attempt(
      "accepted", nullptr,
      Value::array({Value{{"type", "system"}, {"subtype", "init"}, {"model", 4}},
                    Value{{"type", "system"}, {"subtype", "init"}, {"model", "claude-opus"}}}))}));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->attempts[0].model, std::nullopt);
}

}  // namespace
