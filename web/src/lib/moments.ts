// The quick moments a time picker offers and the gauge of profile views.

function at(day: Date, hours: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), hours, 0, 0, 0);
}

export function tomorrowOf(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
}

export type Moment = { label: string; at: Date };

export function quickMoments(now: Date): Moment[] {
  const tomorrow = tomorrowOf(now);
  const toMonday = (8 - tomorrow.getDay()) % 7 || 7;
  const monday = new Date(tomorrow.getFullYear(), tomorrow.getMonth(), tomorrow.getDate() + toMonday);
  return [
    { label: "Tomorrow morning", at: at(tomorrow, 9) },
    { label: "Tomorrow afternoon", at: at(tomorrow, 13) },
    { label: "Monday morning", at: at(monday, 9) },
  ];
}

/** Whether a chosen time is far enough ahead to confirm. */
export function farEnoughAhead(chosen: number, now: number): boolean {
  return chosen - now >= 60_000;
}

function hundredths(n: number): number {
  return Math.round(n * 100) / 100;
}

/** Shares of the ring in percent: the application's views, then the member's own after them. */
export function visitShares(app: number, own: number, limit: number | null): { app: number; own: number } {
  if (limit === null || limit <= 0) return { app: 0, own: 0 };
  const appShare = Math.min((app / limit) * 100, 100);
  const ownShare = Math.min((own / limit) * 100, 100 - appShare);
  return { app: hundredths(appShare), own: hundredths(ownShare) };
}

/** The days of a month in weeks starting on Monday; null fills the days of other months. */
export function monthGrid(year: number, month: number): (Date | null)[][] {
  const first = new Date(year, month, 1);
  const days = new Date(year, month + 1, 0).getDate();
  const lead = (first.getDay() + 6) % 7;
  const cells: (Date | null)[] = [...new Array<null>(lead).fill(null)];
  for (let d = 1; d <= days; d++) cells.push(new Date(year, month, d));
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (Date | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

export function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}
