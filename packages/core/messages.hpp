#pragma once
// What a chat message keeps of the organisation's things it references: one-line titles of their
// texts, and snapshots of them as they stood when the message was sent.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/attachments.hpp"
#include "core/json/record.hpp"
#include "core/publications.hpp"

namespace quorvel::core::ideas {
struct Idea;
}

namespace quorvel::core::messages {

inline constexpr std::size_t title_chars = 60;

// A text's title: reference markup replaced by its labels, its first line only, at most 60
// characters (and "…" when cut).
std::string title_of(std::string_view text);

struct IdeaSnapshot {
  std::string id;
  std::string body;
  std::vector<std::string> tags;
  std::int64_t taken_at = 0;

  static constexpr auto describe() {
    return json::record<IdeaSnapshot>("An idea as it stood: its text and its tags' names.",
                                      json::field<&IdeaSnapshot::id>("id"),
                                      json::field<&IdeaSnapshot::body>("body", "Markdown, as written."),
                                      json::field<&IdeaSnapshot::tags>("tags"),
                                      json::field<&IdeaSnapshot::taken_at>("takenAt", "When it was taken, in milliseconds."))
        .closed();
  }
};
QV_JSON(IdeaSnapshot);

struct PublicationSnapshot {
  std::string id;
  publications::Status status{};
  std::string content;
  std::vector<std::string> channels;
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::string> first_comment;
  std::vector<std::string> files;
  std::vector<std::string> tags;
  std::int64_t taken_at = 0;

  static constexpr auto describe() {
    return json::record<PublicationSnapshot>(
               "A publication as it stood: where it stood, its text, channels, time, first comment, its\nfiles' "
               "names and its tags' names.",
               json::field<&PublicationSnapshot::id>("id"), json::field<&PublicationSnapshot::status>("status"),
               json::field<&PublicationSnapshot::content>("content"),
               json::field<&PublicationSnapshot::channels>("channels", "As the org's channels name them."),
               json::field<&PublicationSnapshot::scheduled_at>("scheduledAt"),
               json::field<&PublicationSnapshot::first_comment>("firstComment"),
               json::field<&PublicationSnapshot::files>("files",
                                                        "Its files' names; \"A file\" for one Zezarir kept no name "
                                                        "of."),
               json::field<&PublicationSnapshot::tags>("tags"),
               json::field<&PublicationSnapshot::taken_at>("takenAt"))
        .closed();
  }
};
QV_JSON(PublicationSnapshot);

// Anything else a message references, as it stood.
struct Snapshot {
  std::string id;
  std::string title;
  json::Value data;
  std::int64_t taken_at = 0;

  static constexpr auto describe() {
    return json::record<Snapshot>(
               "Anything else a message references, as it stood: what it is (`id`, as the app names it), what\nits "
               "chip says, and what it held then, as JSON. In JSON, with its `kind`:\n\n```json\n"
               R"({ "kind": "strategy", "id": "voice.tone", "title": "Voice › Tone",)"
               "\n"
               R"(  "data": ["warm", "plain"], "takenAt": 1792000000000 })"
               "\n```",
               json::field<&Snapshot::id>("id"), json::field<&Snapshot::title>("title"),
               json::field<&Snapshot::data>("data"), json::field<&Snapshot::taken_at>("takenAt"))
        .closed();
  }

  // The snapshots that a message keeps of a publication and of an idea, taken at the time given.
  static PublicationSnapshot of_publication(const publications::Publication& publication, std::int64_t taken_at);
  static IdeaSnapshot of_idea(const ideas::Idea& idea, std::int64_t taken_at);
};
QV_JSON(Snapshot);

// Who or what a message comes from.
enum class Role : std::uint8_t { user, claude, error, tool, compaction };
constexpr auto describe(Role) {
  using enum Role;
  return json::enumeration<Role>("", json::word(user, "user"), json::word(claude, "claude"), json::word(error, "error"),
                                 json::word(tool, "tool"), json::word(compaction, "compaction"));
}
QV_JSON(Role);

// Where a tool call of the agent stands.
enum class ToolStatus : std::uint8_t { running, done, failed };
constexpr auto describe(ToolStatus) {
  using enum ToolStatus;
  return json::enumeration<ToolStatus>("", json::word(running, "running"), json::word(done, "done"),
                                       json::word(failed, "failed"));
}
QV_JSON(ToolStatus);

struct Compacted {
  std::uint32_t before = 0;
  std::uint32_t after = 0;

