import { lazy, Suspense, useEffect, useState, type ReactNode } from "react";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { ChoicePill } from "../../components/choices";
import { Avatar } from "../../components/people";
import { PresenceFaces } from "../../components/PresenceFaces";
import { useLoad, usePaged } from "../../ipc/hooks";
import type { Channel, Listed } from "../../ipc/generated";
import { clockTime, dateAndTime, shortDate } from "../../lib/format";
import { useWindow } from "../../components/window";
import { publicationsApi } from "../../api/publications";
import { newOpening, type DraftOpening } from "../../domains/publications/seed";
import { Glyph } from "./glyphs";
import { channelFaces, groupByDay, rowTime, titleOf, EMPTY_TITLE } from "./lists";

const DraftEditor = lazy(() => import("./editor/DraftEditor"));

export const LIST_TOPICS = ["publications", "content-tags", "ideas"] as const;

/** One status's publications, a page at a time, in the server's order. */
export function usePublications(status: "draft" | "scheduled" | "published") {
  return usePaged(
    async (cursor) => {
      const page = await publicationsApi.publications(status, null, cursor === null ? null : String(cursor));
      return { items: page.publications, next: page.next };
    },
    ["publications", status],
    { id: (row: Listed) => row.id, topics: LIST_TOPICS },
  );
}

/** The org's channels, for faces and names; a failure only leaves the faces as initials. */
export function useChannels(): Channel[] {
  const [channels] = useLoad(() => publicationsApi.channels(), "channels", { topics: ["channels", "settings"], quiet: true });
  return channels.state === "ready" ? channels.data : [];
}

/**
 * The publication a list shows in its place, if any: opened from a row, or from another part of
 * the page asking this page to show one.
 */
export function useOpening(page: "drafts" | "scheduled" | "published"): [DraftOpening | null, (opening: DraftOpening | null) => void] {
  const { shown, takeShown } = useWindow();
  const [opening, setOpening] = useState<DraftOpening | null>(null);
  useEffect(() => {
    if (shown?.kind !== "publication" || shown.page !== page) return;
    const item = takeShown();
    if (item) setOpening(newOpening({ id: item.id }));
  }, [shown, takeShown, page]);
  return [opening, setOpening];
}

export function OpenedDraft({ opening, back }: { opening: DraftOpening; back: () => void }) {
  return (
    <Suspense fallback={<Skeleton label="Loading the draft" className="m-3 h-40" />}>
      <DraftEditor key={opening.key} opening={opening} onBack={back} />
    </Suspense>
  );
}

function ChannelFaces({ ids, channels }: { ids: string[]; channels: Channel[] }) {
  const { faces, more } = channelFaces(ids, channels);
  if (faces.length === 0) return null;
  return (
    <span data-channel-faces className="inline-flex shrink-0 items-center -space-x-1">
      {faces.map(({ id, channel }) => {
        const name = channel?.displayName || channel?.username || id;
        return (
          <span key={id} className="rounded-full ring-2 ring-canvas-elevated">
            <Avatar name={name} label={name} tintKey={id} picture={channel?.profileImageUrl} size="sm" />
          </span>
        );
      })}
      {more > 0 && <span className="ps-2 text-body-sm text-mute">+{more}</span>}
    </span>
  );
}

