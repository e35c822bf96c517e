/*
 * Checks the text-in, text-out parts of a conversation with the engine against literal JSON,
 * without starting an engine. Output lines go through parse_line and are flattened by yielded into
 * one short string, so a row of a table holds a line and the exact text it must give. The input
 * line, the time-limit bookkeeping and the stored end of a tool are compared in the same direct
 * way. The tests share nothing but constant JSON texts and that helper, so they can run in any
 * order.
 */
#include "agent/conversation.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "remote/chats.hpp"

namespace quorvel::agent::conversation {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// What a line yields, written short: each event as one word and its fields, or the error's text.
std::string yielded(std::string_view line) {
  // An error replaces the whole output: parse_line gives either events or one error, so a failing
  // line has no events to show beside it. A line that yields no events comes out as the empty
  // string, which is what the rows for ignored lines expect.
  auto parsed = parse_line(line);
  if (!parsed) return "error: " + parsed.error().text();
  std::string out;
  for (const auto& event : *parsed) {
    if (!out.empty()) out += " | ";
    // The lambda is instantiated once for each alternative of Event, and if constexpr keeps only
    // the branch whose fields that type has. An alternative added to Event without a branch here
    // would still compile and print nothing, so its rows could not tell it from an ignored line;
    // add the branch together with the type.
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, ToolUse>) out += "use " + e.id + " " + e.name + " " + e.input.dump();
          // The space after the id or after "failed" is written even when the content is empty, so
          // a failed result c without readable content gives "result c failed " with a trailing
          // space. Expected strings must keep that space.
          if constexpr (std::is_same_v<E, ToolResult>)
            out += "result " + e.tool_use_id + (e.is_error ? " failed " : " ") + e.content;
          if constexpr (std::is_same_v<E, Answer>) out += "answer " + e.text;
          if constexpr (std::is_same_v<E, Compacted>)
            out += "compacted " + std::to_string(e.before) + " " + std::to_string(e.after);
          if constexpr (std::is_same_v<E, Synthetic>) out += "synthetic " + e.text;
        },
        event);
  }
  return out;
}

// One row of the table: a name printed when the row fails, the raw output line, and the exact text
// yielded must return for it.
struct LineCase {
  const char* what;
  std::string line;
  std::string yields;
};

