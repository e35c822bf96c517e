import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { MoreSentinel } from "../../components/feedback";
import { useLoad } from "../../ipc/hooks";
import { compactNumber, number } from "../../lib/format";
import { analyticsApi } from "../../api/analytics";
import { newOpening } from "../../domains/publications/seed";
import { Glyph } from "./glyphs";
import { sumFigures } from "./lists";
import { DayGroups, EmptyList, ListState, OpenedDraft, PublicationRow, useChannels, useOpening, usePublications } from "./PublicationRow";

export default function PublishedPage() {
  const [opening, setOpening] = useOpening("published");
  if (opening) return <OpenedDraft opening={opening} back={() => setOpening(null)} />;
  return <Published open={(id) => setOpening(newOpening({ id }))} />;
}

function Published({ open }: { open: (id: string) => void }) {
  const channels = useChannels();
  const [list, more] = usePublications("published");
  if (list.state !== "ready" || list.items.length === 0) {
    return (
      <div data-view="published">
        <ListState
          state={list.state === "ready" ? "empty" : list.state}
          loading="Loading what went out"
          what="what went out"
          empty={<EmptyList title="Nothing published yet" text="Posts show here once they go out, with how each did on its channels." />}
        />
      </div>
    );
  }
  return (
    <div data-view="published">
      <DayGroups
        label="Published posts"
        rows={list.items}
        at={(row) => row.scheduledAt}
        render={(row) => <PublicationRow key={row.id} row={row} channels={channels} open={() => open(row.id)} figures={<RowFigures id={row.id} />} />}
      />
      {list.next !== null && <MoreSentinel next={list.next} more={more} />}
    </div>
  );
}

const FIGURES = [
  { key: "impressions", word: "impressions", glyph: "eye" },
  { key: "reactions", word: "reactions", glyph: "heart" },
  { key: "comments", word: "comments", glyph: "comment" },
] as const;

/** How a post did on all its channels together; left out when it cannot be read. */
function RowFigures({ id }: { id: string }) {
  const [metrics] = useLoad(() => analyticsApi.publicationMetrics(id), ["publication-metrics", id], { topics: ["publications"], quiet: true });
  if (metrics.state === "loading") return <Skeleton label="Loading how it did" className="h-4 w-20" />;
  if (metrics.state === "failed") return null;
  const figures = sumFigures(metrics.data);
  return (
    <span data-figures className="inline-flex items-center gap-2">
      {FIGURES.map(({ key, word, glyph }) => {
        const value = figures[key];
        if (value === null) return null;
        return (
          <Tooltip key={key} label={`${number(value)} ${word}`}>
            <span tabIndex={0} data-figure={key} className="inline-flex items-center gap-0.5 tabular-nums">
              <Glyph name={glyph} />
              {compactNumber(value)}
            </span>
          </Tooltip>
        );
      })}
    </span>
  );
}
