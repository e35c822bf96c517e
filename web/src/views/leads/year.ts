// "Their year": a lead's activities a day, laid out as weeks of seven days with Sunday on top.
import type { Calendar } from "../../ipc/generated";

export type YearDay = { date: string; count: number; level: number };
export type YearGrid = { weeks: (YearDay | null)[][]; months: { column: number; name: string }[]; total: number; busiest: number };

const DAY = 86_400_000;

/** A year-month-day text as midnight UTC, so that stepping a day never meets a clock change. */
function utc(date: string): number {
  const [y, m, d] = date.split("-").map(Number);
  return Date.UTC(y, m - 1, d);
}

function text(at: number): string {
  return new Date(at).toISOString().slice(0, 10);
}

/** A day's shade: 0 without activity, else its share of the busiest day in quarters, rounded up, 1 to 4. */
export function dayLevel(count: number, busiest: number): number {
  if (count <= 0 || busiest <= 0) return 0;
  return Math.min(4, Math.max(1, Math.ceil((count / busiest) * 4)));
}

/** "No activities", "1 activity", "12 activities". */
export function activitiesCount(n: number, locale?: string): string {
  if (n === 0) return "No activities";
  return `${new Intl.NumberFormat(locale).format(n)} ${n === 1 ? "activity" : "activities"}`;
}

/**
 * The grid from the calendar's first day to today: a column a week, blank before the first day and
 * after today; a short month name over the first column and over each column whose Sunday is in a
 * new month, a name dropped when the next one is two columns away or less.
 */
export function yearGrid(calendar: Calendar, locale?: string): YearGrid {
  const counts = new Map(calendar.days.map((day) => [day.date, day.posts + day.comments]));
  const busiest = Math.max(0, ...counts.values());
  const first = utc(calendar.first);
  const today = utc(calendar.today);
  const start = first - new Date(first).getUTCDay() * DAY;
  const weeks: (YearDay | null)[][] = [];
  const starts: number[] = [];
  for (let sunday = start; sunday <= today; sunday += 7 * DAY) {
    starts.push(sunday);
    const week: (YearDay | null)[] = [];
    for (let i = 0; i < 7; i++) {
      const at = sunday + i * DAY;
      if (at < first || at > today) {
        week.push(null);
        continue;
      }
      const date = text(at);
      const count = counts.get(date) ?? 0;
      week.push({ date, count, level: dayLevel(count, busiest) });
    }
    weeks.push(week);
  }
  const monthName = new Intl.DateTimeFormat(locale, { month: "short", timeZone: "UTC" });
  const named = starts
    .map((sunday, column) => ({ column, sunday }))
    .filter(({ column, sunday }) => column === 0 || new Date(sunday).getUTCMonth() !== new Date(starts[column - 1]).getUTCMonth());
  const months = named
    .filter((label, i) => i === named.length - 1 || named[i + 1].column - label.column > 2)
    .map(({ column, sunday }) => ({ column, name: monthName.format(sunday) }));
  let total = 0;
  for (const count of counts.values()) total += count;
  return { weeks, months, total, busiest };
}
