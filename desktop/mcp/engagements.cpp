/*
 * Lists the tools that record, list, complete and delete what happened on a lead's post or
 * comment. Each row joins a tool's name and description to one method of the Engagements or
 * Responses service, so no tool has a body of its own here: the arguments are read into a record,
 * its members are handed to the method, and the result is answered as it is or through the adapter
 * that ends the row. The three tools meant for the extension alone that change something answer
 * with the activities they changed, while the two lists answer with the items found.
 */
#include "mcp/engagements.hpp"

#include "app_state.hpp"
#include "core/cards.hpp"
#include "core/json/codec.hpp"
#include "core/review.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/records.hpp"
#include "state/engagements.hpp"
#include "state/responses.hpp"

namespace quorvel::mcp {

// Each record marked with QV_JSON in engagements.hpp has its matching line here, so the two lists
// change together. ActivityItemArgs, which both list tools take, isn't declared in that header and
// so has no line. Responses is the one answer among them; the others are read from a tool's
// arguments.
QV_JSON_DEFINE(RecordEngagementArgs)
QV_JSON_DEFINE(ShownRepliesArgs)
QV_JSON_DEFINE(EngagementArgs)
QV_JSON_DEFINE(ByHandOnActivityArgs)
QV_JSON_DEFINE(Responses)
QV_JSON_DEFINE(Notified)

std::vector<Route> engagements_tools() {
  // In each call<...> the first pointer is the service's method and those after it are the
  // record's members passed to it, in that order, so a change to a method's parameters has to be
  // followed here. For record_by_hand that is kind, then linkedin_id, then made. In
  // record_engagement the last argument is fixed to the source claude: it is no member of the
  // record, so a caller can't name another source. Where a row ends with as<...>, that is the
  // record answered; delete_engagement ends with said<...> and answers a set sentence.
  return {
      tool("record_engagement",
           "Records an engagement the user made by hand on LinkedIn on a lead's post or comment (an activity, by "
           "its id from review or get_activity), as they tell you: a reaction to the post, a repost of it, a "
           "comment on it (a reply, for a lead's comment), or taking a reaction back, with its URN on LinkedIn when "
           "known. The same part still waiting in the queue is cancelled, so it never goes out twice. Works whether "
           "scheduling is on or off. Only for what the user says they did.",
           call<&state::Engagements::record_from, &RecordEngagementArgs::activity_id, &RecordEngagementArgs::made,
                fixed<quorvel::core::engagements::Source::claude>>),
      tool("list_engagements",
           "Lists what was done on LinkedIn on a lead's post or comment (an activity, by its id from get_activity "
           "or a proposal's activityId), the earliest first: each reaction (one taken back has undoneAt), repost "
           "and comment, with its source: 'schedule' (the app sent it through Zezarir), 'extension' (the Chrome "
           "extension saw the user do it), 'claude' (you recorded it with record_engagement) or 'manual' (the user "
           "recorded it in the app).",
           call<&state::Engagements::list, &ActivityItemArgs::activity_id>, as<core::review::Engagements>),
      tool("complete_replies",
          "Completes the replies to the user's comments recorded from LinkedIn's notifications with the whole text "
          "a post's page shows them with, by their URNs: each takes the page's text when it says more, or the same "
          "with its lines. Returns the activities it changed: none when the page shows no recorded reply. For the "
          "Chrome extension.",
          call<&state::Responses::complete, &ShownRepliesArgs::replies>, as<core::review::Recorded>),
      tool("list_responses",
          "Lists what people did in answer to the user's comments on a lead's post or comment (an activity, by its "
          "id from get_activity or a proposal's activityId), the earliest first, as LinkedIn's notifications told "
          "the Chrome extension: each reaction to a comment (its kind, or null when LinkedIn did not name it) and "
          "each reply (its text, perhaps cut short), with the engagementId of the comment it answers, who made it "
          "(name, profile url) and byLead, whether the lead did.",
          call<&state::Responses::list, &ActivityItemArgs::activity_id>, as<Responses>),
      tool("delete_engagement",
           "Deletes an engagement recorded by mistake (by its id from list_engagements), e.g. one the user says "
           "they never made. Refused for one the app sent through Zezarir, which is on LinkedIn for sure. Only when "
           "the user asks.",
           call<&state::Engagements::remove, &EngagementArgs::engagement_id>, said<"Deleted.">),
      tool("record_by_hand_on_activity",
           "Records what the user made by hand on a lead's post or comment, named by LinkedIn's id for it (a post's "
           "activity id, \"7515743575968473088\" from urn:li:activity:7515743575968473088; a comment's id, "
           "\"7516091798717480963\" from urn:li:comment:(activity:…,7516091798717480963)), as the Chrome extension "
           "sees it in LinkedIn's own requests: an engagement on each lead activity with that id, as "
           "record_engagement does; a reply to the lead's comment is a comment on it. Returns the activities it "
           "changed: none for one no lead wrote, or one already recorded. For the Chrome extension; Claude uses "
           "record_engagement.",
           call<&state::Engagements::record_by_hand, &ByHandOnActivityArgs::kind, &ByHandOnActivityArgs::linkedin_id,
                &ByHandOnActivityArgs::made>, as<core::review::Recorded>),
      tool("record_response",
          "Records a response to one of the user's comments on a lead's post or comment, as a LinkedIn "
          "notification tells it: a reaction to the comment (its kind, or null when LinkedIn does not name it) or "
          "a reply, by whom and about when. Recorded on the comment engagement it answers, found by the comment's "
          "URN, else by its text as the notification shows it; a comment on a lead's post known only from its "
          "notification is recorded as an engagement too, and its text cut short is completed by a fuller one. "
          "Returns the activities it changed: none for a response already recorded, or a comment on no lead's "
          "activity. For the Chrome extension; Claude reads them with list_responses.",
          call<&state::Responses::record, &Notified::comment_urn, &Notified::comment_text, &Notified::response,
               &Notified::by, &Notified::made_at>, as<core::review::Recorded>),
  };
}

}  // namespace quorvel::mcp
