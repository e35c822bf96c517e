import type { ReactNode } from "react";
import { IconButton } from "./buttons";
import { cx } from "./cx";

/** A titled block of a report: its notes behind "How it's counted", a help line, then the content. */
export function SectionBlock({ title, help, notes, card = false, children }: { title: string; help?: ReactNode; notes?: string[]; card?: boolean; children: ReactNode }) {
  return (
    <section aria-label={title} className={cx("flex min-w-0 flex-col gap-3", card && "rounded-xl p-4 ring-1 ring-hairline")}>
      <div className="flex flex-col gap-0.5">
        <div className="flex items-center gap-1">
          <h2 className="text-section font-medium text-ink">{title}</h2>
          {notes && notes.length > 0 && <IconButton size="sm" icon="info" label="How it's counted" points={notes} side="bottom" />}
        </div>
        {help && <p className="text-ui text-mute">{help}</p>}
      </div>
      {children}
    </section>
  );
}

export type TileFigure = { label: string; value: string; under?: string };

/** Two, three or six tiles a row, by the width they have. */
export function Tiles({ tiles }: { tiles: TileFigure[] }) {
  return (
    <div className="@container">
      <dl className="grid grid-cols-2 gap-3 @md:grid-cols-3 @3xl:grid-cols-6">
        {tiles.map((tile) => (
          <div key={tile.label} className="flex flex-col rounded-lg bg-raised px-3 py-2 ring-1 ring-hairline" data-tile={tile.label}>
            <dt className="text-body-sm text-mute">{tile.label}</dt>
            <dd className="text-title text-ink tabular-nums">{tile.value}</dd>
            {tile.under && <dd className="text-body-sm text-mute">{tile.under}</dd>}
          </div>
        ))}
      </dl>
    </div>
  );
}
