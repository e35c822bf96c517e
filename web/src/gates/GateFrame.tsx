import { useEffect, type ReactNode } from "react";
import { Button } from "../components/buttons";
import { Skeleton } from "../components/status";
import { PRODUCT } from "../lib/product";

export function Wordmark({ className }: { className?: string }) {
  return <span className={`font-semibold tracking-tight text-ink ${className ?? ""}`}>{PRODUCT}</span>;
}

/**
 * A full-window column centred both ways: the wordmark above a card with the gate's content. The
 * document's title names the gate (`screen`, its heading by default), as the working screens do.
 */
export function GateFrame({ title, screen = title, help, children }: { title: string; screen?: string; help: ReactNode; children?: ReactNode }) {
  useEffect(() => {
    document.title = screen === PRODUCT ? PRODUCT : `${screen} — ${PRODUCT}`;
  }, [screen]);
  return (
    <main className="flex h-full flex-col items-center justify-center gap-6 overflow-auto p-6">
      <Wordmark className="text-heading-md" />
      <div className="flex w-full max-w-[24rem] flex-col gap-4 rounded-xl bg-canvas-elevated p-6 shadow-card ring-1 ring-hairline">
        <div>
          <h1 className="text-title text-ink">{title}</h1>
          <p className="mt-1 text-ui text-mute">{help}</p>
        </div>
        {children}
      </div>
    </main>
  );
}

export function OpeningFrame() {
  return (
    <GateFrame title={PRODUCT} help="Opening your account.">
      <Skeleton label="Loading your account" className="h-40" />
    </GateFrame>
  );
}

export function FailedFrame({ error, retry }: { error: string; retry: () => void }) {
  return (
    <GateFrame title={PRODUCT} help="Could not read your account on this computer.">
      <p className="text-ui text-error">{error}</p>
      <Button variant="primary" onClick={retry}>
        Try again
      </Button>
    </GateFrame>
  );
}
