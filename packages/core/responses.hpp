/*
 * Declares the records of a response and their JSON form. Each struct pairs plain members with a
 * constexpr `describe()`, which names its keys and from which the codec reads, writes and builds
 * the schema. A Response holds a Content, which is either a Reacted or a Replied, and a Person;
 * the content is flattened into the response while the person stays a nested object. ShownReply
 * stands apart and is not held by a Response.
 */
#pragma once
// What somebody did in answer to one of the member's comments on LinkedIn: a reaction to it or a
// reply, by a person as LinkedIn's notice names them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/engagements.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::responses {

// LinkedIn's notice may only say that someone reacted, not how.
struct Reacted {
  // A missing `reaction` key and an explicit null both read as empty, and empty is written as
  // null.
  std::optional<engagements::Reaction> reaction;

  bool operator==(const Reacted&) const = default;
  static constexpr auto describe() {
    return json::record<Reacted>(
        "Reacted to the comment; `None` when LinkedIn does not say how (\"Dana Hollis and 1 other\n"
        "reacted to your comment.\").",
        json::field<&Reacted::reaction>("reaction"));
  }
};

// Neither member is optional: a reply without its `urn` is refused, not read with an empty one.
struct Replied {
  std::string text;
  std::string urn;

  bool operator==(const Replied&) const = default;
  static constexpr auto describe() {
    return json::record<Replied>(
        "Replied to the comment with `text`, perhaps cut short, as the comment `urn` on LinkedIn.",
        json::field<&Replied::text>("text"), json::field<&Replied::urn>("urn"));
  }
};

// Deriving from the variant gives the type a `describe()` of its own while the inherited
// constructors still accept either alternative. A default Content holds the first one, a Reacted
// without a reaction, so the order matters. Equality comes from std::variant, which needs
// `operator==` on both alternatives.
struct Content : std::variant<Reacted, Replied> {
  using variant::variant;
  static constexpr auto describe() {
    // The words given to `kind` are the JSON format, independent of the C++ type names; another
    // word in `part` is refused. The `~` delimiter is needed for the URN line, whose text contains
    // a parenthesis followed by a quote and would end a plain raw string early.
    return json::tagged<Content>("part",
                                 "What a response is, with what it carries. In JSON, tagged by its part:\n"
                                 "\n"
                                 "```json\n"
                                 R"({ "part": "reaction", "reaction": "like" })"
                                 "\n"
                                 R"({ "part": "reaction", "reaction": null })"
                                 "\n"
                                 R"({ "part": "reply", "text": "Thanks, Karim!",)"
                                 "\n"
                                 R"~(  "urn": "urn:li:comment:(ugcPost:7350000000000000000,7350000000000000001)" })~"
                                 "\n"
                                 "```",
                                 json::kind<Reacted>("reaction"), json::kind<Replied>("reply"));
  }
};
QV_JSON(Content);

struct Person {
  std::string name;
  std::optional<std::string> url;

  bool operator==(const Person&) const = default;
  static constexpr auto describe() {
    // Closed, so a key other than these two, such as `headline`, fails the reading of the whole
    // response around it.
    return json::record<Person>(
               "Who made a response, as the notification names them, with their profile when it links one.\n"
               "\n"
               "```json\n"
               R"({ "name": "Dana Hollis", "url": "https://www.linkedin.com/in/dana-hollis" })"
               "\n"
               "```",
               json::field<&Person::name>("name"), json::field<&Person::url>("url"))
        .closed();
  }
};
QV_JSON(Person);

// Not closed, unlike Person: an unknown key beside its own is passed over and is lost when the
// response is written again.
struct Response {
  std::string id;
  std::string engagement_id;
  Content content;
  Person by;
  bool by_lead = false;
  // Needs 64 bits, as present-day times in milliseconds are far beyond 32. A fractional number
  // such as 5.5 is refused, not rounded.
  std::int64_t made_at = 0;
  std::int64_t created_at = 0;

  bool operator==(const Response&) const = default;
  static constexpr auto describe() {
    // Keys are written in this order. Since `content` is flattened, its own name does not appear,
    // and `part` with its companions comes between `engagementId` and `by`; a field added here
    // must not reuse `part`, `reaction`, `text` or `urn`.
    return json::record<Response>(
        "One response, as stored. In JSON, its content's fields sit beside the others:\n"
        "\n"
        "```json\n"
        R"({ "id": "…", "engagementId": "…", "part": "reaction", "reaction": "like",)"
        "\n"
        R"(  "by": { "name": "Dana Hollis", "url": "https://www.linkedin.com/in/dana-hollis" },)"
        "\n"
        R"(  "byLead": true, "madeAt": 1791000000000, "createdAt": 1791000000500 })"
        "\n"
        "```",
        json::field<&Response::id>("id"),
        json::field<&Response::engagement_id>("engagementId", "The user's comment it answers."),
        json::field<&Response::content>("content").flatten(), json::field<&Response::by>("by"),
        json::field<&Response::by_lead>("byLead", "Whether the lead made it: their profile is the one `by` links."),
        json::field<&Response::made_at>("madeAt", "About when it was made on LinkedIn, in milliseconds."),
        json::field<&Response::created_at>("createdAt"));
  }
};
QV_JSON(Response);

// A reply someone else wrote, whole, as a post's page shows it: the notification that told of it
// may have cut it short.
struct ShownReply {
  std::string urn;
  std::string text;

  bool operator==(const ShownReply&) const = default;
  static constexpr auto describe() {
    // Closed like Person: a key besides `urn` and `text` is refused.
    return json::record<ShownReply>(
               "A reply someone else wrote, as a post's page shows it, whole, its lines kept, as the Chrome\n"
               "extension reads it there.",
               json::field<&ShownReply::urn>("urn", "The reply, as its URN on LinkedIn."),
               json::field<&ShownReply::text>("text", "Its text as the page shows it."))
        .closed();
  }
};
QV_JSON(ShownReply);

}  // namespace quorvel::core::responses
