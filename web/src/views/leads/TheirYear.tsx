import type { Calendar } from "../../ipc/generated";
import { SectionBlock } from "../../components/sections";
import { activitiesCount, yearGrid } from "./year";

const SQUARE = 10;
const PITCH = 13;
const LEFT = 28;
const TOP = 16;
const DAY_NAMES = [[1, "Mon"], [3, "Wed"], [5, "Fri"]] as const;

// Level 0 is the faint ground, 4 the full accent.
const SHADES = ["var(--c-hairline-soft)", "color-mix(in srgb, var(--c-accent) 30%, var(--c-hairline-soft))", "color-mix(in srgb, var(--c-accent) 55%, var(--c-hairline-soft))", "color-mix(in srgb, var(--c-accent) 78%, var(--c-hairline-soft))", "var(--c-accent)"];

const medium = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeZone: "UTC" });
const dayOf = (date: string) => {
  const [y, m, d] = date.split("-").map(Number);
  return Date.UTC(y, m - 1, d);
};

const NOTES = [
  "Each square is a day, Sunday at the top, in your time zone. The deeper the blue, the more activities they had that day, against their busiest day.",
  "Counts what Quorvel collected. Quorvel only collects what a run checks, so a day before they were added, or before a run reached them, shows as empty.",
];

/** A lead's activities a day since their first day, as squares that deepen with the count. */
export function TheirYear({ calendar }: { calendar: Calendar }) {
  const grid = yearGrid(calendar);
  // A grid of empty squares reads as nothing drawn: an empty year is said in words.
  if (grid.total === 0) {
    return (
      <SectionBlock title="Their year" notes={NOTES}>
        <p className="text-ui text-mute">No activities in the last year. Each day they post or comment shows here once a run collects it.</p>
      </SectionBlock>
    );
  }
  const total = activitiesCount(grid.total);
  const width = LEFT + grid.weeks.length * PITCH;
  const height = TOP + 7 * PITCH;
  return (
    <SectionBlock title="Their year" help={`${total} in the last year.`} notes={NOTES}>
      {/* It scrolls sideways and holds nothing to focus: the keyboard scrolls it itself. */}
      <figure tabIndex={0} aria-label={`Their activities each day over the last year: ${total}`} data-two-way className="flex flex-col gap-2 overflow-x-auto">
        <svg width={width} height={height} className="shrink-0 text-body-sm" data-year>
          {grid.months.map((month) => (
            <text key={month.column} x={LEFT + month.column * PITCH} y={10} fontSize={10} fill="var(--c-mute)" data-month>
              {month.name}
            </text>
          ))}
          {DAY_NAMES.map(([row, name]) => (
            <text key={name} x={0} y={TOP + row * PITCH + SQUARE - 1} fontSize={10} fill="var(--c-mute)">
              {name}
            </text>
          ))}
          {grid.weeks.map((week, column) =>
            week.map((day, row) =>
              day === null ? null : (
                <rect key={day.date} data-day={day.date} data-level={day.level} x={LEFT + column * PITCH} y={TOP + row * PITCH} width={SQUARE} height={SQUARE} rx={2} fill={SHADES[day.level]}>
                  <title>{`${activitiesCount(day.count)} on ${medium.format(dayOf(day.date))}`}</title>
                </rect>
              ),
            ),
          )}
        </svg>
        <figcaption className="flex items-center gap-1 text-body-sm text-mute">
          <span>Less</span>
          {SHADES.map((shade, level) => (
            <span key={level} aria-hidden="true" className="inline-block size-2.5 rounded-sm" style={{ background: shade }} />
          ))}
          <span>More</span>
        </figcaption>
      </figure>
    </SectionBlock>
  );
}
