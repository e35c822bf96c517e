// Runs, their reports and checks, usage and coverage as the back end answers them.
import type { BudgetCoverage, Company, Run, RunDetails, Scrape, Usage } from "../src/ipc/generated";

export const START = Date.UTC(2026, 2, 3, 8, 0);
const MIN = 60_000;

export function run(id: string, over: Partial<Run> = {}): Run {
  return { id, trigger: "scheduled", slot: "08:00", status: "succeeded", planned: 40, plannedTiers: null, startedAt: START, heardAt: START + 5 * MIN, finishedAt: START + 6 * MIN, ...over };
}

export function details(runId: string, over: Partial<RunDetails["report"]> = {}, checks = 0): RunDetails {
  return {
    run: run(runId),
    report: { planned: 40, checked: 40, notReached: 0, failed: 0, found: 9, added: 0, costUsd: 0.42, tiers: [], news: [], ...over },
    checks,
  };
}

export function check(id: string, over: Partial<Scrape> = {}): Scrape {
  return { id, runId: "r1", leadId: "l1", source: "posts", status: "succeeded", apifyRunId: null, found: 3, added: 1, error: null, costUsd: 0.01, tier: "fresh", startedAt: START, finishedAt: START + MIN, ...over };
}

export function usage(over: Partial<Usage> = {}): Usage {
  return { budgetUsd: 5, runs: [], research: [], lookups: [], ...over };
}

export function coverage(over: Partial<BudgetCoverage> = {}): BudgetCoverage {
  return { budgetUsd: 5, runs: [], costs: [], stages: [], ...over };
}

export function company(id: string, over: Partial<Company> = {}): Company {
  return {
    id,
    linkedinUrl: `https://www.linkedin.com/company/${id}/`,
    linkedinId: null,
    name: null,
    tagline: null,
    description: null,
    website: null,
    logoUrl: null,
    industries: [],
    specialities: [],
    employeeCount: null,
    employeeRange: null,
    followerCount: null,
    foundedYear: null,
    headquarters: null,
    companyType: null,
    phone: null,
    assigneeId: null,
    createdBy: "u-ada",
    lookedUpAt: START,
    leadCount: 0,
    tagIds: [],
    createdAt: START,
    updatedAt: START,
    ...over,
  };
}
