// To review and its shelves Snoozed and Archived: cards in the master-detail list, each with its
// activity, what is scheduled and done for it, its proposal and the shelf buttons.
import { memo, useCallback, useState, type ReactNode } from "react";
import { IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { MasterDetail, useLeaving } from "../../components/MasterDetail";
import { Avatar } from "../../components/people";
import type { ActivityCard, Importance } from "../../ipc/generated";
import { usePaged } from "../../ipc/hooks";
import type { Topic } from "../../ipc/topics";
import { dayAndTime, leadName, relativePast } from "../../lib/format";
import { reviewApi } from "../../api/review";
import { ActivityView } from "./ActivityView";
import { reviewEmpty, type Shelf } from "./narrowing";
import { IMPORTANCE_DOT, kindWord, openSchedules, rowText } from "../../domains/activities/parts";
import { ProposalView } from "./ProposalView";
import { IMPORTANCE_LABELS, type PendingPart } from "../../domains/activities/rules";
import { DoneOnLinkedIn, ScheduledSection } from "./Schedules";
import { Empty } from "./Empty";

const TOPICS: readonly Topic[] = ["tags", "activities", "proposals", "schedules", "engagements", "runs"];

const SHELF_WORDS: Record<"review" | Shelf, string> = {
  review: "what is to review",
  snoozed: "what is snoozed",
  archived: "what is archived",
};

const EMPTY_SHELF: Record<Shelf, { title: string; line: string }> = {
  snoozed: { title: "Nothing snoozed", line: "Snooze an activity in To review to put it off until tomorrow." },
  archived: { title: "Nothing archived", line: "Archive an activity in To review to put it aside, out of the list, for good or until you unarchive it." },
};

const cardId = (card: ActivityCard) => card.activity.id;

export function ReviewView({ shelf, importance }: { shelf: Shelf | null; importance: Importance | null }) {
  const load = useCallback(
    async (cursor: string | number | null) => {
      const from = cursor === null ? null : String(cursor);
      const page = shelf === "snoozed" ? await reviewApi.snoozed(from) : shelf === "archived" ? await reviewApi.archived(from) : await reviewApi.review(importance, from);
      return { items: page.activities, next: page.next };
    },
    [shelf, importance],
  );
  const [state, more, reload] = usePaged(load, ["review", shelf, shelf === null ? importance : null], { id: cardId, topics: TOPICS });
  const { leave, shown } = useLeaving(reload);
  const words = SHELF_WORDS[shelf ?? "review"];
  // The same drawing as long as the shelf is the same: a page of cards arriving draws the new rows,
  // not the chosen card's detail again.
  const detail = useCallback((card: ActivityCard) => <CardDetail card={card} shelf={shelf} leave={leave} reload={reload} />, [shelf, leave, reload]);

  if (state.state === "loading") return <ColumnsOutline label={`Loading ${words}`} />;
  if (state.state === "failed") return <LoadFailure what={words} />;
  const cards = shown(state.items, cardId);
  if (cards.length === 0 && state.next === null) {
    const empty = shelf === null ? reviewEmpty(importance) : EMPTY_SHELF[shelf];
    return <Empty title={empty.title} line={empty.line} />;
  }
  return (
    <MasterDetail
      label={shelf === "snoozed" ? "Snoozed" : shelf === "archived" ? "Archived" : "To review"}
      items={cards}
      id={cardId}
      next={state.next}
      more={more}
      row={activityRow}
      name={activityName}
      description={activityDescription}
      detail={detail}
    />
  );
}

function ColumnsOutline({ label }: { label: string }) {
  return (
    <div role="status" aria-label={label} className="flex h-full min-h-0 gap-4 p-3">
      <div className="flex w-[22rem] shrink-0 flex-col gap-2">
        {[0, 1, 2, 3].map((n) => (
          <Skeleton key={n} label={label} className="h-14" />
        ))}
      </div>
      <Skeleton label={label} className="h-64 max-w-[42rem] flex-1" />
    </div>
  );
}

const ActivityRow = memo(function ActivityRow({ card }: { card: ActivityCard }) {
  const { activity } = card;
  const name = leadName(activity.leadName, activity.leadUrl);
  const at = activity.occurredAt ?? activity.createdAt;
  return (
    <div className="flex min-w-0 flex-col gap-0.5">
      <div className="flex min-w-0 items-center gap-2">
        <Avatar name={name} picture={activity.leadPicture} size="xs" />
        <bdi className="min-w-0 flex-1 truncate text-ui font-medium text-ink">{name}</bdi>
        <span className="shrink-0 text-body-sm text-mute">{relativePast(at)}</span>
      </div>
      <div className="flex items-center gap-1 text-body-sm text-mute">
        {activity.importance !== null && (
          <>
            <span className={`size-1.5 rounded-full ${IMPORTANCE_DOT[activity.importance]}`} />
            <span>{IMPORTANCE_LABELS[activity.importance]} ·</span>
          </>
        )}
        <span>{kindWord(activity)}</span>
      </div>
      <p dir="auto" className="truncate text-body-sm text-body">
        {rowText(activity)}
      </p>
    </div>
  );
});

const activityRow = (card: ActivityCard) => <ActivityRow card={card} />;

/** What a screen reader names a row by: the lead, the kind, the importance and the time. */
function activityName({ activity }: ActivityCard): string {
  const parts = [leadName(activity.leadName, activity.leadUrl), kindWord(activity)];
  if (activity.importance !== null) parts.push(IMPORTANCE_LABELS[activity.importance]);
  parts.push(relativePast(activity.occurredAt ?? activity.createdAt));
  return parts.join(", ");
}

const activityDescription = ({ activity }: ActivityCard) => rowText(activity);

type Leave = (id: string, action: () => Promise<unknown>) => Promise<boolean>;

// Sending and the schedule rows' Cancel and Retry keep the card and re-read the list; the shelf
// buttons take it out.
function CardDetail({ card, shelf, leave, reload }: { card: ActivityCard; shelf: Shelf | null; leave: Leave; reload: () => Promise<void> }) {
  const { activity, proposal } = card;
  const [pending, setPending] = useState<PendingPart[]>([]);
  const out = (action: (id: string) => Promise<unknown>) => () => void leave(activity.id, () => action(activity.id));
  return (
    <div className="flex flex-1 flex-col">
      <div className="flex flex-col gap-4 p-4">
        <ActivityView activity={activity} />
        <ScheduledSection schedules={openSchedules(card.schedules)} pending={pending} reload={reload} />
        <DoneOnLinkedIn engagements={card.engagements} />
        {proposal !== null && <ProposalView proposal={proposal} activity={activity} onSending={(parts) => setPending(parts ?? [])} onSent={reload} />}
      </div>
      {proposal !== null && (
        <div role="toolbar" aria-label="Shelf" className="sticky bottom-0 mt-auto border-t border-hairline bg-canvas-elevated px-4 py-2">
          <ShelfButtons shelf={shelf} snoozedUntil={activity.snoozedUntil} out={out} />
        </div>
      )}
    </div>
  );
}

function ShelfButtons({ shelf, snoozedUntil, out }: { shelf: Shelf | null; snoozedUntil: number | null; out: (action: (id: string) => Promise<unknown>) => () => void }) {
  let buttons: ReactNode;
  if (shelf === "archived") {
    buttons = (
      <>
        <IconButton tone="outline" icon="unarchive" label="Unarchive" hint="Puts it back in To review now." onClick={out(reviewApi.unarchiveActivity)} />
        <IconButton tone="outline" icon="trash" label="Delete" hint="Deletes it for good: out of every list, the feed and its lead's profile. A run never brings it back." onClick={out(reviewApi.deleteActivity)} />
      </>
    );
  } else {
    buttons = (
      <>
        <IconButton tone="outline" icon="archive" label="Archive" hint="Takes it off To review, under Archived until you unarchive or delete it. What is scheduled for it still goes out." onClick={out(reviewApi.archiveActivity)} />
        {shelf === "snoozed" ? (
          <IconButton
            tone="outline"
            icon="retry"
            label="Back to To review"
            hint={snoozedUntil !== null ? `Snoozed until ${dayAndTime(snoozedUntil)}; puts it back in To review now.` : "Puts it back in To review now."}
            onClick={out(reviewApi.wakeActivity)}
          />
        ) : (
          <IconButton tone="outline" icon="snooze" label="Snooze until tomorrow" hint="Takes it off To review until tomorrow, when it is back on its own. Find it meanwhile under Snoozed." onClick={out(reviewApi.snoozeActivity)} />
        )}
        <IconButton tone="outline" icon="check" label="Settled" hint="Takes it off To review: you engaged with it, or chose not to. What is scheduled for it still goes out." onClick={out(reviewApi.settleActivity)} />
      </>
    );
  }
  return <div className="flex items-center gap-2">{buttons}</div>;
}
