// Leads › Schedules: what waits to go out, what went out and what failed, each with its activity.
import { useCallback, type ReactNode } from "react";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { MasterDetail, useLeaving } from "../../components/MasterDetail";
import { Avatar } from "../../components/people";
import type { ScheduleCard, SchedulesStatus } from "../../ipc/generated";
import { usePaged } from "../../ipc/hooks";
import type { Topic } from "../../ipc/topics";
import { dateAndTime, leadName, relativeFuture, relativePast } from "../../lib/format";
import type { ViewOf } from "../../lib/navigation";
import { useWindow } from "../../components/window";
import { ActivityView, ReactionMark } from "../activities/ActivityView";
import { kindWord, rowText } from "../../domains/activities/parts";
import { reactionLabel } from "../../domains/activities/rules";
import { ScheduleRow } from "../activities/Schedules";
import { StageMark } from "../../domains/leads/StageMark";
import { reviewApi } from "../../api/review";

type View = ViewOf<"schedules">;

const TOPICS: readonly Topic[] = ["schedules", "activities", "leads", "tags"];

const STATUSES: Record<View, SchedulesStatus[]> = { queue: ["scheduled", "sending"], published: ["done"], failed: ["failed"] };

const EMPTY: Record<View, { title: string; line: string }> = {
  queue: { title: "Nothing in the queue", line: "What you approve is queued here, paced through the day, and sent on LinkedIn through Zezarir." },
  published: { title: "Nothing published yet", line: "The reactions, reposts and comments Quorvel sent on LinkedIn for you show here once they are out." },
  failed: { title: "Nothing failed", line: "A reaction, repost or comment that couldn't go out shows here, with why, to retry." },
};

const GONE = "The post is gone.";

const cardId = (card: ScheduleCard) => card.schedule.id;

// The shell draws the view tabs above; this is the chosen view's list.
export default function SchedulesPage() {
  const { navigation } = useWindow();
  const view = navigation.views.schedules;
  return <SchedulesList key={view} view={view} />;
}

function SchedulesList({ view }: { view: View }) {
  const load = useCallback(
    async (cursor: string | number | null) => {
      const page = await reviewApi.schedules(STATUSES[view], cursor === null ? null : String(cursor));
      return { items: page.schedules, next: page.next };
    },
    [view],
  );
  const [state, more, reload] = usePaged(load, ["schedules", view], { id: cardId, topics: TOPICS });
  const { leave, shown } = useLeaving(reload);

  if (state.state === "loading") {
    return (
      <div role="status" aria-label="Loading the schedules" className="flex h-full min-h-0 gap-4 p-3">
        <div className="flex w-[22rem] shrink-0 flex-col gap-2">
          {[0, 1, 2, 3].map((n) => (
            <Skeleton key={n} label="Loading the schedules" className="h-14" />
          ))}
        </div>
        <Skeleton label="Loading the schedules" className="h-64 max-w-[42rem] flex-1" />
      </div>
    );
  }
  if (state.state === "failed") return <LoadFailure what="the schedules" />;
  const cards = shown(state.items, cardId);
  if (cards.length === 0 && state.next === null) {
    const empty = EMPTY[view];
    return (
      <div className="flex flex-col items-center gap-2 px-6 py-16 text-center">
        <span className="text-faint">
          <Icon name="clock" size={40} />
        </span>
        <p className="text-body-md font-medium text-ink">{empty.title}</p>
        <p className="max-w-md text-ui text-mute">{empty.line}</p>
      </div>
    );
  }
  return (
    <MasterDetail
      label="Schedules"
      items={cards}
      id={cardId}
      next={state.next}
      more={more}
      row={(card) => <ScheduleListRow card={card} />}
      detail={(card) => (
        <div className="flex flex-col gap-4 p-4">
          {card.activity ? <ActivityView activity={card.activity} /> : <p className="text-ui text-mute">{GONE}</p>}
          <section aria-label="Scheduled" className="flex flex-col">
            <h2 className="text-body-sm font-medium text-mute">Scheduled</h2>
            <ul>
              <ScheduleRow schedule={card.schedule} reload={reload} leave={(action) => leave(card.schedule.id, action)} />
            </ul>
          </section>
        </div>
      )}
    />
  );
}

function partWords(card: ScheduleCard): { mark: ReactNode; label: string } {
  const { schedule } = card;
  if (schedule.part === "reaction") return { mark: <ReactionMark reaction={schedule.reaction} size={12} />, label: reactionLabel(schedule.reaction) };
  if (schedule.part === "repost") return { mark: <Icon name="repost" size={12} />, label: "Repost" };
  return { mark: <Icon name="comment" size={12} />, label: "Comment" };
}

function ScheduleListRow({ card }: { card: ScheduleCard }) {
  const { schedule, activity } = card;
  const waiting = schedule.status === "scheduled" || schedule.status === "sending";
  const at = waiting ? schedule.dueAt : schedule.updatedAt;
  const name = activity ? leadName(activity.leadName, activity.leadUrl) : null;
  const part = partWords(card);
  const text = schedule.part === "comment" ? schedule.text.replace(/\s+/g, " ").trim() : activity ? rowText(activity) : "";
  return (
    <div className="flex min-w-0 flex-col gap-0.5">
      <div className="flex min-w-0 items-center gap-2">
        {activity?.leadStage && <StageMark stage={activity.leadStage} />}
        {name !== null && <Avatar name={name} picture={activity?.leadPicture} size="xs" />}
        <bdi className="min-w-0 flex-1 truncate text-ui font-medium text-ink">{name ?? GONE}</bdi>
        <Tooltip label={dateAndTime(at)}>
          <time tabIndex={0} className="shrink-0 text-body-sm text-mute">
            {waiting ? relativeFuture(at) : relativePast(at)}
          </time>
        </Tooltip>
      </div>
      <div className="flex items-center gap-1 text-body-sm text-mute">
        <span aria-hidden="true" className="inline-flex">{part.mark}</span>
        <span>
          {part.label}
          {activity ? ` · ${kindWord(activity)}` : ""}
        </span>
      </div>
      {text.length > 0 && (
        <p dir="auto" className="truncate text-body-sm text-body">
          {text}
        </p>
      )}
    </div>
  );
}