TEST(ParseLine, reads_each_kind_of_line_as_its_events_or_error) {
  // The rows come in groups, and several differ from a neighbour in one value to pin a boundary.
  // The count 4294967295 is accepted and 4294967296 drops the whole event, since the figures are
  // 32-bit unsigned. Flags count only as JSON true: "true" as text leaves a result an answer, and
  // 1 leaves a synthetic line to be read for its blocks. An empty result is an error unless the
  // line names the compact command.
  const LineCase cases[] = {
      // Results.
      {"an answer, trimmed", R"({"type":"result","result":"  Done.\n"})", "answer Done."},
      {"an error with its text", R"({"type":"result","is_error":true,"result":" x ","errors":["a"]})",
       "error: The AI engine failed: x"},
      {"an error's strings joined", R"({"type":"result","is_error":true,"result":"","errors":["a",3,"b"]})",
       "error: The AI engine failed: a; b"},
      {"an error with nothing to say", R"({"type":"result","is_error":true})",
       "error: The AI engine failed: no reason given"},
      {"an error whose errors are no strings", R"({"type":"result","is_error":true,"errors":[1,null]})",
       "error: The AI engine failed: no reason given"},
      {"is_error must be true itself", R"({"type":"result","is_error":"true","result":"ok"})", "answer ok"},
      {"a result of only spaces", R"({"type":"result","result":"   "})",
       "error: The AI engine's answer was unreadable: it answered nothing"},
      {"a result that is no text", R"({"type":"result","result":7})",
       "error: The AI engine's answer was unreadable: it answered nothing"},
      {"a compaction's result", R"({"type":"result","result":"","local_command":"compact"})", ""},
      // Compaction figures.
      {"a compaction boundary",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":26666,"post_tokens":6760}})",
       "compacted 26666 6760"},
      {"the largest counts",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":4294967295,"post_tokens":0}})",
       "compacted 4294967295 0"},
      {"a count past 32 bits",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":4294967296,"post_tokens":1}})",
       ""},
      {"a negative count",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":-1,"post_tokens":1}})", ""},
      {"a count with a fraction",
       R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":2.5,"post_tokens":1}})", ""},
      {"a missing count", R"({"type":"system","subtype":"compact_boundary","compact_metadata":{"pre_tokens":1}})", ""},
      {"the start-up line", R"({"type":"system","subtype":"init","session_id":"s"})", ""},
      // Synthetic lines.
      {"a synthetic summary, trimmed",
       R"({"type":"user","isSynthetic":true,"message":{"role":"user","content":"\n So far: drafts. "}})",
       "synthetic So far: drafts."},
      {"a synthetic line whose content is blocks",
       R"({"type":"user","isSynthetic":true,"message":{"content":[{"type":"tool_result","tool_use_id":"t"}]}})", ""},
      {"isSynthetic must be true itself",
       R"({"type":"user","isSynthetic":1,"message":{"content":[{"type":"tool_result","tool_use_id":"t","content":"ok"}]}})",
       "result t ok"},
      // Blocks.
      {"our own tool's prefix taken off",
       R"({"type":"assistant","message":{"content":[{"type":"text","text":"hm"},{"type":"tool_use","id":"t1","name":"mcp__quorvel__list_ideas","input":{"limit":5}}]}})",
       R"(use t1 list_ideas {"limit":5})"},
      {"another tool keeps its name, no input is null",
       R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t2","name":"Read"}]}})",
       "use t2 Read null"},
      {"another server's prefix kept",
       R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t3","name":"mcp__other__x","input":[]}]}})",
       "use t3 mcp__other__x []"},
      {"a tool use without its id or name",
       R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"a"},{"type":"tool_use","id":"b","name":1}]}})",
       ""},
      {"results: text, parts joined, other content empty, failed",
       R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"a","content":"one"},)"
       R"({"type":"tool_result","tool_use_id":"b","content":[{"type":"text","text":"x"},{"type":"image"},{"text":"y"}]},)"
       R"({"type":"tool_result","tool_use_id":"c","content":{"text":"no"},"is_error":true},)"
       R"({"type":"tool_result","content":"no id"}]}})",
       "result a one | result b x\ny | result c failed "},
      {"content that is no array", R"({"type":"assistant","message":{"content":"just text"}})", ""},
      // Lines that are not read.
      {"a partial message", R"({"type":"stream_event","event":{"type":"content_block_delta"}})", ""},
      {"not JSON", "Loading…", ""},
      {"a type that is no text", R"({"type":5,"result":"x"})", ""},
      {"a JSON value that is no object", R"(["result"])", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that fails, each
  // by its name.
  for (const auto& c : cases) EXPECT_EQ(yielded(c.line), c.yields) << c.what;
}

TEST(ParseLine, says_a_refused_permission_as_what_the_member_can_do) {
  // The ending shared by all the rewritten refusals; each row puts its own beginning and the name
  // taken from the refusal in front of it.
  const std::string rest =
      ": it reads only your folders and the files you uploaded. To let it, add its folder under Settings → Your "
      "folders, or upload the file there.";
  // A refusal is recognised by its fixed opening and its fixed ending together, with blanks around
  // it ignored: the row with leading spaces and a final newline is still rewritten. The last row
  // has the opening but not the ending, so it comes back exactly as given, its outer spaces
  // included.
  const struct {
    std::string content;
    std::string becomes;
  } cases[] = {
      {"Claude requested permissions to read from /Users/x/a.pdf, but you haven't granted it yet.",
       "Quorvel can't read /Users/x/a.pdf" + rest},
      {"Claude requested permissions to use Bash, but you haven't granted it yet.", "Quorvel can't read Bash" + rest},
      {"  Claude requested permissions to edit /tmp/a.md, but you haven't granted it yet.\n",
       "Quorvel can't read /tmp/a.md" + rest},
      {"Claude requested permissions to write to /tmp/a.md, but you haven't granted it yet.",
       "Quorvel can't read to /tmp/a.md" + rest},
      {"Claude requested permissions to Bash, but you haven't granted it yet.", "Quorvel can't read Bash" + rest},
      // The two fixed parts overlap in nothing: too short to hold both.
      {"Claude requested permissions to , but you haven't granted it yet.", "Quorvel can't read " + rest},
      {"Claude requested permissions to, but you haven't granted it yet.",
       "Claude requested permissions to, but you haven't granted it yet."},
      {" Claude requested permissions to read a.pdf ", " Claude requested permissions to read a.pdf "},
  };
  // Each content is tried twice, once directly and once inside a tool result, which shows that
  // parse_line applies the rewriting itself and its callers need not.
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite_permission(c.content), c.becomes) << c.content;
    // The additional braces around the block make content an array holding one object. A bare
    // object there would yield no event, as parse_line reads blocks only from an array.
    json line = {{"type", "user"},
                 {"message", {{"content", {{{"type", "tool_result"}, {"tool_use_id", "t"}, {"content", c.content}}}}}}};
    EXPECT_EQ(yielded(line.dump()), "result t " + c.becomes) << c.content;
  }
}

