/*
 * Pins, as exact text, the JSON that the chat records read and write. Most tests run a table of
 * inputs through round_trip, so one comparison covers what is accepted, what is written and in
 * which key order, and a refusal is checked by the reader's own words. Chats, messages and the
 * server's answers skip keys they do not name, whereas compactions, attachments and what the page
 * and the agent send refuse them. The last test compares the schemas with a golden file and checks
 * which types become shared definitions.
 */
#include "core/chats.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::chats;
using quorvel::core::messages::AttachmentRef;
using quorvel::core::messages::Snapshot;

// A message as the server sends it, with only the keys it must send.
constexpr std::string_view bare_message =
    R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[],"createdAt":1792000000000})";

// What bare_message turns into once read and written: a list left out comes back as [], any other
// absent key as null. Texts are compared whole, so this also fixes the key order, and a new
// message key has to be added here at its place.
constexpr std::string_view bare_message_written =
    R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","toolInput":null,"toolStatus":null,"toolOutput":null,)"
    R"("proposalId":null,"images":[],"files":[],"page":null,"attachments":[],"compacted":null,"createdAt":1792000000000})";

// Reads text as T and answers what it writes back, or the reader's reason prefixed by "refused: ".
template <class T>
std::string round_trip(std::string_view text) {
  // A refusal returns before anything is written, so a row that expects a refusal can never match
  // a half-read record.
  auto read = json::read<T>(text);
  if (!read) return "refused: " + read.error().message;
  return json::write_text(*read);
}

// Adds members to bare_message just before its closing brace, so pass them without braces or an
// outer comma: "files":null gives …,"createdAt":1792000000000,"files":null}. Naming a key
// bare_message already has, such as role, yields a duplicate key, which is how the repeated-key
// row is made.
std::string message_with(std::string_view members) {
  std::string text(bare_message);
  text.insert(text.size() - 1, std::string(",") + std::string(members));
  return text;
}

// The text and the expectation own their strings because some rows are put together at run time;
// the label is only ever a literal, printed when the row fails.
struct Case {
  std::string_view what;
  std::string text;
  std::string expected;  // the text written back, or "refused: " and the reason
};

// The bounds are those of a signed 64-bit integer: 9223372036854775807 is read and written digit
// for digit, while one more is refused rather than rounded or wrapped. A fraction is refused too,
// not cut to 1. Skipping unknown keys does not extend to repeated ones: a second id is an error,
// not a last-one-wins.
TEST(ChatRecords, read_a_chat_leniently_with_its_times_as_signed_64_bit_integers) {
  for (const auto& c : std::initializer_list<Case>{
           {"no title reads as null and is written back as null", R"({"id":"c1","createdAt":1,"updatedAt":2})",
            R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})"},
           {"a null title", R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})",
            R"({"id":"c1","title":null,"createdAt":1,"updatedAt":2})"},
           {"other keys are skipped, wherever they stand",
            R"({"pinned":true,"updatedAt":2,"id":"c1","title":"Hi","createdAt":1,"owner":{"id":"u"}})",
            R"({"id":"c1","title":"Hi","createdAt":1,"updatedAt":2})"},
           {"the widest times", R"({"id":"c","createdAt":-9223372036854775808,"updatedAt":9223372036854775807})",
            R"({"id":"c","title":null,"createdAt":-9223372036854775808,"updatedAt":9223372036854775807})"},
           {"a time past the range", R"({"id":"c","createdAt":1,"updatedAt":9223372036854775808})",
            "refused: invalid value: integer `9223372036854775808`, expected i64"},
           {"a time with a fraction", R"({"id":"c","createdAt":1.5,"updatedAt":2})",
            "refused: invalid type: floating point `1.5`, expected i64"},
           {"no updatedAt", R"({"id":"c","createdAt":1})", "refused: missing field `updatedAt`"},
           {"a repeated key", R"({"id":"c","id":"d","createdAt":1,"updatedAt":2})", "refused: duplicate field `id`"},
       })
    EXPECT_EQ(round_trip<Chat>(c.text), c.expected) << c.what;
}

