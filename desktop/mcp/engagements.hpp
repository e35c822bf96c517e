/*
 * Declares the records that the engagement tools read their arguments into, and the one that
 * list_responses answers with. Each record holds plain members and a describe() that ties every
 * member to its JSON name and its description, so reading, writing and the listed schema come from
 * one place. A member added to a struct without a field in describe() stays out of the JSON. The
 * argument records end with closed(), which allows no members beyond those described; the answer
 * record, Responses, doesn't.
 */
#pragma once
// The arguments and answers of the tools on engagements: what the member made by hand on LinkedIn,
// the engagements and the responses of one activity, the replies a post's page shows, and the
// deletion of an engagement recorded by mistake.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/cards.hpp"
#include "core/engagements.hpp"
#include "core/json/record.hpp"
#include "core/responses.hpp"
#include "core/review.hpp"
#include "mcp/answers.hpp"
#include "mcp/records.hpp"
#include "mcp/review.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;

struct RecordEngagementArgs {
  std::string activity_id;
  // One member covers every kind of action, told apart by `part` in the JSON. What goes beside it
  // depends on the part: a reaction names its kind, a repost has a URN that may be null, a comment
  // has its text and such a URN, and an unreaction has nothing more.
  quorvel::core::engagements::ByHand made;
  static constexpr auto describe() {
    return json::record<RecordEngagementArgs>(
               "", json::field<&RecordEngagementArgs::activity_id>("activityId",
                                                                   "The activity's id, from review or get_activity."),
               json::field<&RecordEngagementArgs::made>(
                   "made", "What the user made, by its part: `{ \"part\": \"reaction\", \"reaction\": \"celebrate\" }`, "
                           "`{ \"part\": \"repost\", \"urn\": null }`, `{ \"part\": \"comment\", \"text\": \"Well "
                           "said!\", \"urn\": null }` or `{ \"part\": \"unreaction\" }`."))
        .closed();
  }
};
QV_JSON(RecordEngagementArgs);

struct ShownRepliesArgs {
  // A reply is matched by its URN, so each entry carries both the URN and the whole text the page
  // shows.
  std::vector<quorvel::core::responses::ShownReply> replies;
  static constexpr auto describe() {
    return json::record<ShownRepliesArgs>(
               "", json::field<&ShownRepliesArgs::replies>(
                       "replies",
                       "The replies others wrote that a post's page shows, each with its URN and its whole text."))
        .closed();
  }
};
QV_JSON(ShownRepliesArgs);

struct EngagementArgs {
  // The id of one engagement, not of the activity it was made on: an activity can hold several
  // engagements, and only the one named is deleted.
  std::string engagement_id;
  static constexpr auto describe() {
    return json::record<EngagementArgs>(
               "", json::field<&EngagementArgs::engagement_id>("engagementId",
                                                               "The engagement's id, from list_engagements."))
        .closed();
  }
};
QV_JSON(EngagementArgs);

// Named by LinkedIn's id of the post or comment, as the extension sees it in LinkedIn's requests.
struct ByHandOnActivityArgs {
  // The braces zero the kind, so a record that hasn't been read into yet holds a defined value.
  quorvel::core::activities::Kind kind{};
  // For a comment this is the second id in its URN, not the post's id before it:
  // urn:li:comment:(activity:7515389700782817280,7516091798717480963) gives 7516091798717480963.
  // It is kept as text because an id of 19 digits is past 2^53, above which a JavaScript number
  // can't hold every integer exactly.
  std::string linkedin_id;
  quorvel::core::engagements::ByHand made;
  static constexpr auto describe() {
    return json::record<ByHandOnActivityArgs>(
               "",
               json::field<&ByHandOnActivityArgs::kind>(
                   "kind", "What the user engaged with: the lead's \"post\", or their \"comment\"."),
               json::field<&ByHandOnActivityArgs::linkedin_id>(
                   "linkedinId",
                   "LinkedIn's id of it: for a post, its activity id, \"7515743575968473088\" in "
                   "urn:li:activity:7515743575968473088; for a comment, its comment id, \"7516091798717480963\" in "
                   "urn:li:comment:(activity:7515389700782817280,7516091798717480963)."),
               json::field<&ByHandOnActivityArgs::made>("made", "What the user made, as in record_engagement."))
        .closed();
  }
};
QV_JSON(ByHandOnActivityArgs);

// Wraps the list in an object, so the answer in JSON is a `responses` member holding the array
// rather than a bare array.
struct Responses {
  std::vector<quorvel::core::responses::Response> responses;
  static constexpr auto describe() {
    return json::record<Responses>(
        "What people did in answer to the user's comments on an activity, as list_responses returns it.",
        json::field<&Responses::responses>("responses"));
  }
};
QV_JSON(Responses);

// What a LinkedIn notification tells of a response to one of the member's comments. The body
// tidies it before it is sent; the comment's URN is taken as given, never trimmed.
struct Notified {
  // Holds the post's id as well as the comment's, and is the first thing the comment is looked up
  // by; the text below serves when the URN finds nothing.
  std::string comment_urn;
  // May be only the beginning of the comment, ending in "…", so it can't be compared with the
  // whole text for equality. No value means the notification showed no text, which is null in the
  // JSON.
  std::optional<std::string> comment_text;
  quorvel::core::responses::Content response;
  quorvel::core::responses::Person by;
  // An approximate time: a notification that says "12m" names a minute at best, so two reports of
  // the same response can carry different values.
  std::int64_t made_at = 0;
  static constexpr auto describe() {
    // The description holds a full example in JSON because the record nests two others: `response`
    // has its own `part`, as `made` does in the records above, and `by` holds a name and a profile
    // address.
    return json::record<Notified>(
               "What a LinkedIn notification tells of a response to one of the user's comments, as the\n"
               "Chrome extension reads it on the notifications page (\"Dana Hollis likes your comment: …\").\n"
               "In JSON:\n\n```json\n"
               R"j({ "commentUrn": "urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)", )j"
               R"("commentText": "Congratulations on the launch, the…", )"
               R"("response": { "part": "reaction", "reaction": "like" }, )"
               R"("by": { "name": "Dana Hollis", "url": "https://www.linkedin.com/in/dana-hollis" }, )"
               R"("madeAt": 1791000000000 })"
               "\n```",
               json::field<&Notified::comment_urn>(
                   "commentUrn", "The user's comment answered, as LinkedIn names it, with the post it is on."),
               json::field<&Notified::comment_text>(
                   "commentText",
                   "The comment's text as the notification shows it, perhaps cut short (\"…\"); null when it shows "
                   "none."),
               json::field<&Notified::response>("response", "What was made in answer to it."),
               json::field<&Notified::by>("by", "Who made it."),
               json::field<&Notified::made_at>(
                   "madeAt", "About when, in milliseconds, as the notification tells it (\"12m\" ago)."))
        .closed();
  }
};
QV_JSON(Notified);

}  // namespace quorvel::mcp
