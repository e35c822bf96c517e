// What Apify cost over the last 30 days, and how far each run's budget got through the leads.
import { useState } from "react";
import { Skeleton } from "../../components/status";
import { ChoicePill } from "../../components/choices";
import { LoadFailure } from "../../components/feedback";
import { SeriesChart } from "../../components/charts";
import { SectionBlock } from "../../components/sections";
import type { BudgetCoverage, Coverage, Usage } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { clockTime, countWith, dayAndTime, money, number, shortDate } from "../../lib/format";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import { z } from "zod";
import { analyticsApi } from "../../api/analytics";
import { COLOURS } from "../../domains/analytics/figures";
import { leadsCount, TIER_WORDS } from "../../domains/leads/words";
import { costRowName, costRowShare, latestRunSentence, share } from "./words";

export const DAYS = 30;

const TIER_COLOURS: Record<Coverage["tier"], string> = { fresh: COLOURS.grey, active: COLOURS.accent, quiet: COLOURS.amber, dormant: COLOURS.red };

const Shown = z.enum(["runs", "research", "lookups"]);
type Shown = z.output<typeof Shown>;

function Bar({ percent }: { percent: number }) {
  return (
    <span className="block h-1 w-full overflow-hidden rounded-full bg-hairline-soft">
      <span className="block h-full rounded-full bg-accent" style={{ width: `${Math.max(0, Math.min(100, percent))}%` }} />
    </span>
  );
}

/** Each tier's name, detail, how many of its planned leads were checked and its share. */
export function TierBars({ tiers, label }: { tiers: Coverage[]; label: string }) {
  return (
    <ul aria-label={label} className="flex flex-col gap-2">
      {tiers.map((tier) => {
        const part = share(tier);
        return (
          <li key={tier.tier} data-tier={tier.tier} className="flex flex-col gap-1">
            <div className="flex items-baseline gap-2 text-ui">
              <span className="font-medium text-ink">{TIER_WORDS[tier.tier].name}</span>
              <span className="min-w-0 flex-1 truncate text-body-sm text-mute">{TIER_WORDS[tier.tier].detail}</span>
              <span className="text-mute tabular-nums">
                {number(tier.checked)} of {number(tier.planned)}
              </span>
              <span data-share className="w-10 text-end text-ink tabular-nums">
                {part === null ? "–" : `${part}%`}
              </span>
            </div>
            <Bar percent={part ?? 0} />
          </li>
        );
      })}
    </ul>
  );
}

export function ApifyUsage() {
  const [shown, setShown] = useState<Shown>(() => rememberedGet("usage", Shown, "runs"));
  const [usage] = useLoad(() => analyticsApi.usage(DAYS), "usage", { topics: ["runs", "settings", "leads", "companies"] });
  const choose = (next: Shown) => {
    rememberedSet("usage", next);
    setShown(next);
  };
  return (
    <SectionBlock title="Apify usage" help={`What each run spent, last ${DAYS} days`}>
      <div role="group" aria-label="What to show" className="flex gap-1">
        <ChoicePill label="Runs" active={shown === "runs"} onClick={() => choose("runs")} />
        <ChoicePill label="Research" active={shown === "research"} onClick={() => choose("research")} />
        <ChoicePill label="Lookups" active={shown === "lookups"} onClick={() => choose("lookups")} />
      </div>
      {usage.state === "loading" ? (
        <Skeleton label="Loading usage" className="h-40" />
      ) : usage.state === "failed" ? (
        <LoadFailure what="the usage" />
      ) : (
        <UsageShown usage={usage.data} shown={shown} />
      )}
    </SectionBlock>
  );
}

function Figure({ big, rest }: { big: string; rest: string }) {
  return (
    <p data-usage-figure className="text-ui text-mute">
      <span className="text-title text-ink tabular-nums">{big}</span>
      {rest}
    </p>
  );
}

function UsageShown({ usage, shown }: { usage: Usage; shown: Shown }) {
  const format = (n: number) => money(n);
  if (shown === "runs") {
    if (usage.runs.length === 0) return <p className="text-ui text-mute">No runs in the last {DAYS} days. Runs come at 8am and 1pm, or start one with Run now.</p>;
    const total = usage.runs.reduce((sum, one) => sum + one.spentUsd, 0);
    return (
      <>
        <Figure big={money(total)} rest={` spent over ${countWith(usage.runs.length, "run", "runs")} · ${money(usage.budgetUsd)} a run`} />
        <SeriesChart
          label="Dollars each run spent on Apify checking leads, against the budget per run"
          labels={usage.runs.map((one) => dayAndTime(one.startedAt))}
          format={format}
          series={[
            { key: "spent", name: "Spent", colour: COLOURS.accent, values: usage.runs.map((one) => one.spentUsd), look: "area" },
            { key: "budget", name: "Budget per run", colour: COLOURS.grey, values: usage.runs.map(() => usage.budgetUsd), look: "line" },
          ]}
        />
      </>
    );
  }
  if (shown === "research") {
    if (usage.research.length === 0) return <p className="text-ui text-mute">No research yet. Ask Quorvel to research a LinkedIn profile.</p>;
    const researches = usage.research.reduce((sum, day) => sum + day.researches, 0);
    const returned = usage.research.reduce((sum, day) => sum + day.returned, 0);
    const cost = usage.research.reduce((sum, day) => sum + day.costUsd, 0);
    return (
      <>
        <Figure big={number(researches)} rest={`${researches === 1 ? " research" : " researches"} · ${number(returned)} items · ${money(cost)} charged, outside the run budget`} />
        <SeriesChart
          label="Profiles the agent researched a day"
          labels={usage.research.map((day) => shortDate(day.date))}
          format={(n) => number(n)}
          series={[{ key: "researches", name: "Researches", colour: COLOURS.accent, values: usage.research.map((day) => day.researches), look: "area" }]}
        />
      </>
    );
  }
  if (usage.lookups.length === 0) return <p className="text-ui text-mute">No lookups yet. Each company followed is looked up on LinkedIn once, about $0.004.</p>;
  const lookups = usage.lookups.reduce((sum, day) => sum + day.lookups, 0);
  const cost = usage.lookups.reduce((sum, day) => sum + day.costUsd, 0);
  return (
    <>
      <Figure big={number(lookups)} rest={`${lookups === 1 ? " lookup" : " lookups"} · ${money(cost)} charged, outside the run budget`} />
      <SeriesChart
        label="Companies looked up on HarvestAPI a day"
        labels={usage.lookups.map((day) => shortDate(day.date))}
        format={(n) => number(n)}
        series={[{ key: "lookups", name: "Lookups", colour: COLOURS.accent, values: usage.lookups.map((day) => day.lookups), look: "area" }]}
      />
    </>
  );
}

