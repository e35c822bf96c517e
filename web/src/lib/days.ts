// Local calendar days: their labels, their arithmetic, and the weeks and months a calendar shows.
// Every day here is a Date at local midnight; days move by the calendar, never by 24-hour steps,
// so a change of clock for summer time neither skips nor repeats a day.

import { monthGrid, sameDay } from "./moments";

export { monthGrid, sameDay };

/** Local midnight of the day a moment falls on. */
export function startOfDay(at: Date | number): Date {
  const d = new Date(at);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

export function addDays(day: Date, n: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + n);
}

/** Whole calendar days from `from` to `to` (negative when `to` is earlier). */
export function daysBetween(from: Date, to: Date): number {
  const a = Date.UTC(from.getFullYear(), from.getMonth(), from.getDate());
  const b = Date.UTC(to.getFullYear(), to.getMonth(), to.getDate());
  return Math.round((b - a) / 86_400_000);
}

/** The weekday counted from Monday: 0 for Monday to 6 for Sunday. */
export function weekdayFromMonday(day: Date): number {
  return (day.getDay() + 6) % 7;
}

/** The Monday of the day's week. */
export function startOfWeek(day: Date): Date {
  return addDays(startOfDay(day), -weekdayFromMonday(day));
}

export function startOfMonth(day: Date): Date {
  return new Date(day.getFullYear(), day.getMonth(), 1);
}

/** The first day of the month `n` months away. */
export function addMonths(day: Date, n: number): Date {
  return new Date(day.getFullYear(), day.getMonth() + n, 1);
}

/** The year-month-day text of a local day ("2026-03-05"). */
export function dayText(day: Date): string {
  const m = String(day.getMonth() + 1).padStart(2, "0");
  const d = String(day.getDate()).padStart(2, "0");
  return `${String(day.getFullYear()).padStart(4, "0")}-${m}-${d}`;
}

/** A year-month-day text as its local day; null when it is not one (or names no real day). */
export function parseDay(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const day = new Date(y, m, d);
  return day.getFullYear() === y && day.getMonth() === m && day.getDate() === d ? day : null;
}

/** The same hour and minute on another day. */
export function sameTimeOn(day: Date, at: Date | number): Date {
  const t = new Date(at);
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), t.getHours(), t.getMinutes(), t.getSeconds(), t.getMilliseconds());
}

const formats = new Map<string, Intl.DateTimeFormat>();

function format(locale: string | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `${locale ?? ""} ${JSON.stringify(options)}`;
  let f = formats.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, options);
    formats.set(key, f);
  }
  return f;
}

/** "Today", "Tomorrow" or "Yesterday" when the day is one of those, else null. */
export function nearDayWord(day: Date, now: Date): string | null {
  switch (daysBetween(now, day)) {
    case 0:
      return "Today";
    case 1:
      return "Tomorrow";
    case -1:
      return "Yesterday";
    default:
      return null;
  }
}

/** A day as a chip reads it: the near-day word, else month and day, with the year when not this year. */
export function dayLabel(day: Date, now: Date, locale?: string): string {
  const word = nearDayWord(day, now);
  if (word) return word;
  const options: Intl.DateTimeFormatOptions =
    day.getFullYear() === now.getFullYear() ? { month: "short", day: "numeric" } : { month: "short", day: "numeric", year: "numeric" };
  return format(locale, options).format(day);
}

/** A day as a list's heading reads it: the near-day word, else the short weekday, month and day. */
export function dayHeading(day: Date, now: Date, locale?: string): string {
  return nearDayWord(day, now) ?? format(locale, { weekday: "short", month: "short", day: "numeric" }).format(day);
}

/** Monday-first short weekday names, as calendar columns are headed. */
export const WEEKDAY_HEADS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] as const;

export type CalendarView = "week" | "month";

/** A shown stretch of days: from the first day's midnight to one millisecond before the midnight after the last. */
export type Period = { first: Date; last: Date; after: number; before: number };

export function periodOf(view: CalendarView, anchor: Date): Period {
  const first = view === "week" ? startOfWeek(anchor) : startOfMonth(anchor);
  const next = view === "week" ? addDays(first, 7) : addMonths(first, 1);
  return { first, last: addDays(next, -1), after: first.getTime(), before: next.getTime() - 1 };
}

/** The anchor one period back (-1) or ahead (1): seven days for a week, the first of the month for a month. */
export function stepAnchor(view: CalendarView, anchor: Date, step: -1 | 1): Date {
  return view === "week" ? addDays(startOfDay(anchor), 7 * step) : addMonths(anchor, step);
}

/** The days a calendar lays out, in weeks from Monday; null fills the cells outside a month. */
export function calendarWeeks(view: CalendarView, anchor: Date): (Date | null)[][] {
  if (view === "month") return monthGrid(anchor.getFullYear(), anchor.getMonth());
  const first = startOfWeek(anchor);
  return [Array.from({ length: 7 }, (_, i) => addDays(first, i))];
}

/** A period's title: the month's long name and year, or the week's range of short dates with the year. */
export function periodTitle(view: CalendarView, anchor: Date, locale?: string): string {
  const { first, last } = periodOf(view, anchor);
  if (view === "month") return format(locale, { month: "long", year: "numeric" }).format(first);
  const f = format(locale, { month: "short", day: "numeric", year: "numeric" });
  return f.formatRange(first, last);
}
