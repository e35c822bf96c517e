/*
 * Reason is a variant whose index says which part of the rule decided and whose alternative
 * carries the numbers behind it. Its alternatives, the Rule enumeration and the kinds in its
 * describe() are three parallel lists, so adding or moving an entry means changing all three in
 * step. The payload structs are plain data, each with a describe() that ties its fields to JSON
 * names.
 */
#pragma once
// Which part of the stage rule decided a lead's stage, with the counts and times it decided by, as
// the API server answers them.

#include <cstdint>
#include <variant>

#include "core/json/record.hpp"

namespace quorvel::core::stages::reason {

// The three kinds add up to the signals the warm rule asks for: 1 reply, 1 reaction and 0 views
// make 2, which meets a `signals` of 2 with the needed reply among them.
struct LeadCounts {
  std::uint32_t replies = 0;
  std::uint32_t reactions = 0;
  std::uint32_t views = 0;

  static constexpr auto describe() {
    return json::record<LeadCounts>("The lead's signals toward the owner in the window, by kind.",
                                    json::field<&LeadCounts::replies>("replies", "Its replies to the owner's comments."),
                                    json::field<&LeadCounts::reactions>("reactions",
                                                                        "Its reactions to the owner's comments."),
                                    json::field<&LeadCounts::views>("views", "Its views of the owner's profile."))
        .closed();
  }
};
QV_JSON(LeadCounts);

// The warm rule's `comments` number speaks of comments alone, so 2 comments and 3 reactions count
// as 2 toward it, not 5.
struct OwnerCounts {
  std::uint32_t comments = 0;
  std::uint32_t reactions = 0;

  static constexpr auto describe() {
    return json::record<OwnerCounts>(
               "The owner's engagements on the lead's activities in the window, by part.",
               json::field<&OwnerCounts::comments>("comments", "Their comments, replies to the lead's comments included."),
               json::field<&OwnerCounts::reactions>("reactions", "Their reactions."))
        .closed();
  }
};
QV_JSON(OwnerCounts);

// Refuses other members, so a reason carries it as the payload of its kind, its members beside the
// reason's `rule`, and no schema defines it on its own.
struct WindowCounts {
  LeadCounts lead;
  OwnerCounts owner;
  // Signed and 64 bits wide: present-day times in milliseconds are far over what 32 bits hold, and
  // times before 1970 are negative. With `window_days` at 30 the window spans 30 * 86400000 =
  // 2592000000 ms, so 1792540800000 belongs to a decision made at 1795132800000.
  std::int64_t since = 0;

  static constexpr auto describe() {
    return json::record<WindowCounts>(
               "What the lead and the owner did toward each other, counted within the rule's window\n"
               "(`warm.window_days`) up to when the stage was decided.",
               json::field<&WindowCounts::lead>("lead", "What the lead did toward the owner: its signals."),
               json::field<&WindowCounts::owner>("owner", "What the owner did on the lead's activities."),
               json::field<&WindowCounts::since>(
                   "since", "When the window began, in milliseconds: the rule's `window_days` before it was decided."))
        .closed();
  }
};
QV_JSON(WindowCounts);

// The reasons that carry nothing but their `rule`; other members beside it are passed over.
struct Bare {
  static constexpr auto describe() { return json::record<Bare>("").closed_in_schema_only(); }
};
QV_JSON(Bare);

// Serves both invitation kinds, so only the variant's index tells them apart. With `invite_days`
// at 30, 29 days pending is invitation-pending and exactly 30 is invitation-stale.
struct Invitation {
  std::int64_t since = 0;
  static constexpr auto describe() {
    return json::record<Invitation>("", json::field<&Invitation::since>("since")).closed();
  }
};
QV_JSON(Invitation);

// Reaches back to the lead's last signal instead of a fixed window, so its `comments` can differ
// from the `owner.comments` a WindowCounts would give for the same lead.
struct Silence {
  std::uint32_t comments = 0;
  std::int64_t since = 0;
  static constexpr auto describe() {
    return json::record<Silence>("", json::field<&Silence::comments>("comments"), json::field<&Silence::since>("since"))
        .closed();
  }
};
QV_JSON(Silence);

// The variants in the order the rule tries them; several share one payload, so they are told apart
// by index (the enumeration below names the indices).
struct Reason : std::variant<Bare, Bare, Bare, Bare, Invitation, Invitation, WindowCounts, WindowCounts, Silence,
                             WindowCounts, Bare> {
  using variant::variant;

  // Each value must equal the index of its alternative, counting from 0: `invitation_stale` is 5,
  // `unanswered` 8, `untouched` 10.
  enum class Rule : std::uint8_t {
    archived,
    converted,
    messaged,
    connected,
    invitation_pending,
    invitation_stale,
    replied_and_returned,
    noticed_effort,
    unanswered,
    engaged,
    untouched,
  };
  // A default-constructed Reason holds the first alternative and so reports `archived`. A payload
  // type that occurs more than once has to be constructed by index, as with std::in_place_index<6>
  // for replied-and-returned, and std::get by that type does not compile.
  Rule rule() const { return static_cast<Rule>(index()); }

  // Each kind names the payload type found at the same index of the variant, and its text is the
  // enumerator with hyphens for underscores. Swapping two kinds that share a payload would still
  // compile, so the compiler does not guard this order.
  static constexpr auto describe() {
    return json::tagged<Reason>(
        "rule",
        "Which part of the rule decided a lead's stage, with the counts and times it decided by. In\n"
        "JSON its `rule` is kebab-case text, beside them: `{ \"rule\": \"invitation-pending\", \"since\":\n"
        "1793000000000 }`, or `{ \"rule\": \"replied-and-returned\", \"lead\": { \"replies\": 1, \"reactions\":\n"
        "1, \"views\": 0 }, \"owner\": { \"comments\": 2, \"reactions\": 3 }, \"since\": 1792540800000 }`.",
        json::kind<Bare>("archived", "The lead is archived: abandoned."),
        json::kind<Bare>("converted", "A member marked it converted."),
        json::kind<Bare>("messaged", "Connected, and a member marked the first message sent: messaged."),
        json::kind<Bare>("connected",
                         "Its page says it is connected with the owner, and no message is marked yet: connected."),
        json::kind<Invitation>("invitation-pending",
                               "The owner's invitation has been pending `since` then, not yet the rule's `invite_days`:\n"
                               "invited."),
        json::kind<Invitation>("invitation-stale",
                               "The owner's invitation has been pending `since` then, the rule's `invite_days` or more:\n"
                               "cold."),
        json::kind<WindowCounts>("replied-and-returned",
                                 "Warm by the rule's first part: in the window, a reply and enough signals in all."),
        json::kind<WindowCounts>("noticed-effort",
                                 "Warm by the rule's second part: in the window, a signal after enough comments."),
        json::kind<Silence>("unanswered",
                            "Cold for its silence: the owner's `comments` since the lead's last signal, and when that\n"
                            "silence began (the last signal, or the first of those comments when none ever came)."),
        json::kind<WindowCounts>("engaged", "Engaged, and warm by neither part: warming."),
        json::kind<Bare>("untouched", "The owner never engaged: new."));
  }
};
QV_JSON(Reason);

}  // namespace quorvel::core::stages::reason
