import type { DayProfileCounts, LinkedinPlan } from "../../ipc/generated";
import { number } from "../../lib/format";

export const PLAN_LABELS: Record<LinkedinPlan, string> = { free: "Free", premium: "Premium", "sales-navigator": "Sales Navigator" };

/** "{count} / {limit}", or the count alone without a limit. */
export function againstLimit(count: number, limit: number | null, locale?: string): string {
  return limit === null ? number(count, locale) : `${number(count, locale)} / ${number(limit, locale)}`;
}

/** A day's column label: its short month and day, the date read in UTC so no time zone moves it. */
export function dayLabel(date: string, locale?: string): string {
  return new Intl.DateTimeFormat(locale, { month: "short", day: "numeric", timeZone: "UTC" }).format(new Date(`${date}T00:00:00Z`));
}

export function dayLabels(days: readonly DayProfileCounts[], locale?: string): string[] {
  return days.map((d) => dayLabel(d.date, locale));
}
