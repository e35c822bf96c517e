/*
 * Each record pairs plain members with a describe() that ties them to their JSON keys. Chat and
 * Message are the base: Shown and Changed bring them from the server, while ChatView and
 * ChatChanges carry them on with an answering flag. A reader starts from the whole chat in Opened,
 * then says in ChatSince what it has and merges what ChangesOfChat returns. The "@" search forms a
 * second loop, where next of one ReferencePage becomes from in the following SearchReferencesArgs.
 * The records hold no logic, so the limits their descriptions name are not checked here.
 */
#pragma once
// The chat with the agent on the wire: chats, their messages and what a message carries, as the
// server answers them, as the page and the agent send them, and as the application answers them.
// What the server answers is read leniently (other keys skipped); what the page or the agent sends
// is read strictly (closed records).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/attachments.hpp"
#include "core/json/record.hpp"
#include "core/messages.hpp"

namespace quorvel::core::chats {

using messages::Attachment;
using messages::AttachmentKind;
using messages::Compacted;
using messages::Role;
using messages::ToolStatus;

// Holds no messages; they travel beside it in the records that need them, so Chats can list many
// chats without their texts.
struct Chat {
  std::string id;
  std::optional<std::string> title;
  std::int64_t created_at = 0;
  // Chats puts the chat last written in first, which is the order of this time and not of
  // created_at.
  std::int64_t updated_at = 0;

  // The member pointer ties a member to its key, so created_at travels as createdAt. Renaming the
  // member leaves the JSON as it is; changing the quoted key changes what the other side must
  // send.
  static constexpr auto describe() {
    return json::record<Chat>(
        "", json::field<&Chat::id>("id"),
        json::field<&Chat::title>("title", "The start of its first message; `None` until the user writes in it."),
        json::field<&Chat::created_at>("createdAt"),
        json::field<&Chat::updated_at>("updatedAt", "When its last message was written."));
  }
};
QV_JSON(Chat);

// An image as its message lists it, without its bytes.
struct Attached {
  // Image and MessageImage carry bytes but no id, so whoever fetches an image by this id must
  // remember which one it asked for.
  std::string id;
  std::string media_type;

  static constexpr auto describe() {
    return json::record<Attached>(
        "An image as its message lists it: which one, and its type, without its bytes.", json::field<&Attached::id>("id"),
        json::field<&Attached::media_type>("mediaType",
                                           R"("image/jpeg", "image/png", "image/gif" or "image/webp".)"));
  }
};
QV_JSON(Attached);

// A file as its message lists it, without its bytes.
struct SentFile {
  std::string id;
  std::string name;
  std::string media_type;
  // The size as a number. Where a record here carries content, that is a base64 string called
  // data.
  std::int64_t bytes = 0;

  static constexpr auto describe() {
    return json::record<SentFile>(
        "A file as its message lists it, without its bytes. In JSON:\n"
        R"(`{ "id": "…", "name": "Q3 deck.pdf", "mediaType": "application/pdf", "bytes": 482113 }`.)",
        json::field<&SentFile::id>("id"), json::field<&SentFile::name>("name"),
        json::field<&SentFile::media_type>("mediaType"), json::field<&SentFile::bytes>("bytes"));
  }
};
QV_JSON(SentFile);

// Which page a message carried; the page itself stays with the page tools.
struct PageRef {
  std::string title;
  std::string url;

