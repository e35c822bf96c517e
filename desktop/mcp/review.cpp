/*
 * Offers the review shelves and the actions on them as tools. The three listing tools differ in
 * the shelf they name and share shelf_page, which reads a page from the review service and passes
 * it to fit_cards, where it is cut to size and written as text. The other tools have no body here:
 * review_tools binds them straight to methods of the state services, so the rules for refusing an
 * action lie with those services.
 */
#include "mcp/review.hpp"

#include <string>
#include <utility>

#include "app_state.hpp"
#include "core/cards.hpp"
#include "core/json/codec.hpp"
#include "core/review.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/records.hpp"
#include "mcp/router.hpp"
#include "state/engagements.hpp"
#include "state/review.hpp"
#include "state/status.hpp"

namespace quorvel::mcp {

namespace records = quorvel::core::review;

// Goes with QV_JSON in the header: an arguments type declared there needs its line here as well.
QV_JSON_DEFINE(ReviewArgs)
QV_JSON_DEFINE(CommentUrnsArgs)

namespace {

// A coroutine, so cursor and the other values are taken by copy or move and live in its frame
// across the wait. The server is held by reference and must outlive the task.
Task<Written<records::CardPage>> shelf_page(Server& server, records::Shelf shelf,
                                   std::optional<core::activities::Importance> importance,
                                   std::optional<std::string> cursor, std::optional<std::uint32_t> limit) {
  // The limit is still optional at this point; page_limit turns it into the size the service is
  // asked for, so every shelf follows the same rule.
  auto reading =
      server.state()->service<state::Review>().cards(shelf, importance, std::move(cursor), page_limit(limit));
  // A failed reading ends the coroutine here with its error, so fit_cards is given a page that was
  // really read.
  QV_CO_TRY(auto page, co_await std::move(reading));
  co_return fit_cards(std::move(page));
}

}  // namespace

// Takes the page by value because it is cut in place and then moved into the result. A caller can
// pass a smaller budget than the default to see the cut happen with few cards.
Written<records::CardPage> fit_cards(records::CardPage page, std::size_t budget) {
  // Measuring changes page.activities and page.next, so it must come before anything that reads
  // them. With cards a, b and c and room for two, activities keeps a and b, texts holds those two,
  // and next becomes c's id, which the lambda supplies. The following page then starts at c, and
  // no card is lost or shown twice.
  const auto texts =
      fit::measured_page(page.activities, page.next, [](const records::ActivityCard& card) { return card.activity.id; },
                         budget);
  // The page written without its cards, "activities" first as an empty list, then the cards put in it.
  std::string text = fit::page_text(core::json::write_text(records::CardPage{{}, page.next}), texts);
  // The page may be moved away only now, since the text above still needed its next. Both halves
  // describe the same cut: the cards in one are the cards in the other.
  return {std::move(page), std::move(text)};
}

// Not a coroutine itself: it hands back shelf_page's task. The cursor is moved into that task's
// own parameter, so nothing refers to args once this returns.
Task<Written<records::CardPage>> waiting_review(Server& server, ReviewArgs args) {
  return shelf_page(server, records::Shelf::waiting, args.importance, std::move(args.cursor), args.limit);
}

// CursorArgs has no importance to pass on, so nullopt asks for the shelf at every level.
Task<Written<records::CardPage>> list_snoozed(Server& server, CursorArgs args) {
  return shelf_page(server, records::Shelf::snoozed, std::nullopt, std::move(args.cursor), args.limit);
}

// Same path as the snoozed shelf, so a change to paging or cutting in shelf_page reaches this list
// too.
Task<Written<records::CardPage>> list_archived(Server& server, CursorArgs args) {
  return shelf_page(server, records::Shelf::archived, std::nullopt, std::move(args.cursor), args.limit);
}

// Two kinds of handler: the listing tools give a function taking the server and its arguments,
// while call builds one from a service method and, where it needs input, the one field to pass it.
// Thus delete_activity passes activity_id to Review::remove, and count_to_review passes nothing to
// Dashboard::to_review. The descriptions are text for the client and refer to other tools,
// arguments and answer keys by name, so renaming any of these means changing the wording here as
// well.
std::vector<Route> review_tools() {
  return {
      tool(
          "review",
          "Lists the lead activities waiting for the user's review, the most important first, then newest: each "
          "post or comment with what you proposed for it, what is scheduled for it (each schedule with its status: "
          "scheduled, sending, done, failed or cancelled), what was done on LinkedIn (its engagements) and what "
          "people did in answer to the user's comments (its responses, as list_responses). An activity leaves the "
          "list once settled (settle_activity). `importance` keeps one level only (high, medium or low; one not "
          "ranked counts as medium), as the To review sub-tabs show them; get_status counts each level "
          "(`toReview.byImportance`). A page at a time: pass a page's `next` as `cursor` for the next one, with "
          "the same `importance`; `next` is null after the last.", &waiting_review),
      tool(
          "list_snoozed",
          "Lists the lead activities the user snoozed out of their review until later (snooze_activity), as review "
          "shows them and in its order: each back in review on its own the next day. A page at a time: pass a "
          "page's `next` as `cursor` for the next one; `next` is null after the last.", &list_snoozed),
      tool(
          "snooze_activity",
          "Snoozes a lead activity (by its id from review) out of the user's review until tomorrow, the start of "
          "the next local day, when it is back in review on its own; to leave it for another day without settling "
          "it, as when one lead posted many times today. Snoozing it again then moves it a day on. Refused for one "
          "settled. Only when the user asks.", call<&state::Review::snooze, &ActivityItemArgs::activity_id>),
      tool(
          "wake_activity",
          "Wakes a snoozed lead activity (by its id from list_snoozed): back in the user's review now, rather than "
          "tomorrow. Refused for one not snoozed. Only when the user asks.",
          call<&state::Review::wake, &ActivityItemArgs::activity_id>),
      tool(
          "count_to_review",
          "How many lead activities wait for the user's review: `total`, and `byImportance` at each level "
          "(`high`, `medium` with those not ranked yet, `low`), which add up to it; as review lists them with "
          "`importance`; and how many the user `snoozed` until later (list_snoozed) and `archived` "
          "(list_archived), in none of those. The same as get_status's `toReview`, for the Chrome extension's "
          "panel, which shows them as To review's tabs.", call<&state::Dashboard::to_review>),
      tool("activities_for_comments",
           "Lists the lead activities the user's comments are on, by the comments' URNs on LinkedIn "
           "(urn:li:comment:(activity:…,…) or (ugcPost:…,…)), in their order, each once, as review shows them: with "
           "its engagements and responses. A comment not recorded, on no lead's activity, is passed over. For the "
           "Chrome extension's panel beside LinkedIn's notifications page; Claude uses review, list_engagements and "
           "list_responses.",
           call<&state::Engagements::activities_for_comments, &CommentUrnsArgs::comment_urns>, as<core::review::Review>),
      tool(
          "settle_activity",
          "Settles a lead activity (by its id from review or get_activity): the user engaged with it, or chose not "
          "to, and it leaves their review, or Writing when writing its proposal failed. What is still scheduled for "
          "it goes out all the same. Only when the user asks.",
          call<&state::Review::settle, &ActivityItemArgs::activity_id>),
      tool(
          "list_archived",
          "Lists the lead activities the user archived out of their review (archive_activity), as review shows "
          "them and in its order, until unarchived or deleted. A page at a time: pass a page's `next` as `cursor` "
          "for the next one; `next` is null after the last.", &list_archived),
      tool(
          "archive_activity",
          "Archives a lead activity (by its id from review or list_snoozed) out of the user's review, snoozed or "
          "not, until unarchived (unarchive_activity) or deleted (delete_activity); listed by list_archived. What "
          "is still scheduled for it goes out all the same. Refused for one settled, deleted or archived already. "
          "Only when the user asks.", call<&state::Review::archive, &ActivityItemArgs::activity_id>),
      tool(
          "unarchive_activity",
          "Unarchives a lead activity (by its id from list_archived): back in the user's review now, waiting. "
          "Refused for one not archived. Only when the user asks.",
          call<&state::Review::unarchive, &ActivityItemArgs::activity_id>),
      tool(
          "delete_activity",
          "Deletes a lead activity (by its id), archived or not: out of the review, the archive, the feed and its "
          "lead's profile for good, and never collected again. It cannot be undone. Refused for one deleted "
          "already. Only when the user asks.", call<&state::Review::remove, &ActivityItemArgs::activity_id>),
  };
}

}  // namespace quorvel::mcp
