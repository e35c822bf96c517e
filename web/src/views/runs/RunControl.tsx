// The Runs screen's action slot: "Run now", or the state of the run in progress with "End run".
import { useEffect, useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Tooltip } from "../../components/tooltips";
import type { Run } from "../../ipc/generated";
import { run as act } from "../../ipc/toasts";
import { clockTime } from "../../lib/format";
import { useWindow } from "../../components/window";
import { runsApi } from "../../api/runs";
import { runNowHint, silent } from "./words";

// The starting pill waits this long at most for the status to name the new run.
const STARTING_MS = 30_000;
const RECHECK_MS = 30_000;

function Pill({ text, tone }: { text: string; tone: "pulsing" | "silent" }) {
  return (
    <span role="status" data-run-pill={tone} className="inline-flex h-7 items-center gap-2 rounded-full border border-hairline px-3 text-ui text-ink">
      <span className={cx("size-2 rounded-full", tone === "pulsing" ? "animate-pulse bg-accent motion-reduce:animate-none" : "bg-warning")} />
      {text}
    </span>
  );
}

/** The clock the silence of a run is judged by, moved on every 30 seconds. */
function useNow(every: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), every);
    return () => window.clearInterval(timer);
  }, [every]);
  return now;
}

export function RunControl() {
  const { status, reloadStatus } = useWindow();
  const [starting, setStarting] = useState(false);
  const [ending, setEnding] = useState<string | null>(null);
  const now = useNow(RECHECK_MS);
  const loaded = status.state === "ready" ? status.data : null;
  const running: Run | null = loaded?.running ?? null;

  useEffect(() => {
    if (!starting) return;
    const timer = window.setTimeout(() => setStarting(false), STARTING_MS);
    return () => window.clearTimeout(timer);
  }, [starting]);
  useEffect(() => {
    if (running) setStarting(false);
  }, [running]);

  if (!loaded) return null;

  const start = async () => {
    setStarting(true);
    const ok = await act(runsApi.runNow);
    if (!ok) setStarting(false);
    else void reloadStatus();
  };

  const end = async (runId: string) => {
    setEnding(runId);
    await act(() => runsApi.endRun(runId));
    try {
      await reloadStatus();
    } finally {
      setEnding(null);
    }
  };

  if (running && ending !== running.id) {
    const quiet = silent(running, Math.max(now, Date.now()));
    return (
      <div className="flex items-center gap-1">
        {quiet ? (
          <Pill tone="silent" text={`Not heard from since ${clockTime(running.heardAt ?? running.startedAt)}`} />
        ) : (
          <Pill tone="pulsing" text={`Running since ${clockTime(running.startedAt)}`} />
        )}
        <IconButton
          icon="close"
          label="End run"
          hint="Ends it now; what it checked so far stays. For a run stuck on a computer that slept or quit: its member or an admin can."
          onClick={() => void end(running.id)}
        />
      </div>
    );
  }
  if (starting && !running) return <Pill tone="pulsing" text="Starting run" />;
  return (
    <Tooltip label="Run now" hint={runNowHint(loaded.autoRun, loaded.nextRunAt)}>
      <Button variant="primary" onClick={() => void start()}>
        Run now
      </Button>
    </Tooltip>
  );
}
