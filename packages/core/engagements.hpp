#pragma once
// What an engagement with a lead's post or comment is: a reaction, a repost or a comment. Stored
// engagements and schedules carry a Content, its members standing beside their own.

#include <cstdint>
#include <string>
#include <variant>

#include "core/json/record.hpp"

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
  static constexpr auto describe() { return json::record<Reacted>("", json::field<&Reacted::reaction>("reaction")); }
};

// Reposted the post.
struct Reposted {
  static constexpr auto describe() { return json::record<Reposted>(""); }
};

// Commented, with that text.
struct Commented {
  std::string text;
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

}  // namespace quorvel::core::engagements
