// The analytics answer as the back end sends it, built from a few days and weeks.
import type { Analytics, AnalyticsDay, StageMoveCount, Week } from "../src/ipc/generated";

export function day(date: string, counts: Partial<Omit<AnalyticsDay, "date">> = {}): AnalyticsDay {
  return { date, collected: 0, proposed: 0, commented: 0, engaged: 0, scheduled: 0, skipped: 0, toReview: 0, writing: 0, failed: 0, ...counts };
}

export function week(start: string, added: number, removed = 0): Week {
  return { start, added, removed };
}

export function moved(fromStage: StageMoveCount["fromStage"], toStage: StageMoveCount["toStage"], leads: number): StageMoveCount {
  return { fromStage, toStage, leads };
}

/** A month of work on a list of 1,500 leads. */
export function sampleAnalytics(): Analytics {
  return {
    days: [
      day("2026-03-01", { collected: 20, proposed: 10, commented: 4, engaged: 3, scheduled: 1, skipped: 2 }),
      day("2026-03-02", { collected: 12, proposed: 8, commented: 2, engaged: 1, scheduled: 2, skipped: 1, toReview: 2 }),
    ],
    leads: {
      funnel: { listed: 1500, active: 600, engaged: 40, responded: 9 },
      comments: { commented: 30, responded: 12 },
      weeks: [week("2026-02-15", 30, 2), week("2026-02-22", 41, 0), week("2026-03-01", 7, 1)],
    },
    tiers: { fresh: 1200, active: 150, quiet: 100, dormant: 50 },
    stageMoves: [moved(null, "new", 5), moved("new", "warm", 3), moved("warm", "warm", 12)],
  };
}
