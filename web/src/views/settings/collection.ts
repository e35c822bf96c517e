import { money, number } from "../../lib/format";

/** Leads a run can check when none has anything new, and the most a month can cost. */
export function budgetHelp(cents: number, runsADay: number, locale?: string): string {
  const dollars = cents / 100;
  // Dollars over $0.00105, worked in whole numbers so that no binary fraction moves the floor.
  const leads = Math.floor((cents * 1000) / 105);
  return `Up to ${number(leads, locale)} leads with nothing new a run · at most ${money(dollars * runsADay * 30)} a month (${runsADay} runs a day)`;
}

export function runHelp(schedule: readonly string[]): string {
  return `Collects your leads' activity at ${schedule.join(" and ")} every day. Off, nothing is collected unless you press Run now; turned back on, runs start with the next scheduled time.`;
}
