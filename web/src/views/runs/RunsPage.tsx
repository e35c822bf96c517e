// Leads › Runs: the run control, what Apify cost, how far the budget goes, and each run's report.
import { useCallback, useMemo, useState } from "react";
import { Button } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { MasterDetail } from "../../components/MasterDetail";
import type { Lead, Run, RunDetails, Scrape } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { dateAndTime, leadName, number } from "../../lib/format";
import { HeaderEnd } from "../../components/frame";
import { leadsApi } from "../../api/leads";
import { leadsCount } from "../../domains/leads/words";
import { runsApi } from "../../api/runs";
import { ApifyUsage, BudgetCoverageBlock, TierBars } from "./Budget";
import { RunControl } from "./RunControl";
import { checkedLine, failedLine, foundLine, runDuration, STATUS_LABELS, TRIGGER_LABELS } from "./words";

const STATUS_TONES: Record<Run["status"], string> = {
  running: "text-accent",
  succeeded: "text-success",
  partial: "text-warning",
  failed: "text-error",
};

export function StatusMark({ status }: { status: Run["status"] }) {
  if (status === "running") {
    return <span role="img" aria-label={STATUS_LABELS.running} className="inline-block size-2 shrink-0 animate-pulse rounded-full bg-accent motion-reduce:animate-none" />;
  }
  return (
    <Tooltip label={STATUS_LABELS[status]}>
      <span role="img" aria-label={STATUS_LABELS[status]} tabIndex={0} className={cx("inline-flex shrink-0", STATUS_TONES[status])}>
        <Icon name={status === "succeeded" ? "check" : "alert"} size={14} />
      </span>
    </Tooltip>
  );
}

type Names = (leadId: string) => string;

function useLeadNames(): Names {
  const [leads] = useLoad(leadsApi.leads, "leads", { topics: ["leads"], quiet: true });
  const byId = useMemo(() => {
    const map = new Map<string, Lead>();
    if (leads.state === "ready") for (const lead of leads.data) map.set(lead.id, lead);
    return map;
  }, [leads]);
  return useCallback(
    (leadId: string) => {
      const lead = byId.get(leadId);
      return lead ? leadName(lead.name, lead.linkedinUrl) : "Removed lead";
    },
    [byId],
  );
}

export default function RunsPage() {
  const [runs, more] = usePaged((from) => runsApi.runs(from as string | null).then((page) => ({ items: page.runs, next: page.next })), "runs", {
    id: (run: Run) => run.id,
    topics: ["runs"],
  });
  const names = useLeadNames();
  const items = runs.state === "ready" ? runs.items : [];
  const head = (
    <div className="flex flex-col gap-6 p-3">
      <ApifyUsage />
      <BudgetCoverageBlock />
      <div className="flex flex-col gap-2">
        <h2 className="text-section font-medium text-ink">Runs</h2>
        {runs.state === "loading" ? (
          <div className="flex flex-col gap-2">
            <Skeleton label="Loading runs" className="h-10" />
            <Skeleton className="h-10" />
            <Skeleton className="h-10" />
          </div>
        ) : runs.state === "failed" ? (
          <LoadFailure what="the runs" />
        ) : items.length === 0 ? (
          <p className="text-ui text-mute">No runs yet.</p>
        ) : null}
      </div>
    </div>
  );
  return (
    <>
      <HeaderEnd>
        <RunControl />
      </HeaderEnd>
      <MasterDetail
        label="Runs"
        width="w-[30rem]"
        head={head}
        items={items}
        id={(run) => run.id}
        next={runs.state === "ready" ? runs.next : null}
        more={more}
        row={(run) => <RunRow run={run} />}
        detail={(run) => <ChosenRun run={run} names={names} />}
      />
    </>
  );
}

function RunRow({ run }: { run: Run }) {
  return (
    <div className="flex items-center gap-2 text-ui">
      <StatusMark status={run.status} />
      <span className="min-w-0 flex-1 truncate text-ink">{dateAndTime(run.startedAt)}</span>
      <span className="text-mute">{TRIGGER_LABELS[run.trigger]}</span>
      <span className="text-mute">{runDuration(run)}</span>
    </div>
  );
}