// Null and absent are the same for toolInput, toolStatus, toolOutput, proposalId, page and
// compacted, but not for files: left out it is [], given as null it is refused. Images has no
// default, so a message without it does not read. The nested records differ as well: a page drops
// a key it does not know, a compaction refuses it.
TEST(ChatRecords, read_a_message_with_its_lists_defaulted_and_its_images_required) {
  // The page row takes the written form and swaps its "page":null, which is 11 characters long,
  // for the page without its html key; a change to that pattern must change the 11 with it.
  for (const auto& c : std::initializer_list<Case>{
           {"the keys it must have; every key is written, absent ones null or []", std::string(bare_message),
            std::string(bare_message_written)},
           {"toolInput, toolStatus, toolOutput, proposalId, page and compacted null",
            message_with(R"("toolInput":null,"toolStatus":null,"toolOutput":null,"proposalId":null,"page":null,"compacted":null)"),
            std::string(bare_message_written)},
           {"unknown keys skipped", message_with(R"("edited":true,"reactions":{"👍":2})"), std::string(bare_message_written)},
           {"no images", R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","createdAt":1})",
            "refused: missing field `images`"},
           {"no createdAt", R"({"id":"m1","chatId":"c1","role":"user","text":"Hi","images":[]})",
            "refused: missing field `createdAt`"},
           {"files null is not an empty list", message_with(R"("files":null)"),
            "refused: invalid type: null, expected a sequence"},
           {"a repeated key", message_with(R"("role":"claude")"), "refused: duplicate field `role`"},
           {"a tool status outside the three", message_with(R"("toolStatus":"queued")"),
            "refused: unknown variant `queued`, expected one of `running`, `done`, `failed`"},
           {"a page with a third key reads", message_with(R"("page":{"title":"T","url":"https://x.test/","html":"<p>"})"),
            std::string(bare_message_written).replace(bare_message_written.find(R"("page":null)"), 11,
                                                      R"("page":{"title":"T","url":"https://x.test/"})")},
           {"a compaction with a third key is refused", message_with(R"("compacted":{"before":1,"after":2,"ratio":2})"),
            "refused: unknown field `ratio`, expected `before` or `after`"},
       })
    EXPECT_EQ(round_trip<Message>(c.text), c.expected) << c.what;

  // These two look at the reason alone. The role is a closed set, and the refusal lists its five
  // words in a fixed order.
  auto other_role = json::read<Message>(
      R"({"id":"m","chatId":"c","role":"system","text":"","images":[],"createdAt":1})");
  EXPECT_EQ(other_role.error().message,
            "unknown variant `system`, expected one of `user`, `claude`, `error`, `tool`, `compaction`");
  // An image inside the list is checked like a record of its own, and its reason reaches the
  // caller as it is, without the list's name or the index.
  auto no_type = json::read<Message>(
      R"({"id":"m","chatId":"c","role":"user","text":"","images":[{"id":"a1"}],"createdAt":1})");
  EXPECT_EQ(no_type.error().message, "missing field `mediaType`");
}

// Follows one tool message through two states: running, with no output yet, and failed, with the
// output set.
TEST(ChatRecords, write_a_tool_call_as_it_runs_and_once_it_returned) {
  auto running = json::read<Message>(
      R"({"id":"t1","chatId":"c1","role":"tool","text":"list_proposals","toolInput":{"limit":5,"status":["written"]},)"
      R"("toolStatus":"running","images":[],"createdAt":3})");
  // Ends the test here on a refusal, since the lines below dereference the record.
  ASSERT_TRUE(running) << running.error().message;
  EXPECT_EQ(json::write_text(*running),
            R"({"id":"t1","chatId":"c1","role":"tool","text":"list_proposals","toolInput":{"limit":5,"status":["written"]},)"
            R"("toolStatus":"running","toolOutput":null,"proposalId":null,"images":[],"files":[],"page":null,)"
            R"("attachments":[],"compacted":null,"createdAt":3})");
  // The same record is changed in place, so the second text differs from the first only by what
  // these two assignments set.
  running->tool_status = ToolStatus::failed;
  running->tool_output = "no proposal with id p9";
  // A fragment is enough because the whole text is pinned above; it still requires toolOutput to
  // follow toolStatus directly.
  EXPECT_NE(json::write_text(*running).find(R"("toolStatus":"failed","toolOutput":"no proposal with id p9")"),
            std::string::npos);
  // Input the agent gave as a bare value stays that value.
  auto scalar = json::read<Message>(message_with(R"("toolInput":"p1")"));
  // Both layers have to hold a value before the comparison below: the read itself, then the
  // optional input. The && keeps a refused read from being dereferenced.
  ASSERT_TRUE(scalar && scalar->tool_input);
  EXPECT_EQ(*scalar->tool_input, json::Value("p1"));
}

// Each count must fit 0 to 4294967295, which is 2^32 - 1. The next number up is refused instead of
// wrapping to 0, and -1 instead of wrapping to the maximum. Neither count has a default.
TEST(ChatRecords, count_compaction_tokens_in_unsigned_32_bits) {
  for (const auto& c : std::initializer_list<Case>{
           {"the widest", R"({"before":4294967295,"after":0})", R"({"before":4294967295,"after":0})"},
           {"past the range", R"({"before":4294967296,"after":0})",
            "refused: invalid value: integer `4294967296`, expected u32"},
           {"negative", R"({"before":1,"after":-1})", "refused: invalid value: integer `-1`, expected u32"},
           {"one missing", R"({"before":1})", "refused: missing field `after`"},
       })
    EXPECT_EQ(round_trip<Compacted>(c.text), c.expected) << c.what;
}

// The kind decides which shape the other members must have, yet it may come after them, so the
// reader cannot count on knowing the shape when it meets the first key.
TEST(ChatRecords, read_attachments_by_their_kind_wherever_it_stands) {
  // Members without their braces, so that the kind can be put on either side of them. The › in the
  // title shows that text beyond ASCII is written as itself, not as an escape.
  const std::string plain = R"("id":"voice.tone","title":"Voice › Tone","data":["warm","plain"],"takenAt":7)";
  // The six kinds that share the plain snapshot; idea and publication have shapes of their own and
  // get rows further down.
  for (std::string_view kind : {"lead", "asset", "channel", "member", "setting", "strategy"}) {
    std::string first = R"({"kind":")" + std::string(kind) + R"(",)" + plain + "}";
    std::string last = "{" + plain + R"(,"kind":")" + std::string(kind) + R"("})";
    // With the kind in front the text is already in written form, so it must come back unchanged.
    EXPECT_EQ(round_trip<Attachment>(first), first) << kind;
    // With the kind at the end the same record is read, and writing moves the kind to the front.
    EXPECT_EQ(round_trip<Attachment>(last), first) << kind;
    auto read = json::read<Attachment>(last);
    ASSERT_TRUE(read);
    EXPECT_EQ(json::to_word(read->kind()), kind);
    // Guards the dereference below; snapshot() answers null for an attachment that holds another
    // shape.
    ASSERT_NE(read->snapshot(), nullptr);
    EXPECT_EQ(read->snapshot()->title, "Voice › Tone");
  }
  // A snapshot refuses keys its kind does not have. The reasons list only the snapshot's own keys,
  // without kind, since that one belongs to the attachment around it. Kinds match letter for
  // letter, so Lead is not lead, and a second kind is refused even when it repeats the first. The
  // null in a snapshot's data is a value to keep, not an absence.
  for (const auto& c : std::initializer_list<Case>{
           {"an idea", R"({"tags":["Hiring"],"kind":"idea","id":"i1","body":"# Why","takenAt":1})",
            R"({"kind":"idea","id":"i1","body":"# Why","tags":["Hiring"],"takenAt":1})"},
           {"a publication without scheduledAt and firstComment writes them back as null",
            R"({"kind":"publication","id":"p1","status":"partially-published","content":"x","channels":["ch1"],)"
            R"("files":[],"tags":[],"takenAt":1})",
            R"({"kind":"publication","id":"p1","status":"partially-published","content":"x","channels":["ch1"],)"
            R"("scheduledAt":null,"firstComment":null,"files":[],"tags":[],"takenAt":1})"},
           {"a snapshot's data null is kept as null", R"({"kind":"member","id":"u1","title":"Ada","data":null,"takenAt":1})",
            R"({"kind":"member","id":"u1","title":"Ada","data":null,"takenAt":1})"},
           {"a kind outside the eight", R"({"kind":"ref","id":"r1","title":"R","data":1,"takenAt":1})",
            "refused: unknown variant `ref`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, "
            "`member`, `setting`, `strategy`"},
           {"a kind in other letters", R"({"kind":"Lead","id":"l1","title":"L","data":1,"takenAt":1})",
            "refused: unknown variant `Lead`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, "
            "`member`, `setting`, `strategy`"},
           {"no kind", R"({"id":"l1","title":"L","data":1,"takenAt":1})", "refused: missing field `kind`"},
           {"a kind twice", R"({"kind":"lead","kind":"lead","id":"l1","title":"L","data":1,"takenAt":1})",
            "refused: duplicate field `kind`"},
           {"an idea with a title", R"({"kind":"idea","id":"i1","body":"b","tags":[],"takenAt":1,"title":"T"})",
            "refused: unknown field `title`, expected one of `id`, `body`, `tags`, `takenAt`"},
           {"a plain snapshot with the fields of an idea", R"({"kind":"lead","id":"l1","body":"b","tags":[],"takenAt":1})",
            "refused: unknown field `body`, expected one of `id`, `title`, `data`, `takenAt`"},
           {"a publication status outside the seven",
            R"({"kind":"publication","id":"p1","status":"archived","content":"x","channels":[],"files":[],"tags":[],"takenAt":1})",
            "refused: unknown variant `archived`, expected one of `draft`, `scheduled`, `pending`, `processing`, "
            "`published`, `partially-published`, `failed`"},
       })
    EXPECT_EQ(round_trip<Attachment>(c.text), c.expected) << c.what;

  // An attachment built in code from a kind and a plain snapshot writes the same layout as one
  // that was read; the inner braces make data an object with the key voice.
  auto strategy = Attachment::of(AttachmentKind::strategy, Snapshot{"strategy", "The strategy", {{"voice", 1}}, 5});
  EXPECT_EQ(json::write_text(strategy),
            R"({"kind":"strategy","id":"strategy","title":"The strategy","data":{"voice":1},"takenAt":5})");
  // An idea holds no plain snapshot, so callers must test the pointer before using it.
  EXPECT_EQ(Attachment(quorvel::core::messages::IdeaSnapshot{}).snapshot(), nullptr);
}

// These answers drop what they do not name, at the top level (cursor, more, total) and inside a
// session (at). Leniency covers extra keys only: a missing messages list, or a session without its
// device, is still refused.
TEST(ChatRecords, read_the_server_answers_leniently) {
  // Has no title on purpose, so each expected text that holds this chat shows it with
  // "title":null.
  const std::string chat = R"({"id":"c1","createdAt":1,"updatedAt":2})";
  for (const auto& c : std::initializer_list<Case>{
           {"a chat without a session", R"({"chat":)" + chat + R"(,"messages":[],"cursor":"x"})",
            R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[],"session":null})"},
           {"a null session", R"({"chat":)" + chat + R"(,"messages":[],"session":null})",
            R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[],"session":null})"},
           {"a session with other keys", R"({"chat":)" + chat + R"(,"messages":[],"session":{"id":"s","device":"d","at":1}})",
            R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[],"session":{"id":"s","device":"d"}})"},
           {"a session without its device", R"({"chat":)" + chat + R"(,"messages":[],"session":{"id":"s"}})",
            "refused: missing field `device`"},
           {"no messages", R"({"chat":)" + chat + "}", "refused: missing field `messages`"},
       })
    EXPECT_EQ(round_trip<Shown>(c.text), c.expected) << c.what;
  // The keys arrive as messages, then chat, and leave as chat, then messages: the written order is
  // the record's, not the input's.
  EXPECT_EQ(round_trip<Changed>(R"({"messages":[],"chat":)" + chat + R"(,"more":true})"),
            R"({"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[]})");
  // The extra size is dropped here, while Sent, which has the same two keys, refuses an extra one
  // in the next test.
  EXPECT_EQ(round_trip<Image>(R"({"mediaType":"image/png","data":"iVBO","size":4})"),
            R"({"mediaType":"image/png","data":"iVBO"})");
  EXPECT_EQ(round_trip<Chats>(R"({"chats":[],"total":0})"), R"({"chats":[]})");
}

