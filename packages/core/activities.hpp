/*
 * Defines the feed's Activity and the records nested in it, each with a describe function that
 * gives its members their JSON names and notes. An Activity joins facts from several moments: what
 * was collected about the lead and the post, what was judged when the proposal was written, and
 * what the user did in review. Most of the later facts are optionals, and an empty one means that
 * step has not happened or does not apply. The reactions, stage, media and proposal status come
 * from their own headers.
 */
#pragma once
// A lead's activity as the API server keeps it: a post (a repost included), a comment or a reaction,
// with the lead who did it, where the member's review of it stands and what its proposal added.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/engagements.hpp"
#include "core/json/record.hpp"
#include "core/media.hpp"
#include "core/proposals.hpp"
#include "core/stages/stage.hpp"

namespace quorvel::core::activities {

// A repost is a post that has a target.
enum class Kind : std::uint8_t { post, comment, reaction };
// These words are the JSON form, so an enumerator can be renamed in C++ freely while a word can't
// change without breaking what reads it.
constexpr auto describe(Kind) {
  using enum Kind;
  return json::enumeration<Kind>("", json::word(post, "post"), json::word(comment, "comment"),
                                 json::word(reaction, "reaction"));
}
QV_JSON(Kind);

// An activity not judged yet has none: there is no word for it.
enum class Importance : std::uint8_t { high, medium, low };
// The enumerators run from most to least important, so high < low holds in C++, and an ascending
// sort puts the most important first.
constexpr auto describe(Importance) {
  using enum Importance;
  return json::enumeration<Importance>("", json::word(high, "high"), json::word(medium, "medium"),
                                       json::word(low, "low"));
}
QV_JSON(Importance);

// One entry of Engagement::kinds; the count belongs to this kind alone, not to the post as a
// whole.
struct ReactionCount {
  engagements::Reaction reaction{};
  std::int64_t count = 0;

  bool operator==(const ReactionCount&) const = default;
  static constexpr auto describe() {
    return json::record<ReactionCount>("How many gave the post one kind of reaction.",
                                       json::field<&ReactionCount::reaction>("reaction"),
                                       json::field<&ReactionCount::count>("count"));
  }
};
QV_JSON(ReactionCount);

// The four counts of a post; not the engagement made on LinkedIn (engagements::Engagement).
struct Engagement {
  // A total stored in its own right and not summed from kinds here: with kinds of 9 and 3 one
  // would expect 12, but code that changes one must see to the other.
  std::int64_t reactions = 0;
  std::int64_t comments = 0;
  std::int64_t shares = 0;
  std::vector<ReactionCount> kinds;

  // The order of kinds counts: the same kinds and counts in another order compare as different.
  bool operator==(const Engagement&) const = default;
  static constexpr auto describe() {
    return json::record<Engagement>(
        "How a post is doing: its reactions in all (LinkedIn calls them likes), comments and reposts,\n"
        "and its reactions by kind, the most given first, without the kinds nobody gave. For a\n"
        "repost, the original post's. Stored in the activity's `*_count` columns.",
        json::field<&Engagement::reactions>("reactions"), json::field<&Engagement::comments>("comments"),
        json::field<&Engagement::shares>("shares"), json::field<&Engagement::kinds>("kinds"));
  }
};
QV_JSON(Engagement);

// The counts stand in the object itself, countedAt after them.
struct Counted {
  // Flattened in describe, so the JSON reads {"reactions": 12, "comments": 3, ..., "countedAt":
  // ...} with no "engagement" level inside it. The names in Engagement must therefore stay
  // different from "countedAt".
  Engagement engagement;
  std::int64_t counted_at = 0;

  bool operator==(const Counted&) const = default;
  static constexpr auto describe() {
    return json::record<Counted>(
        "A post's engagement and when it was counted: when the run that last found the post stored\n"
        "it. The counts only change when a run finds the post again, so they say as much about how\n"
        "long it had been up then as about how well it does.",
        json::field<&Counted::engagement>("engagement").flatten(), json::field<&Counted::counted_at>("countedAt"));
  }
};
QV_JSON(Counted);

// Only the url is sure to be there. The text and the author's details are optional one by one, so
// having a name doesn't mean having a picture or a page.
struct Target {
  std::string url;
  std::optional<std::string> text;
  std::optional<std::string> author;
  std::optional<std::string> author_picture;
  std::optional<std::string> author_url;

