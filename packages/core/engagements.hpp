#pragma once
// What an engagement with a lead's post or comment is: a reaction, a repost or a comment. Stored
// engagements and schedules carry a Content, its members standing beside their own.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::engagements {

enum class Reaction : std::uint8_t { like, celebrate, support, love, insightful, funny };
constexpr auto describe(Reaction) {
  using enum Reaction;
  return json::enumeration<Reaction>("", json::word(like, "like"), json::word(celebrate, "celebrate"),
                                     json::word(support, "support"), json::word(love, "love"),
                                     json::word(insightful, "insightful"), json::word(funny, "funny"));
}
QV_JSON(Reaction);

// Reacted to the post or comment with that reaction.
struct Reacted {
  Reaction reaction{};
  bool operator==(const Reacted&) const = default;
  static constexpr auto describe() { return json::record<Reacted>("", json::field<&Reacted::reaction>("reaction")); }
};

// Reposted the post.
struct Reposted {
  bool operator==(const Reposted&) const = default;
  static constexpr auto describe() { return json::record<Reposted>(""); }
};

// Commented, with that text.
struct Commented {
  std::string text;
  bool operator==(const Commented&) const = default;
  static constexpr auto describe() { return json::record<Commented>("", json::field<&Commented::text>("text")); }
};

struct Content : std::variant<Reacted, Reposted, Commented> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Content>("part",
                                 "What an engagement is, with what it carries; what a schedule sends, too. In JSON, "
                                 "tagged by its\npart:\n\n```json\n"
                                 R"({ "part": "reaction", "reaction": "like" })"
                                 "\n"
                                 R"({ "part": "repost" })"
                                 "\n"
                                 R"({ "part": "comment", "text": "Well said!" })"
                                 "\n```",
                                 json::kind<Reacted>("reaction"), json::kind<Reposted>("repost"),
                                 json::kind<Commented>("comment"));
  }
};
QV_JSON(Content);

// Where the application learned of an engagement: it made it, or the member did and something told it.
enum class Source : std::uint8_t { schedule, extension, claude, manual };
constexpr auto describe(Source) {
  using enum Source;
  return json::enumeration<Source>("", json::word(schedule, "schedule"), json::word(extension, "extension"),
                                   json::word(claude, "claude"), json::word(manual, "manual"));
}
QV_JSON(Source);

// One thing done on LinkedIn on a lead's post or comment, as the server stores it.
struct Engagement {
  std::string id;
  std::string activity_id;
  Content content;
  std::optional<std::string> linkedin_urn;
  Source source{};
  std::int64_t made_at = 0;
  std::optional<std::int64_t> undone_at;
  std::int64_t created_at = 0;

  bool operator==(const Engagement&) const = default;
  static constexpr auto describe() {
    return json::record<Engagement>(
        "One thing done on LinkedIn, as stored. In JSON, its content's fields sit beside the others:\n"
        "\n"
        "```json\n"
        R"({ "id": "…", "activityId": "…", "part": "reaction", "reaction": "like",)"
        "\n"
        R"(  "linkedinUrn": null, "source": "extension", "madeAt": 1791000000000, "undoneAt": null,)"
        "\n"
        R"(  "createdAt": 1791000000500 })"
        "\n"
        "```",
        json::field<&Engagement::id>("id", "Its UUID."),
        json::field<&Engagement::activity_id>("activityId", "The lead's post or comment it is on."),
        json::field<&Engagement::content>("content").flatten(),
        json::field<&Engagement::linkedin_urn>(
            "linkedinUrn", "The post or comment it made on LinkedIn, when known (always through Zezarir)."),
        json::field<&Engagement::source>(
            "source", "Where the app learned of it: it made it, or the user did and something told it."),
        json::field<&Engagement::made_at>("madeAt", "When it was done on LinkedIn, in milliseconds."),
        json::field<&Engagement::undone_at>(
            "undoneAt", "When a reaction was taken back on LinkedIn; `None` while it stands, and for anything else."),
        json::field<&Engagement::created_at>("createdAt", "When the app recorded it, in milliseconds."));
  }
};
QV_JSON(Engagement);

// The forms of one thing the member made by hand on LinkedIn. Each but the unreaction refuses members
// it does not name, so that a misspelt "urn" is not dropped in silence.
namespace by_hand {

struct Reacted {
  Reaction reaction{};
  bool operator==(const Reacted&) const = default;
  static constexpr auto describe() {
    return json::record<Reacted>("Reacted to the lead's post, in place of any reaction before.",
                                 json::field<&Reacted::reaction>("reaction"))
        .closed();
  }
};

struct Unreacted {
  bool operator==(const Unreacted&) const = default;
  static constexpr auto describe() { return json::record<Unreacted>("Took back their reaction to the lead's post."); }
};

struct Reposted {
  std::optional<std::string> urn;
  bool operator==(const Reposted&) const = default;
  static constexpr auto describe() {
    return json::record<Reposted>("Reposted the lead's post, as the post `urn` on LinkedIn when it was seen.",
                                  json::field<&Reposted::urn>("urn"))
        .closed();
  }
};

struct Commented {
  std::string text;
  std::optional<std::string> urn;
  bool operator==(const Commented&) const = default;
  static constexpr auto describe() {
    return json::record<Commented>(
               "Commented on the lead's post, or replied to their comment, with `text`, as the comment `urn`\n"
               "on LinkedIn when it was seen.",
               json::field<&Commented::text>("text"), json::field<&Commented::urn>("urn"))
        .closed();
  }
};

}  // namespace by_hand

// One thing the member made by hand on LinkedIn, as the browser extension saw it or as the member
// or Claude said.
struct ByHand : std::variant<by_hand::Reacted, by_hand::Unreacted, by_hand::Reposted, by_hand::Commented> {
  using variant::variant;

  // Ready to send: a comment's text trimmed of Unicode white space, refused when nothing is left.
  Result<ByHand> tidy() const;

  static constexpr auto describe() {
    return json::tagged<ByHand>(
        "part",
        "One thing the user made by hand on LinkedIn on a lead's post or comment. In JSON, tagged by\n"
        "its part:\n"
        "\n"
        "```json\n"
        R"({ "part": "reaction", "reaction": "celebrate" })"
        "\n"
        R"({ "part": "repost", "urn": "urn:li:share:7350000000000000000" })"
        "\n"
        R"({ "part": "comment", "text": "Well said!", "urn": null })"
        "\n"
        R"({ "part": "unreaction" })"
        "\n"
        "```",
        json::kind<by_hand::Reacted>("reaction"), json::kind<by_hand::Unreacted>("unreaction"),
        json::kind<by_hand::Reposted>("repost"), json::kind<by_hand::Commented>("comment"));
  }
};
QV_JSON(ByHand);

// The body that records an engagement made by hand.
struct Recording {
  ByHand made;
  Source source{};

  static constexpr auto describe() {
    return json::record<Recording>("", json::field<&Recording::made>("made"),
                                   json::field<&Recording::source>("source"));
  }
};
QV_JSON(Recording);

}  // namespace quorvel::core::engagements