const COVERAGE_NOTES = [
  "A run checks the tiers in this order: fresh (never checked), active (posted in the last 14 days), quiet (15 to 60 days ago), dormant (longer, or never). A budget covers a tier only once it covers every tier before it.",
  "A tier's leads are counted from the latest run. What a check costs comes from what checks in that tier cost over the last 30 days, posts and comments together.",
  "Shares are rounded down, so 44.6% shows as 44%: never more covered than the budget pays for.",
  "Every run, scheduled or started by hand, gets the whole budget per run. Two runs a day cost about twice one.",
  "Runs from before tiers were recorded do not show here.",
];

export function BudgetCoverageBlock() {
  const [coverage] = useLoad(() => analyticsApi.coverage(DAYS), "coverage", { topics: ["runs", "settings"] });
  return (
    <SectionBlock
      title="Budget coverage"
      help="How far each run's budget got through your leads, tier by tier, and the budget per run that would check each tier in full."
      notes={COVERAGE_NOTES}
    >
      {coverage.state === "loading" ? (
        <Skeleton label="Loading the budget's coverage" className="h-40" />
      ) : coverage.state === "failed" ? (
        <LoadFailure what="the budget's coverage" />
      ) : (
        <CoverageShown coverage={coverage.data} />
      )}
    </SectionBlock>
  );
}

/** The tiers of the first run that every run has a share of, as lines of shares run by run. */
function tierLines(runs: BudgetCoverage["runs"]) {
  const first = runs[0];
  const tiers = first.tiers.map((tier) => tier.tier).filter((tier) => runs.every((one) => one.tiers.some((t) => t.tier === tier && t.planned > 0)));
  return tiers.map((tier) => ({
    key: tier,
    name: TIER_WORDS[tier].name,
    colour: TIER_COLOURS[tier],
    look: "line" as const,
    values: runs.map((one) => share(one.tiers.find((t) => t.tier === tier) as Coverage) ?? 0),
  }));
}

function CoverageShown({ coverage }: { coverage: BudgetCoverage }) {
  const latest = coverage.runs.length > 0 ? coverage.runs[coverage.runs.length - 1] : null;
  if (!latest) return <p className="text-ui text-mute">The next run shows here how far its budget went, tier by tier.</p>;
  return (
    <div className="flex flex-col gap-4">
      <p data-latest-run className="text-ui text-ink">
        {latestRunSentence(latest)}
      </p>
      <TierBars tiers={latest.tiers} label="The latest run's tiers" />
      {coverage.costs.length > 0 && (
        <div className="flex flex-col gap-2">
          <h3 className="text-body-sm font-medium text-mute">What a budget per run buys · yours is {money(coverage.budgetUsd)}</h3>
          <ul aria-label="What a budget per run buys" className="flex flex-col gap-2">
            {coverage.costs.map((cost, at) => (
              <li key={cost.tier} data-cost={cost.tier} className="flex flex-col gap-1">
                <div className="flex items-baseline gap-2 text-ui">
                  <span data-cost-name className="font-medium text-ink">{costRowName(coverage.costs, at)}</span>
                  <span className="text-body-sm text-mute">{leadsCount(cost.leads)}</span>
                  <span className="flex-1" />
                  <span className="text-ink tabular-nums">{money(cost.cumulativeUsd)}</span>
                  <span data-cost-share className="text-body-sm text-mute">{costRowShare(cost)}</span>
                </div>
                <Bar percent={cost.coveredPercent ?? 0} />
              </li>
            ))}
          </ul>
        </div>
      )}
      {coverage.runs.length >= 2 && (
        <div className="flex flex-col gap-2">
          <h3 className="text-body-sm font-medium text-mute">Each tier checked, run by run</h3>
          <SeriesChart
            label="Each tier's share of leads checked in each run"
            labels={coverage.runs.map((one) => `${shortDate(one.startedAt)} ${clockTime(one.startedAt)}`)}
            series={tierLines(coverage.runs)}
            format={(n) => `${n}%`}
          />
        </div>
      )}
    </div>
  );
}