  static constexpr auto describe() {
    return json::record<PageRef>("Which page a message carried, as the chat names it.",
                                 json::field<&PageRef::title>("title", R"("Ada Lovelace | LinkedIn".)"),
                                 json::field<&PageRef::url>("url", R"("https://www.linkedin.com/in/ada-lovelace/".)"));
  }
};
QV_JSON(PageRef);

// One shape serves the user's words, answers, tool calls and compactions. Which members are filled
// depends on what the message is, and the type does not enforce it, so code that builds one must
// leave the others empty.
struct Message {
  std::string id;
  std::string chat_id;
  // The braces give a fresh Message a defined role, though not a chosen one; set it whenever a
  // message is built.
  Role role{};
  std::string text;
  // A JSON value rather than a record, so the arguments of any tool fit without a type of their
  // own here.
  std::optional<json::Value> tool_input;
  std::optional<ToolStatus> tool_status;
  // Empty while the call runs, then filled in the same message under the same id. That is why a
  // reader must ask for running calls again, through ChatSince::refresh.
  std::optional<std::string> tool_output;
  // Only the id is held, so the card needs the proposal looked up, unlike attachments, which the
  // message carries as they stood.
  std::optional<std::string> proposal_id;
  std::vector<Attached> images;
  // The order has meaning, because the text names files by place: file:0 is files[0] and file:1 is
  // files[1]. Sorting the list or dropping its first entry would make the text point at the wrong
  // file.
  std::vector<SentFile> files;
  std::optional<PageRef> page;
  std::vector<Attachment> attachments;
  // Its presence marks the message as a compaction. The summary itself is in text, so the two must
  // be set together.
  std::optional<Compacted> compacted;
  std::int64_t created_at = 0;

  // files, attachments and compacted are marked or_default, so a message without these keys still
  // reads, with empty lists and no compaction. A new list needs the same mark if messages without
  // its key must stay readable.
  static constexpr auto describe() {
    return json::record<Message>(
        "", json::field<&Message::id>("id"), json::field<&Message::chat_id>("chatId"),
        json::field<&Message::role>("role"),
        json::field<&Message::text>("text", R"(What was said; for a tool, its name, e.g. "list_proposals".)"),
        json::field<&Message::tool_input>("toolInput", "What the agent gave the tool; only for a tool."),
        json::field<&Message::tool_status>("toolStatus", "Where the tool call stands; only for a tool."),
        json::field<&Message::tool_output>("toolOutput",
                                           "What the tool returned, as text: its JSON, or why it failed. Only for a "
                                           "tool once it\nreturned, and not for one recorded before this was kept."),
        json::field<&Message::proposal_id>("proposalId",
                                           "The proposal it carries, shown as its card: the one the user asked to "
                                           "revise, or the one\na tool read or rewrote."),
        json::field<&Message::images>("images",
                                      "The images the user sent with it, in order (`models::images`); none for any "
                                      "other."),
        json::field<&Message::files>("files",
                                     "The files the user sent with it, in order, which its text names by place "
                                     "(`file:0`,\nsrc/uploads); none for any other.")
            .or_default(),
        json::field<&Message::page>("page",
                                    "The page open in Chrome the user sent with it (@page in the extension's panel); "
                                    "`None`\nfor any other."),
        json::field<&Message::attachments>(
            "attachments",
            "What it references, each as it stood then (at most 10): on the user's message, the ideas\nand posts they "
            "gave the agent as context; on a tool call, what the tool made or read (the\npost it drafted), shown as "
            "its card. Empty for any other.")
            .or_default(),
        json::field<&Message::compacted>("compacted",
                                         "For a compaction (its text the summary the agent goes on from): how many "
                                         "tokens the chat\nheld before it, and the summary after. `None` for any "
                                         "other.")
            .or_default(),
        json::field<&Message::created_at>("createdAt"));
  }
};
QV_JSON(Message);

// The agent conversation recorded for a chat; the agent runner reads it, the page never sees it.
struct Session {
  std::string id;
  std::string device;

  static constexpr auto describe() {
    return json::record<Session>("", json::field<&Session::id>("id"), json::field<&Session::device>("device"));
  }
};
QV_JSON(Session);

// The server's answer of one chat.
struct Shown {
  // Held by value, as is Session below, so both must be defined above this record.
  Chat chat;
  std::vector<Message> messages;
  // ChatView has no such member, so a view filled from this answer leaves the session behind.
  std::optional<Session> session;

  static constexpr auto describe() {
    return json::record<Shown>("", json::field<&Shown::chat>("chat"), json::field<&Shown::messages>("messages"),
                               json::field<&Shown::session>("session"));
  }
};
QV_JSON(Shown);

// The server's answer of what changed in a chat.
struct Changed {
  // Not optional: the chat comes even when only messages changed, which is how a new title or
  // updated_at reaches the reader.
  Chat chat;
  std::vector<Message> messages;

  static constexpr auto describe() {
    return json::record<Changed>("", json::field<&Changed::chat>("chat"), json::field<&Changed::messages>("messages"));
  }
};
QV_JSON(Changed);

// The server's answer of one image of a message, its bytes in base64.
struct Image {
  // MessageImage has the same two keys for the application's own answer, so a change to the
  // server's form here does not alter what the chat receives.
  std::string media_type;
  std::string data;

  static constexpr auto describe() {
    return json::record<Image>("", json::field<&Image::media_type>("mediaType"), json::field<&Image::data>("data"));
  }
};
QV_JSON(Image);

struct ChatView {
  Chat chat;
  std::vector<Message> messages;
  // False unless set, so code that fills a view must set it, or the window would let the next
  // message go while an answer is still coming.
  bool answering = false;

  static constexpr auto describe() {
    return json::record<ChatView>(
        "A chat with the Quorvel agent, its messages oldest first, and whether Claude is answering in\nit now (the "
        "window shows that it is typing, and holds the next message until it is done).",
        json::field<&ChatView::chat>("chat"), json::field<&ChatView::messages>("messages"),
        json::field<&ChatView::answering>("answering"));
  }
};
QV_JSON(ChatView);

struct ChatChanges {
  Chat chat;
  // A part of the chat, unlike the list in ChatView, so it is merged by id. A reader holding m1 to
  // m5, with m4 a running tool call, sends after m5 and refresh m4. If m6 has come since, it gets
  // m4 and m6, replaces its m4 and appends m6. Taking this list for the whole chat would lose m1,
  // m2, m3 and m5.
  std::vector<Message> messages;
  bool answering = false;

  static constexpr auto describe() {
    return json::record<ChatChanges>(
        "What changed in a chat since a reader last read it ([`AppState::chat_changes`]): the chat as it\nstands "
        "(its title), the messages after the last it had and those it asked for again, in\norder, for it to merge "
        "into what it has; and whether Claude is answering in it now.",
        json::field<&ChatChanges::chat>("chat"), json::field<&ChatChanges::messages>("messages"),
        json::field<&ChatChanges::answering>("answering"));
  }
};
QV_JSON(ChatChanges);

// What a reader of a chat already has; empty, it reads the whole chat.
struct ChatSince {
  std::optional<std::string> after;
  // A tool call the reader already holds lies at or before after, so its new status and output
  // come only if it is named here.
  std::vector<std::string> refresh;

  // closed() makes an unknown key an error. Were it skipped, a misspelt refresh would read as an
  // empty list, and the reader would keep its old tool calls without noticing.
  static constexpr auto describe() {
    return json::record<ChatSince>(
               "What a reader of a chat already has, to read only what changed since: the window's and "
               "the\nextension's chat as each answer and tool call comes.",
               json::field<&ChatSince::after>("after",
                                              "The id of the last message it has; none for none, which reads them "
                                              "all."),
               json::field<&ChatSince::refresh>("refresh",
                                                "The ids of the messages it has that may have changed since: its "
                                                "tool calls still\nrunning. At most 100.")
                   .or_default())
        .closed();
  }
};
QV_JSON(ChatSince);

struct MessageImage {
  std::string media_type;
  std::string data;

  static constexpr auto describe() {
    return json::record<MessageImage>(
        "An image sent with a chat message, with its bytes, for the chat to show.",
        json::field<&MessageImage::media_type>("mediaType", R"("image/jpeg", "image/png", "image/gif" or "image/webp".)"),
        json::field<&MessageImage::data>("data", "Its bytes, in base64: `data:{mediaType};base64,{data}` shows it."));
  }
};
QV_JSON(MessageImage);

// An image as the window and the extension's panel send it.
struct Sent {
  std::string media_type;
  // A "data:" prefix is not merely superfluous: base64::decode refuses a text with one, since the
  // colon is outside the alphabet.
  std::string data;

  static constexpr auto describe() {
    return json::record<Sent>(
               "An image as the window and the extension's panel send it with a chat message.",
               json::field<&Sent::media_type>("mediaType", R"("image/jpeg", "image/png", "image/gif" or "image/webp".)"),
               json::field<&Sent::data>("data", R"(Its bytes, in base64 (no "data:" prefix).)"))
        .closed();
  }
};
QV_JSON(Sent);

struct FileToSend {
  std::string name;
  std::string media_type;
  // Longer than the file by a third: 482113 bytes become (482113 + 2) / 3 * 4 = 642820 characters.
  // Any limit on the size of a request has to allow for that.
  std::string data;

  static constexpr auto describe() {
    return json::record<FileToSend>(
               "A file to send with a message, its bytes in base64. In JSON:\n"
               R"(`{ "name": "Q3 deck.pdf", "mediaType": "application/pdf", "data": "JVBERi0…" }`.)",
               json::field<&FileToSend::name>("name",
                                              R"(Its name as the user's system gives it, with no folder: "Q3 deck.pdf".)"),
               json::field<&FileToSend::media_type>(
                   "mediaType", R"(Its type, "application/pdf"; "application/octet-stream" when the system gives none.)"),
               json::field<&FileToSend::data>("data", "Its bytes, in base64."))
        .closed();
  }
};
QV_JSON(FileToSend);

// The answers of the chat tools.

struct Chats {
  std::vector<Chat> chats;

  static constexpr auto describe() {
    return json::record<Chats>("The chats with the Quorvel agent, the latest written in first.",
                               json::field<&Chats::chats>("chats"));
  }
};
QV_JSON(Chats);

struct Opened {
  // An unknown id is an ordinary answer with null here, and not the same as a chat nobody has
  // written in, which is present with an empty message list.
  std::optional<ChatView> chat;

  static constexpr auto describe() {
    return json::record<Opened>("One chat with its messages; null for an unknown id (deleted, perhaps from the window).",
                                json::field<&Opened::chat>("chat"));
  }
};
QV_JSON(Opened);

struct ChangesOfChat {
  // Null means the chat is not known. A known chat where nothing happened still gives a
  // ChatChanges, with no messages in it.
  std::optional<ChatChanges> changes;

  static constexpr auto describe() {
    return json::record<ChangesOfChat>("What changed in a chat since it was last read; null for an unknown id.",
                                       json::field<&ChangesOfChat::changes>("changes"));
  }
};
QV_JSON(ChangesOfChat);

// An action reported in one sentence.
struct Done {
  std::string message;

  static constexpr auto describe() { return json::record<Done>("", json::field<&Done::message>("message")); }
};
QV_JSON(Done);

// The "@" reference search.

struct Found {
  // Needed together with id: the id alone does not tell whether to read an idea, a post or a lead.
  AttachmentKind kind{};
  std::string id;
  std::string title;
  std::optional<std::string> detail;

  static constexpr auto describe() {
    return json::record<Found>(
        "Something a message can reference, as \"@\" offers it: what it is, its id (to read it with as\nthe message "
        "is sent), what its chip says, and a line saying more, if any. In JSON:\n\n```json\n"
        R"({ "kind": "idea", "id": "530e9c90-…", "title": "Why we hire slowly", "detail": "Hiring" })"
        "\n"
        R"({ "kind": "publication", "id": "507f…", "title": "Hiring is a team sport.", "detail": "Draft" })"
        "\n```",
        json::field<&Found::kind>("kind"), json::field<&Found::id>("id"),
        json::field<&Found::title>("title", R"(Its first line with words, at most 60 characters: "Why we hire slowly".)"),
        json::field<&Found::detail>("detail",
                                    R"(An idea's tags ("Hiring, Culture"), a post's status ("Scheduled"); null for an idea with)"
                                    "\nno tags."));
  }
};
QV_JSON(Found);

struct ReferencePage {
  std::vector<Found> found;
  // With pages of 10, a first page holding leads l1 to l10 gives "l11", and sending that back as
  // from with the same kind starts the second page there.
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<ReferencePage>(
        "A page of what \"@\" found, and where the next starts (`next`, to pass back as `from`): an id\nof the kind "
        "searched in, or its API's cursor; null after the last, and searching everywhere,\nwhich is one page. In "
        "JSON:\n\n```json\n"
        R"({ "found": [{ "kind": "lead", "id": "l1", "title": "Ada Lovelace", "detail": "Founder" }], "next": "l11" })"
        "\n```",
        json::field<&ReferencePage::found>("found"), json::field<&ReferencePage::next>("next"));
  }
};
QV_JSON(ReferencePage);

struct SearchReferencesArgs {
  std::string query;
  // Without a kind the search covers every kind in a single page whose next is null, so there is
  // nothing for from to continue.
  std::optional<AttachmentKind> kind;
  // Pass it back exactly as received, with the same query and kind. It may be an id or another
  // API's cursor, so it cannot be computed or compared as a position.
  std::optional<std::string> from;

  static constexpr auto describe() {
    return json::record<SearchReferencesArgs>(
               "",
               json::field<&SearchReferencesArgs::query>("query",
                                                         R"(The words to find, as typed after "@"; empty for the first of each.)"),
               json::field<&SearchReferencesArgs::kind>(
                   "kind", R"(Only this kind, a page of 10 of it ("@leads Ada": `lead`); omitted or null for every kind.)")
                   .or_default(),
               json::field<&SearchReferencesArgs::from>(
                   "from", "With `kind`, where the page starts: the `next` of the page before; omitted for the first.")
                   .or_default())
        .closed();
  }
};
QV_JSON(SearchReferencesArgs);

}  // namespace quorvel::core::chats
