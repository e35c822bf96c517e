// How the runs views word a run: its status, how it started, and how long it took.
import type { Run } from "../../ipc/generated";
import { duration } from "../../lib/format";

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