// Every record here refuses a key it does not name, and the reason tells the sender which keys
// exist: two are joined as `after` or `refresh`, three or more follow "one of". Optional keys may
// be absent or null, but refresh may only be absent, and a search needs its query, though an empty
// one will do.
TEST(ChatRecords, read_what_the_page_and_the_agent_send_strictly) {
  struct Row {
    std::string_view what;
    std::string text;
    std::string expected;
    // The rows read different types, so each carries the round_trip made for its own type, and one
    // loop can run them all.
    std::string (*trip)(std::string_view);
  };
  for (const auto& c : std::initializer_list<Row>{
           {"an empty since reads the whole chat", "{}", R"({"after":null,"refresh":[]})", &round_trip<ChatSince>},
           {"a null after", R"({"after":null})", R"({"after":null,"refresh":[]})", &round_trip<ChatSince>},
           {"a since with both", R"({"refresh":["t1","t2"],"after":"m9"})", R"({"after":"m9","refresh":["t1","t2"]})",
            &round_trip<ChatSince>},
           {"a since with a limit", R"({"after":"m1","limit":5})",
            "refused: unknown field `limit`, expected `after` or `refresh`", &round_trip<ChatSince>},
           {"a null refresh", R"({"refresh":null})", "refused: invalid type: null, expected a sequence",
            &round_trip<ChatSince>},
           {"an image", R"({"mediaType":"image/png","data":"iVBO"})", R"({"mediaType":"image/png","data":"iVBO"})",
            &round_trip<Sent>},
           {"an image with a third key", R"({"mediaType":"image/png","data":"iVBO","name":"a.png"})",
            "refused: unknown field `name`, expected `mediaType` or `data`", &round_trip<Sent>},
           {"an image without its data", R"({"mediaType":"image/png"})", "refused: missing field `data`",
            &round_trip<Sent>},
           {"a file with a folder key", R"({"name":"a.pdf","mediaType":"application/pdf","data":"JVBE","path":"/tmp"})",
            "refused: unknown field `path`, expected one of `name`, `mediaType`, `data`", &round_trip<FileToSend>},
           {"a reference", R"({"id":"i1","kind":"idea"})", R"({"kind":"idea","id":"i1"})", &round_trip<AttachmentRef>},
           {"a reference with a title", R"({"kind":"idea","id":"i1","title":"T"})",
            "refused: unknown field `title`, expected `kind` or `id`", &round_trip<AttachmentRef>},
           {"a reference to a kind outside the eight", R"({"kind":"ideas","id":"i1"})",
            "refused: unknown variant `ideas`, expected one of `idea`, `publication`, `lead`, `asset`, `channel`, "
            "`member`, `setting`, `strategy`",
            &round_trip<AttachmentRef>},
           {"a search with words only", R"({"query":"hire"})", R"({"query":"hire","kind":null,"from":null})",
            &round_trip<SearchReferencesArgs>},
           {"a search of one kind from a cursor", R"({"query":"","kind":"lead","from":"l11"})",
            R"({"query":"","kind":"lead","from":"l11"})", &round_trip<SearchReferencesArgs>},
           {"a search whose kind and from are null", R"({"from":null,"query":"a","kind":null})",
            R"({"query":"a","kind":null,"from":null})", &round_trip<SearchReferencesArgs>},
           {"a search without its query", R"({"kind":null})", "refused: missing field `query`",
            &round_trip<SearchReferencesArgs>},
           {"a search with a null query", R"({"query":null})", "refused: invalid type: null, expected a string",
            &round_trip<SearchReferencesArgs>},
           {"a search with a limit", R"({"query":"a","limit":3})",
            "refused: unknown field `limit`, expected one of `query`, `kind`, `from`", &round_trip<SearchReferencesArgs>},
       })
    EXPECT_EQ(c.trip(c.text), c.expected) << c.what;
}