/** One publication in a list; pressing it opens the publication in the list's place. */
export function PublicationRow({ row, channels, open, figures }: { row: Listed; channels: Channel[]; open: () => void; figures?: ReactNode }) {
  const { members } = useWindow();
  const { title, rest } = titleOf(row.content);
  const time = rowTime(row);
  return (
    <li data-publication={row.id} className="group relative flex items-center gap-3 border-b border-hairline-soft px-4 py-2.5 narrow-wrap hover:bg-hairline-soft">
      <ChannelFaces ids={row.channels} channels={channels} />
      <button type="button" onClick={open} className="min-w-0 flex-1 text-start narrow-text after:absolute after:inset-0">
        <span className="flex min-w-0 items-baseline gap-2 narrow-wrap">
          <bdi dir="auto" className={title ? "truncate text-ui font-medium text-ink narrow-lines" : "truncate text-ui text-mute italic narrow-lines"}>
            {title || EMPTY_TITLE}
          </bdi>
          {rest && (
            <bdi dir="auto" className="min-w-0 flex-1 truncate text-ui text-mute narrow-lines">
              {rest}
            </bdi>
          )}
        </span>
      </button>
      <span className="relative flex shrink-0 items-center gap-2 text-body-sm text-mute narrow-wrap">
        <PresenceFaces item={{ kind: "publication", id: row.id }} members={members} />
        {row.ideaId && (
          <span role="img" aria-label="From an idea" title="From an idea" className="text-mute">
            <Glyph name="idea" />
          </span>
        )}
        {row.media > 0 && (
          <span aria-label={row.media === 1 ? "1 file" : `${row.media} files`} className="inline-flex items-center gap-0.5">
            <Glyph name="clip" />
            {row.media}
          </span>
        )}
        {row.tags.map((tag) => (
          <span key={tag.id} className="rounded-full bg-hairline-soft px-2 text-body-sm text-body">
            <bdi>{tag.name}</bdi>
          </span>
        ))}
        {figures}
        <Tooltip label={time.tooltip + dateAndTime(time.at)}>
          <span tabIndex={0} data-row-time className="tabular-nums">
            {time.clock ? clockTime(time.at) : shortDate(time.at)}
          </span>
        </Tooltip>
      </span>
    </li>
  );
}

/** What a list shows before its rows: a skeleton while loading, the failure row, or its empty state. */
export function ListState({ state, loading, what, empty }: { state: "loading" | "failed" | "empty"; loading: string; what: string; empty: ReactNode }) {
  if (state === "loading") return <Skeleton label={loading} className="m-4 h-24" />;
  if (state === "failed") return <LoadFailure what={what} />;
  return <>{empty}</>;
}

export function EmptyList({ title, text, action }: { title: string; text: string; action?: ReactNode }) {
  return (
    <div className="flex flex-col items-center gap-2 px-6 py-16 text-center">
      <p className="text-body-md font-medium text-ink">{title}</p>
      <p className="max-w-md text-ui text-mute">{text}</p>
      {action}
    </div>
  );
}

/** Rows under sticky day headings, each with the day's label and how many rows it has. */
export function DayGroups({ label, rows, at, render }: { label: string; rows: Listed[]; at: (row: Listed) => number | null; render: (row: Listed) => ReactNode }) {
  const groups = groupByDay(rows, at, new Date());
  return (
    <div aria-label={label} role="list">
      {groups.map((group) => (
        <div key={group.key} role="listitem" aria-label={group.heading} data-day-group={group.heading}>
          <h2 className="sticky top-0 z-10 flex items-center gap-2 border-b border-hairline bg-canvas-elevated px-4 py-1.5 text-body-sm font-medium text-mute">
            <span className="text-ink">{group.heading}</span>
            <span data-day-count>{group.rows.length}</span>
          </h2>
          <ul>{group.rows.map(render)}</ul>
        </div>
      ))}
    </div>
  );
}

/** A one-of choice shown as pills, each with its hint. */
export function PillChoice<V extends string>({ label, value, options, onChange }: { label: string; value: V; options: { value: V; label: string; hint?: string }[]; onChange: (value: V) => void }) {
  return (
    <div role="group" aria-label={label} className="flex items-center gap-1">
      {options.map((option) => (
        <Tooltip key={option.value} label={option.label} hint={option.hint} side="bottom">
          <ChoicePill label={option.label} active={option.value === value} onClick={() => option.value !== value && onChange(option.value)} />
        </Tooltip>
      ))}
    </div>
  );
}
