// The Feed: every collected activity, narrowed by kind, leads and importance, with its proposal
// under it when it has one.
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useRef } from "react";
import { Skeleton } from "../../components/status";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { useFirstMeasured } from "../../components/NearRows";
import type { Activity } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import type { Topic } from "../../ipc/topics";
import { proposalsApi } from "../../api/proposals";
import { reviewApi } from "../../api/review";
import { ActivityView } from "./ActivityView";
import { Empty } from "./Empty";
import { feedEmpty, feedKind, type Narrowing } from "./narrowing";
import { ProposalBlock } from "./ProposalBlock";

const TOPICS: readonly Topic[] = ["tags", "activities", "proposals", "runs"];
const activityId = (activity: Activity) => activity.id;

export function FeedView({ narrowing }: { narrowing: Narrowing }) {
  const kind = feedKind(narrowing);
  const { leadIds, importance } = narrowing;
  const load = useCallback(
    async (cursor: string | number | null) => {
      const page = await reviewApi.feed({ kind, leadIds, importance, from: cursor === null ? null : String(cursor) });
      return { items: page.activities, next: page.next };
    },
    [kind, leadIds, importance],
  );
  const [state, more, reload] = usePaged(load, ["feed", kind, leadIds, importance], { id: activityId, topics: TOPICS });

  if (state.state === "loading") {
    return (
      <div role="status" aria-label="Loading activity" className="mx-auto flex w-full max-w-[42rem] flex-col gap-3 p-4">
        {[0, 1, 2].map((n) => (
          <Skeleton key={n} label="Loading activity" className="h-28" />
        ))}
      </div>
    );
  }
  if (state.state === "failed") return <LoadFailure what="the feed" />;
  if (state.items.length === 0 && state.next === null) {
    const empty = feedEmpty(importance);
    return <Empty title={empty.title} line={empty.line} />;
  }
  return <FeedList items={state.items} next={state.next} more={more} reload={reload} />;
}

// Only the items near the visible part of the view are drawn; the view's own box scrolls them.
function FeedList({ items, next, more, reload }: { items: Activity[]; next: string | number | null; more: (cursor: string | number) => void; reload: () => Promise<void> }) {
  const list = useRef<HTMLDivElement>(null);
  // A new key on each drawing would lay every item out again on every scrolled frame.
  const key = useCallback((index: number) => items[index].id, [items]);
  const sizes = useFirstMeasured<HTMLElement>(180);
  const rows = useVirtualizer({
    count: items.length,
    getScrollElement: () => list.current?.closest<HTMLElement>("[data-scroll]") ?? null,
    ...sizes,
    overscan: 4,
    getItemKey: key,
  });
  return (
    <div ref={list} data-list="feed" data-count={items.length} className="mx-auto w-full max-w-[42rem] px-4 pb-4">
      <div className="relative w-full" style={{ height: rows.getTotalSize() }}>
        {rows.getVirtualItems().map((at) => {
          const activity = items[at.index];
          return (
            <div key={activity.id} data-id={activity.id} data-index={at.index} ref={rows.measureElement} style={{ top: at.start }} className="absolute inset-x-0 top-0 pt-3">
              <FeedItem activity={activity} reload={reload} />
            </div>
          );
        })}
      </div>
      {next !== null && <MoreSentinel next={next} more={more} />}
    </div>
  );
}

// Drawn again only when its activity changes, not on every scroll of the list.
const FeedItem = memo(function FeedItem({ activity, reload }: { activity: Activity; reload: () => Promise<void> }) {
  return (
    <div className="rounded-xl border border-hairline p-4">
      <ActivityView activity={activity}>{activity.proposalStatus !== null && <FeedProposal activity={activity} reloadFeed={reload} />}</ActivityView>
    </div>
  );
});

function FeedProposal({ activity, reloadFeed }: { activity: Activity; reloadFeed: () => Promise<void> }) {
  const [state, reloadBlock] = useLoad(() => proposalsApi.activityProposal(activity.id), ["activity_proposal", activity.id], { topics: ["proposals"] });
  // A Feed item never leaves the feed: its actions re-read the block and the feed.
  const again = useCallback(
    async (action: () => Promise<unknown>) => {
      const ok = await run(action);
      await Promise.all([reloadBlock(), reloadFeed()]);
      return ok;
    },
    [reloadBlock, reloadFeed],
  );
  let body;
  if (state.state === "loading") body = <Skeleton label="Loading the suggestions" className="h-16" />;
  else if (state.state === "failed") body = <LoadFailure what="the suggestions" />;
  else if (state.data === null) body = null;
  else {
    const both = async () => {
      await Promise.all([reloadBlock(), reloadFeed()]);
    };
    body = <ProposalBlock proposal={state.data} activity={activity} out={again} keep={again} reload={both} />;
  }
  if (body === null) return null;
  return <div className="rounded-lg bg-hairline-soft/60">{body}</div>;
}