// Built in code rather than read, since these are answers to send: an absent value is still
// written, as null, so the receiver finds every key each time.
TEST(ChatRecords, write_every_answer_field_with_nulls_where_nothing_is) {
  // The braces nest as page, list, then one reference with its kind, id, title and detail; the
  // last nullopt is the page's next.
  ReferencePage page{{{AttachmentKind::idea, "i1", "Why we hire slowly", std::nullopt}}, std::nullopt};
  EXPECT_EQ(json::write_text(page),
            R"({"found":[{"kind":"idea","id":"i1","title":"Why we hire slowly","detail":null}],"next":null})");
  EXPECT_EQ(json::write_text(ReferencePage{}), R"({"found":[],"next":null})");
  EXPECT_EQ(json::write_text(Opened{}), R"({"chat":null})");
  EXPECT_EQ(json::write_text(ChangesOfChat{}), R"({"changes":null})");
  // In order: the chat with its id, title and two times, then no messages, then answering as
  // false.
  ChatView view{{"c1", std::nullopt, 1, 2}, {}, false};
  // The word chat appears twice because Opened wraps a view, and the view wraps the chat record.
  EXPECT_EQ(json::write_text(Opened{view}),
            R"({"chat":{"chat":{"id":"c1","title":null,"createdAt":1,"updatedAt":2},"messages":[],"answering":false}})");
  EXPECT_EQ(json::write_text(Done{"Opened."}), R"({"message":"Opened."})");
}

