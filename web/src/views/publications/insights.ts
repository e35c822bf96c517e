import type { BestTime, InsightsWeek, Weekday } from "../../ipc/generated";

// The figures and sentences of the insights view.

export const PERIODS = [30, 90] as const;
export type Period = (typeof PERIODS)[number];

const DAY = 86_400_000;

export function spanOf(days: Period, now: number): { after: number; before: number } {
  return { after: now - days * DAY, before: now };
}

/** The weeks' rates weighted by their impressions; null when there are no impressions to weigh by. */
export function weightedRate(weeks: readonly Pick<InsightsWeek, "impressions" | "rate">[]): number | null {
  const impressions = weeks.reduce((sum, week) => sum + week.impressions, 0);
  if (impressions === 0) return null;
  const weighted = weeks.reduce((sum, week) => sum + (week.rate === null ? 0 : week.rate * week.impressions), 0);
  return weighted / impressions;
}

export function percent(rate: number): string {
  return `${(rate * 100).toFixed(1)}%`;
}

const PLURAL: Record<Weekday, string> = {
  monday: "Mondays",
  tuesday: "Tuesdays",
  wednesday: "Wednesdays",
  thursday: "Thursdays",
  friday: "Fridays",
  saturday: "Saturdays",
  sunday: "Sundays",
};

function hourText(hour: number, locale?: string): string {
  return new Intl.DateTimeFormat(locale, { hour: "numeric" }).format(new Date(2026, 0, 5, hour));
}

/** A channel's best time to post, or why there is none yet. */
export function bestTimeLine(time: Pick<BestTime, "counted" | "best">, locale?: string): string {
  const best = time.best;
  if (best) return `${PLURAL[best.weekday]}, ${hourText(best.hour, locale)} · ${percent(best.rate)} over ${best.posts} posts`;
  if (time.counted < 10) return `Not enough yet: ${time.counted} of 10 posts a week old`;
  return "Not enough yet: no time with 3 posts";
}

const KEYS: Record<string, Record<string, string>> = {
  formats: { text: "Text only", image: "Images", video: "Videos", document: "Documents" },
  lengths: { short: "Short", medium: "Medium", long: "Long" },
  sources: { ref: "From a ref", own: "Your own" },
};

/** A group's name in the "What works" lists; a key the page does not know shows as it is. */
export function groupName(list: "formats" | "tags" | "lengths" | "sources", key: string): string {
  return KEYS[list]?.[key] ?? key;
}
