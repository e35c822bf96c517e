/*
 * Binds the command names of the review, engagements, schedules, feed and notes to methods of
 * three state classes: Review, Engagements and Notes. The names are what callers send, so a method
 * can be renamed freely while a changed string breaks the callers.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/engagements.hpp"
#include "state/notes.hpp"
#include "state/review.hpp"

namespace quorvel::commands {

void register_review_commands(Registry& r) {
  // The plain name "review" stands for the waiting shelf; the other two shelves are called by
  // their own names.
  r.add<"review">(&state::Review::waiting);
  r.add<"snoozed">(&state::Review::snoozed);
  r.add<"archived">(&state::Review::archived);
  r.add<"settle_activity">(&state::Review::settle);
  r.add<"snooze_activity">(&state::Review::snooze);
  r.add<"wake_activity">(&state::Review::wake);
  r.add<"archive_activity">(&state::Review::archive);
  r.add<"unarchive_activity">(&state::Review::unarchive);
  // Deleting goes by remove in the state classes, here as for engagements below.
  r.add<"delete_activity">(&state::Review::remove);
  r.add<"feed">(&state::Review::feed);
  r.add<"count_feed">(&state::Review::count_feed);
  r.add<"record_engagement">(&state::Engagements::record);
  r.add<"list_engagements">(&state::Engagements::list);
  r.add<"delete_engagement">(&state::Engagements::remove);
  r.add<"schedules">(&state::Engagements::schedules);
  r.add<"schedule_engagement">(&state::Engagements::schedule);
  r.add<"cancel_schedule">(&state::Engagements::cancel_schedule);
  r.add<"retry_schedule">(&state::Engagements::retry_schedule);
  r.add<"lead_notes">(&state::Notes::lead_notes);
  r.add<"add_note">(&state::Notes::add);
  r.add<"update_note">(&state::Notes::update);
  r.add<"remove_note">(&state::Notes::remove);
}

}  // namespace quorvel::commands