// Gathers the schemas under one object so that a single golden file covers them. Changing a field,
// a description or a default that shows in a schema fails here until the golden file agrees.
TEST(ChatRecords, have_pinned_schemas) {
  json::Value all = json::Value::object();
  all["Message"] = json::schema_for<Message>();
  all["Shown"] = json::schema_for<Shown>();
  all["Changed"] = json::schema_for<Changed>();
  all["Image"] = json::schema_for<Image>();
  all["Chats"] = json::schema_for<Chats>();
  all["Opened"] = json::schema_for<Opened>();
  all["ChangesOfChat"] = json::schema_for<ChangesOfChat>();
  all["ChatSince"] = json::schema_for<ChatSince>();
  all["MessageImage"] = json::schema_for<MessageImage>();
  all["Done"] = json::schema_for<Done>();
  all["Sent"] = json::schema_for<Sent>();
  all["FileToSend"] = json::schema_for<FileToSend>();
  all["AttachmentRef"] = json::schema_for<AttachmentRef>();
  all["ReferencePage"] = json::schema_for<ReferencePage>();
  all["SearchReferencesArgs"] = json::schema_for<SearchReferencesArgs>();
  // The indent of 2 and the final newline are part of the compared text.
  quorvel::testing::expect_golden("packages/core/golden/chats.schemas.json", all.dump(2) + "\n");

  // The union is a oneOf of full copies of the snapshots, each with its kind; none is a definition.
  const auto& defs = all["Opened"]["$defs"];
  // Both enums stand under a name with its path, the records under their bare names.
  for (std::string_view name : {"ChatView", "Chat", "Message", "Attached", "SentFile", "PageRef", "Compacted", "Attachment",
                                "quorvel_core::messages::Role", "quorvel_core::messages::ToolStatus"})
    EXPECT_TRUE(defs.contains(name)) << name;
  // A snapshot found here would mean the union points to a shared definition instead of holding
  // its own copy.
  for (std::string_view name : {"Snapshot", "IdeaSnapshot", "PublicationSnapshot"})
    EXPECT_FALSE(defs.contains(name)) << name;
  const auto& kinds = defs["Attachment"]["oneOf"];
  // Stops before the indexes below, which go up to 7, could run past the end.
  ASSERT_EQ(kinds.size(), 8u);
  // The entries follow the order of the kinds in the refusal texts: 0 is idea, 2 is lead, 7 is
  // strategy. The const ties each entry to a single kind.
  EXPECT_EQ(kinds[0]["properties"]["kind"], (json::Value{{"type", "string"}, {"const", "idea"}}));
  // The kind is required and comes first, ahead of the snapshot's own four keys.
  EXPECT_EQ(kinds[7]["required"], (json::Value{"kind", "id", "title", "data", "takenAt"}));
  EXPECT_EQ(kinds[2]["description"], "A lead on the list, as the list holds it.");
  EXPECT_EQ(kinds[0]["description"], "An idea as it stood: its text and its tags' names.");
  EXPECT_TRUE(all["AttachmentRef"]["$defs"].contains("quorvel_core::messages::AttachmentKind"));
}

}  // namespace