  bool operator==(const Target&) const = default;
  static constexpr auto describe() {
    return json::record<Target>(
        "The post a comment or reaction was made on.", json::field<&Target::url>("url"),
        json::field<&Target::text>("text"), json::field<&Target::author>("author"),
        json::field<&Target::author_picture>("authorPicture",
                                             "The author's profile picture; the link expires after a few weeks."),
        json::field<&Target::author_url>(
            "authorUrl", "The author's LinkedIn page, a person's or a company's, without tracking parameters."));
  }
};
QV_JSON(Target);

struct Activity {
  std::string id;
  std::string lead_id;
  std::optional<std::string> lead_name;
  std::string lead_url;
  std::optional<std::string> lead_picture;
  // Marked or_default in describe, as lead_tags is: a reply without the key still decodes, here to
  // an empty optional and there to an empty list.
  std::optional<stages::stage::Stage> lead_stage;
  std::vector<std::string> lead_tags;
  Kind kind{};
  std::string url;
  std::optional<std::string> text;
  // When the lead did it, if known, while created_at is when it was first seen and has no empty
  // state. Something posted at 1,000 and found at 5,000 has those two values, so code that sorts
  // by this one needs an answer for an empty time.
  std::optional<std::int64_t> occurred_at;
  // With kind it tells a repost from the lead's own post: both are Kind::post, and only the repost
  // has a target.
  std::optional<Target> target;
  media::Media media;
  std::optional<std::string> summary;
  // Empty means not judged, which must not be read as low.
  std::optional<Importance> importance;
  std::vector<std::string> tags;
  // Empty means there are no counts; a post counted with nothing on it has a value whose numbers
  // are 0.
  std::optional<Counted> engagement;
  std::int64_t created_at = 0;
  // This and the next two are separate marks, and the type doesn't rule out several being set, so
  // a reader checks each one.
  std::optional<std::int64_t> settled_at;
  // A time to compare with the clock, not a flag, as it can stay set once it has passed: with
  // 5,000 here, the activity is out of review at 4,000 and back at 6,000.
  std::optional<std::int64_t> snoozed_until;
  std::optional<std::int64_t> archived_at;
  // Set and cleared together with proposal_status. Only the id and the status are here, so showing
  // the proposal's text takes another read.
  std::optional<std::string> proposal_id;
  std::optional<proposals::Status> proposal_status;

  // Compares every field, nested records included, so a new count or a snooze makes two copies of
  // one activity unequal. Compare the ids to ask whether it is the same one.
  bool operator==(const Activity&) const = default;
  static constexpr auto describe() {
    // Each member is tied by pointer to its JSON name, lead_id to "leadId". A member added to the
    // struct but not listed here stays out of the JSON.
    return json::record<Activity>(
        "An activity in the feed, with the lead who did it.", json::field<&Activity::id>("id"),
        json::field<&Activity::lead_id>("leadId"), json::field<&Activity::lead_name>("leadName"),
        json::field<&Activity::lead_url>("leadUrl"),
        json::field<&Activity::lead_picture>("leadPicture", "The lead's profile picture, as the latest scrape found it."),
        json::field<&Activity::lead_stage>(
            "leadStage",
            "The lead's stage in the cycle from the first comment to a customer (docs/warm.md), as the\n"
            "API decided it, shown as its coloured icon beside their name; `None` until first decided,\n"
            "and from an API that sends none yet (`default`).")
            .or_default(),
        json::field<&Activity::lead_tags>(
            "leadTags",
            "The names of the org's lead tags on the lead (\"Decision maker\"), in the order the tags\n"
            "were added: who the lead is, beside the activity's own `tags`. Empty for an untagged\n"
            "lead, and from an API that sends none yet (`default`).")
            .or_default(),
        json::field<&Activity::kind>("kind"), json::field<&Activity::url>("url"), json::field<&Activity::text>("text"),
        json::field<&Activity::occurred_at>("occurredAt"), json::field<&Activity::target>("target"),
        json::field<&Activity::media>(
            "media",
            "What the post shows besides its text (photos, a video's cover, a document's pages, the\n"
            "card of a link or job), read from the stored Apify item (src/media): the lead's own\n"
            "post's, or, for a comment or repost, the post it was on. Images whose links expired are\n"
            "left out."),
        json::field<&Activity::summary>(
            "summary",
            "What a post is about, in one or two Arabic sentences, written with its proposal\n"
            "(src/engagement); `None` for a comment, and until the proposal is written."),
        json::field<&Activity::importance>(
            "importance",
            "How much it matters to the user, judged with its proposal; `None` until the proposal is\n"
            "written, and for one written before importance existed."),
        json::field<&Activity::tags>(
            "tags",
            "The names of the user's tags Claude attached to it with its proposal, in the order the\n"
            "user added them; empty when none fits, or until the proposal is written."),
        json::field<&Activity::engagement>(
            "engagement",
            "How a post is doing, as last counted; `None` for a comment, and for a post whose item\n"
            "had no counts."),
        json::field<&Activity::created_at>("createdAt", "When we first saw it."),
        json::field<&Activity::settled_at>(
            "settledAt",
            "When the user settled it, having engaged with it or chosen not to; `None` while it waits\n"
            "in their review."),
        json::field<&Activity::snoozed_until>(
            "snoozedUntil",
            "Until when the user snoozed it, in milliseconds: it is out of their review until then,\n"
            "and back after on its own. `None` for one never snoozed, or woken since."),
        json::field<&Activity::archived_at>(
            "archivedAt",
            "When the user archived it out of their review, onto its Archived shelf; `None` for one\n"
            "in it."),
        json::field<&Activity::proposal_id>(
            "proposalId",
            "The proposal answering it, and where it stands; both `None` when it has none (a reaction,\n"
            "or an activity collected before proposals existed). The proposal itself is read on demand."),
        json::field<&Activity::proposal_status>("proposalStatus"));
  }
};
QV_JSON(Activity);

}  // namespace quorvel::core::activities
