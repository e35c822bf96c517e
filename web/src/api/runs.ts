import { call } from "../ipc/call";
import {
  EndRunAnswer,
  RunChecksAnswer,
  RunDetailsAnswer,
  RunNowAnswer,
  RunsAnswer,
} from "../ipc/generated";

// Monitor runs: a run started at once answers before it opens on the server; ending one announces
// `runs`, and a run's progress arrives as `runs` and `activities`, after which the page asks again.
export const runsApi = {
  runNow: () => call(RunNowAnswer, "run_now"),
  endRun: (runId: string) => call(EndRunAnswer, "end_run", { runId }),
  runs: (from?: string | null) => call(RunsAnswer, "runs", { from }),
  runDetails: (runId: string) => call(RunDetailsAnswer, "run_details", { runId }),
  runChecks: (runId: string, from?: string | null) => call(RunChecksAnswer, "run_checks", { runId, from }),
};
