// The activity and proposal blocks other views are made of: the review queue, the lead page, the
// schedules and the agent's chats.
export { ActivityView, Clamped, Counts, ImportanceChip, TagChips } from "./ActivityView";
export { ProposalView, SuggestionLine, type ProposalViewProps } from "./ProposalView";
export { DoneOnLinkedIn, EngagementRow, ScheduledSection, ScheduleRow } from "./Schedules";
export { ProposalCard, ReadOnlyChoices } from "./ProposalCard";
export { TranscriptButton, TranscriptView } from "./Transcript";
export { draftFrom, engageOf, pendingParts, type PendingPart, reviseDraft } from "../../domains/activities/rules";
