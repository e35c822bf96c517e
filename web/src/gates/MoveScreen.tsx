import { useEffect, useRef } from "react";
import { Button } from "../components/buttons";
import { Callout } from "../components/status";
import { useAction } from "../ipc/hooks";
import { run } from "../ipc/toasts";
import { moveApi, type MoveReport } from "../api/move";
import { GateFrame } from "./GateFrame";
import { leftOut, sendingShare, statusLine, TABLE_LABELS } from "./move";

/** Blocks the window while the back end moves this computer's data; it never polls. */
export function MoveScreen({ move }: { move: MoveReport }) {
  const { status } = move;
  const before = useRef<string | null>(null);
  const [busy, act] = useAction();

  useEffect(() => {
    // Each time the move comes (back) to `needed`, start it once.
    if (status.state === "needed" && before.current !== "needed") void run(() => moveApi.start());
    before.current = status.state;
  }, [status.state]);

  const skipped = leftOut(move);
  return (
    <GateFrame
      title="Moving your data to the cloud"
      help="Quorvel now keeps your work in the cloud, with your org. What is on this computer is copied there once; nothing here is changed or deleted."
    >
      {status.state === "failed" ? (
        <div className="flex flex-col gap-3">
          <Callout tone="warning" title="The backup stopped">
            {status.reason}
          </Callout>
          <Button variant="primary" busy={busy} onClick={() => void act(() => moveApi.start())}>
            Try again
          </Button>
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          <p aria-live="polite" data-move-status className="text-body-md text-body">
            {statusLine(status)}
          </p>
          {status.state === "sending" && (
            <div
              role="progressbar"
              aria-label={`Sending ${TABLE_LABELS[status.table].toLowerCase()}`}
              aria-valuemin={0}
              aria-valuemax={status.total}
              aria-valuenow={status.sent}
              className="h-1 w-full overflow-hidden rounded-full bg-hairline"
            >
              <div className="h-full bg-accent" style={{ width: `${sendingShare(status.sent, status.total) * 100}%` }} />
            </div>
          )}
        </div>
      )}
      {skipped.length > 0 && (
        <section className="border-t border-hairline pt-3" aria-label="Left out">
          <h2 className="text-ui font-medium text-ink">Left out</h2>
          <ul className="text-ui text-mute">
            {skipped.map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
        </section>
      )}
    </GateFrame>
  );
}
