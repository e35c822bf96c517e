#pragma once
// What a chat message keeps of the organisation's things it references: one-line titles of their
// texts, and snapshots of them as they stood when the message was sent.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace quorvel::core::messages
