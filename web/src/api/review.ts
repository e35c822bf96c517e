import { call } from "../ipc/call";
import {
  type ActivitiesKind,
  AddNoteAnswer,
  ArchiveActivityAnswer,
  ArchivedAnswer,
  type ByHand,
  CancelScheduleAnswer,
  CountFeedAnswer,
  DeleteActivityAnswer,
  DeleteEngagementAnswer,
  type Engage,
  FeedAnswer,
  type FeedQuery,
  type Importance,
  LeadNotesAnswer,
  ListEngagementsAnswer,
  RecordEngagementAnswer,
  RemoveNoteAnswer,
  RetryScheduleAnswer,
  ReviewAnswer,
  ScheduleEngagementAnswer,
  SchedulesAnswer,
  type SchedulesStatus,
  SettleActivityAnswer,
  SnoozeActivityAnswer,
  SnoozedAnswer,
  UnarchiveActivityAnswer,
  UpdateNoteAnswer,
  WakeActivityAnswer,
} from "../ipc/generated";

// The review: its shelves a page of cards at a time, the actions on one activity (each answering the
// activity's refreshed card, to put in place of the old one), engagements by hand, schedules, the
// feed and a lead's notes. Writes announce `activities`, `engagements`, `schedules` or `leads`, after
// which the page asks again.
export const reviewApi = {
  review: (importance?: Importance | null, from?: string | null) => call(ReviewAnswer, "review", { importance, from }),
  snoozed: (from?: string | null) => call(SnoozedAnswer, "snoozed", { from }),
  archived: (from?: string | null) => call(ArchivedAnswer, "archived", { from }),
  settleActivity: (activityId: string) => call(SettleActivityAnswer, "settle_activity", { activityId }),
  snoozeActivity: (activityId: string) => call(SnoozeActivityAnswer, "snooze_activity", { activityId }),
  wakeActivity: (activityId: string) => call(WakeActivityAnswer, "wake_activity", { activityId }),
  archiveActivity: (activityId: string) => call(ArchiveActivityAnswer, "archive_activity", { activityId }),
  unarchiveActivity: (activityId: string) => call(UnarchiveActivityAnswer, "unarchive_activity", { activityId }),
  deleteActivity: (activityId: string) => call(DeleteActivityAnswer, "delete_activity", { activityId }),
  recordEngagement: (activityId: string, made: ByHand) =>
    call(RecordEngagementAnswer, "record_engagement", { activityId, made }),
  listEngagements: (activityId: string) => call(ListEngagementsAnswer, "list_engagements", { activityId }),
  deleteEngagement: (id: string) => call(DeleteEngagementAnswer, "delete_engagement", { id }),
  schedules: (statuses: SchedulesStatus[], from?: string | null) =>
    call(SchedulesAnswer, "schedules", { statuses, from }),
  scheduleEngagement: (activityId: string, engage: Engage, now: boolean) =>
    call(ScheduleEngagementAnswer, "schedule_engagement", { activityId, engage, now }),
  cancelSchedule: (id: string) => call(CancelScheduleAnswer, "cancel_schedule", { id }),
  retrySchedule: (id: string) => call(RetryScheduleAnswer, "retry_schedule", { id }),
  feed: (query: FeedQuery) => call(FeedAnswer, "feed", { query }),
  countFeed: (leadIds: string[], kind?: ActivitiesKind | null) => call(CountFeedAnswer, "count_feed", { kind, leadIds }),
  leadNotes: (leadId: string) => call(LeadNotesAnswer, "lead_notes", { leadId }),
  addNote: (leadId: string, text: string) => call(AddNoteAnswer, "add_note", { leadId, text }),
  updateNote: (id: string, text: string) => call(UpdateNoteAnswer, "update_note", { id, text }),
  removeNote: (id: string) => call(RemoveNoteAnswer, "remove_note", { id }),
};
