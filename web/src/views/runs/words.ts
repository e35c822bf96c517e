// How the runs views word a run: its status, how it started, how long it took, how far its budget
// went and what it found.
import type { BudgetCoverage, Coverage, Report, Run, TierCost } from "../../ipc/generated";
import { dateAndTime, dayAndTime, duration, joinAnd, money, number } from "../../lib/format";
import { leadsCount, TIER_WORDS } from "../../domains/leads/words";

export const STATUS_LABELS: Record<Run["status"], string> = {
  running: "Running",
  succeeded: "Succeeded",
  partial: "Partly failed",
  failed: "Failed",
};

export const TRIGGER_LABELS: Record<Run["trigger"], string> = { scheduled: "Scheduled", manual: "Manual" };

/** "running" until the run has finished, then how long it took. */
export function runDuration(run: Pick<Run, "startedAt" | "finishedAt">): string {
  return run.finishedAt === null ? "running" : duration(run.finishedAt - run.startedAt);
}

// A run last heard from longer ago than this is shown as silent.
export const SILENT_AFTER_MS = 120_000;

/** Whether a running run has gone quiet: its computer slept or quit. */
export function silent(run: Pick<Run, "startedAt" | "heardAt">, now: number): boolean {
  return now - (run.heardAt ?? run.startedAt) > SILENT_AFTER_MS;
}

/** The hint of "Run now": when the next run comes, or that automatic runs are off. */
export function runNowHint(autoRun: boolean, nextRunAt: number | null): string {
  const billed = "Billed to your Apify account.";
  if (!autoRun) return `Automatic runs are off: turn them on in Settings. ${billed}`;
  return nextRunAt === null ? billed : `Next run ${dayAndTime(nextRunAt)}. ${billed}`;
}

/** A tier's share checked, to the nearest whole percent; null when nothing was planned. */
export function share(tier: Pick<Coverage, "planned" | "checked">): number | null {
  return tier.planned === 0 ? null : Math.round((tier.checked / tier.planned) * 100);
}

const tierName = (tier: Coverage["tier"]) => TIER_WORDS[tier].name.toLowerCase();

/** What the latest run of the coverage checked, tier by tier. */
export function latestRunSentence(latest: BudgetCoverage["runs"][number]): string {
  const parts = latest.tiers
    .filter((tier) => tier.planned > 0)
    .map((tier) => {
      const name = tierName(tier.tier);
      if (tier.checked >= tier.planned) return `all ${number(tier.planned)} ${name}`;
      if (tier.checked === 0) return `none of the ${number(tier.planned)} ${name}`;
      return `${number(tier.checked)} of the ${number(tier.planned)} ${name} (${share(tier)}%)`;
    });
  const when = dateAndTime(latest.startedAt);
  if (parts.length === 0) return `The latest run, ${when}, had no leads to check.`;
  return `The latest run, ${when}, checked ${joinAnd(parts)} leads.`;
}

const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** A row of what a budget buys, named by the tiers it pays for: "Fresh and active", "Every lead". */
export function costRowName(costs: readonly Pick<TierCost, "tier">[], at: number): string {
  if (costs.length === 4 && at === 3) return "Every lead";
  return capital(joinAnd(costs.slice(0, at + 1).map((cost) => tierName(cost.tier))));
}

/** How much of a row's last tier the budget covers. */
export function costRowShare(cost: TierCost): string {
  const name = TIER_WORDS[cost.tier].name;
  if (cost.coveredPercent === null) return `no ${name.toLowerCase()} leads`;
  if (cost.coveredPercent >= 100) return `${name} 100%`;
  return `${name} ${cost.coveredPercent}% (${number(cost.covered)} of ${number(cost.leads)})`;
}

/** The first line of a run's report: how many it checked, and why it stopped when it did. */
export function checkedLine(report: Pick<Report, "planned" | "checked" | "notReached">): string {
  const { planned, checked, notReached } = report;
  if (planned === null || notReached === null) return `Checked ${number(checked)} leads.`;
  if (notReached === 0) return `Checked all ${number(planned)} leads.`;
  if (checked === 0) return `Checked none of the ${number(planned)} leads: the budget per run is less than the first one can cost.`;
  return `Checked ${number(checked)} of ${number(planned)} leads; its budget ran out before the other ${number(notReached)}.`;
}

/** The second line: what it found and added, and what it cost. */
export function foundLine(report: Pick<Report, "found" | "added" | "costUsd" | "news">): string {
  const tail = `${number(report.found)} found · ${money(report.costUsd)}`;
  if (report.added === 0) return `Nothing new · ${tail}`;
  const from = report.news.filter((news) => news.added > 0).length;
  return `${number(report.added)} new from ${leadsCount(from)} · ${tail}`;
}

/** Why some checks are missing from the report, or null when none failed. */
export function failedLine(failed: number): string | null {
  if (failed === 0) return null;
  return `${leadsCount(failed)} could not be checked: see why in the checks below.`;
}