// Whole strings are compared, so the order of the keys and the closing newline are part of what is
// checked. An empty prompt still produces a text block.
TEST(UserMessage, writes_the_text_block_first_then_each_image_in_order) {
  EXPECT_EQ(user_message("", {}), R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":""}]}})"
                                  "\n");
  // The quotes in the prompt must come out escaped, while the slashes in the image data pass
  // unchanged. The blocks follow the order of the vector, after the text.
  EXPECT_EQ(user_message("hi \"you\"", {{"image/png", "iVBO"}, {"image/jpeg", "/9j/"}}),
            R"({"type":"user","message":{"role":"user","content":[{"type":"text","text":"hi \"you\""},)"
            R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"iVBO"}},)"
            R"({"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"/9j/"}}]}})"
            "\n");
}

// One watch is carried through all the steps, so each expectation depends on the lines taken
// before it.
TEST(TakeLine, keeps_the_calls_in_flight_and_the_time_of_every_line) {
  RunWatch watch;
  // Both calls of a single line enter pending, so the set can grow by more than one at a time.
  take_line(watch,
            R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"a","name":"x"},)"
            R"({"type":"tool_use","id":"b","name":"y"}]}})",
            3s);
  EXPECT_EQ(watch.pending, (std::set<std::string>{"a", "b"}));
  // The result names only "a" and has no content, yet it still ends that call; "b" stays in
  // flight.
  take_line(watch, R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"a"}]}})", 4s);
  EXPECT_EQ(watch.pending, (std::set<std::string>{"b"}));
  // Lines that yield nothing or an error still count as output.
  take_line(watch, "not json", 5s);
  // An error result moves last from 5s to 6s but does not clear pending: only a tool result with a
  // matching id takes a call out.
  take_line(watch, R"({"type":"result","is_error":true})", 6s);
  EXPECT_EQ(watch.last, 6s);
  EXPECT_EQ(watch.pending, (std::set<std::string>{"b"}));
}

// A complete idea as a tool would answer it. Its card keeps the id, the body and the names of the
// tags, so the tag object with the name "Hiring" becomes the plain text "Hiring"; the group,
// position and times are left out.
constexpr const char* idea_json =
    R"({"id":"i1","groupId":"g","position":0,"body":"# Why we hire slowly","createdBy":"u",)"
    R"("tags":[{"id":"t1","name":"Hiring","createdAt":1}],"refIds":[],"issues":[],"createdAt":1,"updatedAt":2})";
// A complete publication, which has an id but no choices, so it must never be taken for a
// proposal.
constexpr const char* publication_json =
    R"({"id":"pg1","status":"draft","content":"We are hiring.","channels":["linkedin-1"],"scheduledAt":null,)"
    R"("firstComment":null,"media":[],"posts":[],"ideaId":null,"refIds":[],"tags":[],"createdBy":"u"})";