  static constexpr auto describe() {
    return json::record<Compacted>(
               "How much of the agent's context a compaction freed: the tokens the chat held before it, and\nwhat "
               "its summary holds after. In JSON: `{ \"before\": 26666, \"after\": 6760 }`, shown as\n\"26.7k "
               "→ 6.8k tokens\".",
               json::field<&Compacted::before>("before"), json::field<&Compacted::after>("after"))
        .closed();
  }
  bool operator==(const Compacted&) const = default;
};
QV_JSON(Compacted);

inline constexpr std::size_t max_attachments = 10;

// A snapshot of one thing a message references, tagged by its kind. The alternatives follow the
// order of AttachmentKind, so a snapshot's index is its kind.
struct Attachment : std::variant<IdeaSnapshot, PublicationSnapshot, Snapshot, Snapshot, Snapshot, Snapshot, Snapshot,
                                 Snapshot> {
  using variant::variant;

  // One of the six kinds that a plain snapshot carries (not idea, not publication).
  static Attachment of(AttachmentKind kind, Snapshot snapshot);

  AttachmentKind kind() const { return static_cast<AttachmentKind>(index()); }
  // The plain snapshot, for the six kinds that carry one; null for an idea or a publication.
  const Snapshot* snapshot() const;

  static constexpr auto describe() {
    return json::tagged<Attachment>(
        "kind",
        "What a message references, beside its text: a snapshot of an idea of the org's, or of one of\nits "
        "publications, as it stood when the message was sent, kept with the message and given to\nthe agent in "
        "full; on a tool call, what the tool made or read, shown as its card. Both change\nafter (an idea "
        "rewritten, a draft edited, either deleted); the snapshot keeps what the user\nsent about. A message keeps "
        "several, at most [`MAX_ATTACHMENTS`]. Its `id` is kept only\nfor the agent to act on the original "
        "(update_publication on the draft attached); nothing is\nread through it. In JSON:\n\n```json\n"
        R"({ "kind": "idea", "id": "530e9c90-…", "body": "# Why we hire slowly\n…",)"
        "\n"
        R"(  "tags": ["Hiring"], "takenAt": 1792000000000 })"
        "\n"
        R"({ "kind": "publication", "id": "507f…", "status": "draft", "content": "Hiring is…",)"
        "\n"
        R"(  "channels": ["ch_7f3a2b"], "scheduledAt": null, "firstComment": null,)"
        "\n"
        R"(  "files": ["team.png"], "tags": ["Hiring"], "takenAt": 1792000000000 })"
        "\n```",
        json::kind<IdeaSnapshot>("idea"), json::kind<PublicationSnapshot>("publication"),
        json::kind<Snapshot>("lead", "A lead on the list, as the list holds it."),
        json::kind<Snapshot>("asset", "A file of the org's library, as the library describes it (not its bytes)."),
        json::kind<Snapshot>("channel", "One of the org's channels, with whose it is."),
        json::kind<Snapshot>("member", "A member of the org, with their role."),
        json::kind<Snapshot>("setting",
                             "One of the user's settings: importance levels, instructions, the AI engine, limits, "
                             "time\nzone."),
        json::kind<Snapshot>("strategy", "The org's strategy: whole, one of its sections, or one field of a section."));
  }
};
QV_JSON(Attachment);

// What the window asks to attach before a message is sent; the snapshot is taken then.
struct AttachmentRef {
  AttachmentKind kind{};
  std::string id;

  static constexpr auto describe() {
    return json::record<AttachmentRef>(
               "What the window asks to attach, before it is sent: which idea or publication, by its id.\nThe "
               "desktop reads it then and keeps its snapshot ([`Attachment`]) with the message. In JSON:\n"
               R"(`{ "kind": "idea", "id": "530e9c90-…" }`.)",
               json::field<&AttachmentRef::kind>("kind"), json::field<&AttachmentRef::id>("id"))
        .closed();
  }
};
QV_JSON(AttachmentRef);

}  // namespace quorvel::core::messages