function ChosenRun({ run, names }: { run: Run; names: Names }) {
  const [details] = useLoad(() => runsApi.runDetails(run.id), ["run_details", run.id], { topics: ["runs"] });
  const facts = [TRIGGER_LABELS[run.trigger], ...(run.planned !== null ? [leadsCount(run.planned)] : []), runDuration(run)];
  return (
    <article aria-label="The chosen run" className="flex flex-col gap-4 p-4">
      <header className="flex flex-col gap-1">
        <div className="flex items-center gap-2">
          <StatusMark status={run.status} />
          <h2 className="min-w-0 flex-1 text-title text-ink">{dateAndTime(run.startedAt)}</h2>
          <span className={cx("text-ui", STATUS_TONES[run.status])}>{STATUS_LABELS[run.status]}</span>
        </div>
        <p className="text-ui text-mute">{facts.join(" · ")}</p>
      </header>
      {details.state === "loading" ? (
        <Skeleton label="Loading the run" className="h-32" />
      ) : details.state === "failed" || details.data === null ? (
        <LoadFailure what="this run" />
      ) : (
        <RunReport details={details.data} names={names} />
      )}
    </article>
  );
}

function RunReport({ details, names }: { details: RunDetails; names: Names }) {
  const { report } = details;
  const [checks, setChecks] = useState(false);
  const failed = failedLine(report.failed);
  const news = report.news.filter((one) => one.added > 0);
  return (
    <div className="flex flex-col gap-4">
      <div data-run-report className="flex flex-col gap-0.5">
        <p className="text-ui text-ink">{checkedLine(report)}</p>
        <p className="text-ui text-mute">{foundLine(report)}</p>
      </div>
      {report.tiers.length > 0 && (
        <section aria-label="How far the budget went" className="flex flex-col gap-2">
          <h3 className="text-body-sm font-medium text-mute">How far the budget went</h3>
          <TierBars tiers={report.tiers} label="The run's tiers" />
        </section>
      )}
      {news.length > 0 && (
        <section aria-label="New from" className="flex flex-col gap-1">
          <h3 className="text-body-sm font-medium text-mute">New from</h3>
          <ul className="flex flex-col">
            {news.map((one) => (
              <li key={one.leadId} className="flex items-center gap-2 text-ui">
                <bdi className="min-w-0 flex-1 truncate text-ink">{names(one.leadId)}</bdi>
                <span className="text-mute tabular-nums">+{number(one.added)}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      {failed && <p className="text-ui text-error">{failed}</p>}
      {details.checks > 0 &&
        (checks ? (
          <ChecksTable runId={details.run.id} names={names} />
        ) : (
          <div>
            <Button onClick={() => setChecks(true)}>Show all {number(details.checks)} checks</Button>
          </div>
        ))}
    </div>
  );
}

const SOURCES: Record<Scrape["source"], string> = { posts: "Posts", comments: "Comments", reactions: "Reactions" };

function ChecksTable({ runId, names }: { runId: string; names: Names }) {
  const [checks, more] = usePaged(
    (from) => runsApi.runChecks(runId, from as string | null).then((page) => ({ items: page.scrapes, next: page.next })),
    ["run_checks", runId],
    { id: (check: Scrape) => check.id, topics: ["runs"] },
  );
  if (checks.state === "loading") return <Skeleton label="Loading the run's checks" className="h-24" />;
  if (checks.state === "failed") return <LoadFailure what="this run's checks" />;
  return (
    <div className="flex flex-col">
      <table aria-label="The run's checks" className="w-full text-ui">
        <thead>
          <tr className="text-start text-body-sm text-mute">
            <th className="py-1 text-start font-normal">Lead</th>
            <th className="py-1 text-start font-normal">Source</th>
            <th className="py-1 text-start font-normal">Result</th>
          </tr>
        </thead>
        <tbody>
          {checks.items.map((check) => (
            <tr key={check.id} data-check={check.id} className="border-t border-hairline-soft">
              <td className="py-1 text-ink">
                <bdi>{names(check.leadId)}</bdi>
              </td>
              <td className="py-1 text-mute">{SOURCES[check.source]}</td>
              <td className={cx("py-1", check.status === "failed" ? "text-error" : "text-ink")}>{checkResult(check)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {checks.next !== null && <MoreSentinel next={checks.next} more={more} />}
    </div>
  );
}

function checkResult(check: Scrape): string {
  if (check.status === "running") return "Running";
  if (check.status === "failed") return check.error ?? "Failed";
  return `${number(check.found ?? 0)} found, ${number(check.added ?? 0)} new`;
}