// Whether a card is made depends on three things at once: the tool's name, a call that did not
// fail, and an output that reads as the right kind. The same idea text gives a card for add_idea,
// but none when that call failed, nor for publish_now or list_ideas.
TEST(ToolEnded, keeps_the_status_output_proposal_and_card_of_a_tools_end) {
  const struct {
    const char* what;
    const char* tool;
    // The proposal id is looked for here first, and only as text: "p1" wins even when the call
    // failed, while the number 7 is passed over and the answered "p2" is used. An answer counts as
    // a proposal only with a text id and an array of choices.
    json input;
    ToolResult result;
    // The expected text as serialised. json(idea_json) wraps the characters as a JSON string
    // instead of parsing them, so dump gives the quoted and escaped form in which output holds
    // them.
    std::string body;
  } cases[] = {
      {"an idea made", "add_idea", json::object(), {"t", idea_json, false},
       std::string(R"({"status":"done","output":)") + json(idea_json).dump() +
           R"(,"proposalId":null,"attachments":[{"kind":"idea","id":"i1","body":"# Why we hire slowly",)"
           R"("tags":["Hiring"],"takenAt":42}]})"},
      {"an idea tool that failed", "add_idea", json::object(), {"t", idea_json, true},
       std::string(R"({"status":"failed","output":)") + json(idea_json).dump() +
           R"(,"proposalId":null,"attachments":[]})"},
      {"a publication read", "get_publication", json::object(), {"t", publication_json, false},
       std::string(R"({"status":"done","output":)") + json(publication_json).dump() +
           R"(,"proposalId":null,"attachments":[{"kind":"publication","id":"pg1","status":"draft",)"
           R"("content":"We are hiring.","channels":["linkedin-1"],"scheduledAt":null,"firstComment":null,)"
           R"("files":[],"tags":[],"takenAt":42}]})"},
      {"an idea tool answering no idea", "get_idea", json::object(), {"t", "No idea has that id.", false},
       R"({"status":"done","output":"No idea has that id.","proposalId":null,"attachments":[]})"},
      {"a publication tool answering an idea", "publish_now", json::object(), {"t", idea_json, false},
       std::string(R"({"status":"done","output":)") + json(idea_json).dump() +
           R"(,"proposalId":null,"attachments":[]})"},
      {"a tool outside the table", "list_ideas", json::object(), {"t", idea_json, false},
       std::string(R"({"status":"done","output":)") + json(idea_json).dump() +
           R"(,"proposalId":null,"attachments":[]})"},
      {"a proposal given wins over one answered", "revise_proposal", json{{"proposalId", "p1"}},
       {"t", R"({"id":"p2","choices":[]})", false},
       R"({"status":"done","output":"{\"id\":\"p2\",\"choices\":[]}","proposalId":"p1","attachments":[]})"},
      {"a proposal given to a failed call", "revise_proposal", json{{"proposalId", "p1"}}, {"t", "gone", true},
       R"({"status":"failed","output":"gone","proposalId":"p1","attachments":[]})"},
      {"a proposal answered", "write_proposal", json{{"proposalId", 7}}, {"t", R"({"id":"p2","choices":[]})", false},
       R"({"status":"done","output":"{\"id\":\"p2\",\"choices\":[]}","proposalId":"p2","attachments":[]})"},
      {"choices that are no array", "write_proposal", json(nullptr), {"t", R"({"id":"p2","choices":{}})", false},
       R"({"status":"done","output":"{\"id\":\"p2\",\"choices\":{}}","proposalId":null,"attachments":[]})"},
      {"an id that is no text", "write_proposal", json(nullptr), {"t", R"({"id":2,"choices":[]})", false},
       R"({"status":"done","output":"{\"id\":2,\"choices\":[]}","proposalId":null,"attachments":[]})"},
  };
  // The 42 passed as the time taken is what the rows expect as takenAt. Going through tool_body
  // checks the stored shape too, including the order of its keys.
  for (const auto& c : cases)
    EXPECT_EQ(remote::chats::tool_body(tool_ended(c.tool, c.input, c.result, 42)).dump(), c.body) << c.what;
}

}  // namespace
}  // namespace quorvel::agent::conversation
