// The agent's column at the end of the window: a resize handle, the panel and a margin, opening and
// closing with a short animation. The panel itself loads as a chunk of its own.
import { lazy, Suspense, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { Skeleton } from "../../components/status";
import { plainSet } from "../../lib/storage";
import { clampWidth, NARROWEST, storedWidth, WIDEST } from "./chat";
import { useAgent } from "./state";

const load = () => import("./AgentPanel");
export const AgentPanel = lazy(load);

/** Fetches the agent's chunk ahead of its first use, once the working screens show. */
export function preloadAgent(): void {
  void load();
}

const STEP = 16;
const OPEN_MS = 200;
const CLOSE_MS = 160;

function readStored(): number | null {
  try {
    return storedWidth(window.localStorage.getItem("agent-width"));
  } catch {
    return null;
  }
}

function useWidth(): [number, (wanted: number) => void] {
  const [stored, setStored] = useState(readStored);
  const [windowWidth, setWindowWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const resized = () => setWindowWidth(window.innerWidth);
    window.addEventListener("resize", resized);
    return () => window.removeEventListener("resize", resized);
  }, []);
  const width = clampWidth(stored, windowWidth);
  const set = (wanted: number) => {
    const next = clampWidth(wanted, window.innerWidth);
    plainSet("agent-width", next);
    setStored(next);
  };
  return [width, set];
}

export function PanelFallback() {
  return (
    <div className="flex flex-col gap-2 p-3">
      <Skeleton label="Loading the agent" className="h-8" />
    </div>
  );
}

type Phase = "opening" | "open" | "closing" | "closed";

export function AgentDock() {
  const { state } = useAgent();
  const [width, setWidth] = useWidth();
  const [phase, setPhase] = useState<Phase>(state.open ? "open" : "closed");
  const [dragging, setDragging] = useState(false);
  const press = useRef<{ x: number; width: number } | null>(null);

  useEffect(() => {
    if (state.open) {
      setPhase((now) => (now === "open" ? now : "opening"));
      const frame = requestAnimationFrame(() => requestAnimationFrame(() => setPhase("open")));
      return () => cancelAnimationFrame(frame);
    }
    setPhase((now) => (now === "closed" ? now : "closing"));
    const timer = setTimeout(() => setPhase("closed"), CLOSE_MS);
    return () => clearTimeout(timer);
  }, [state.open]);

  useEffect(() => {
    if (!dragging) return;
    document.body.style.cursor = "col-resize";
    return () => {
      document.body.style.cursor = "";
    };
  }, [dragging]);

  if (phase === "closed") return null;
  const full = 8 + width + 8;
  const shown = phase === "open";
  const column = shown ? full : 8;
  const transition = phase === "closing" ? `width ${CLOSE_MS}ms ease-in` : `width ${OPEN_MS}ms ease-out`;

  const down = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    press.current = { x: event.clientX, width };
    setDragging(true);
  };
  const move = (event: PointerEvent<HTMLDivElement>) => {
    if (!press.current) return;
    setWidth(press.current.width + (press.current.x - event.clientX));
  };
  const up = () => {
    press.current = null;
    setDragging(false);
  };
  const key = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "ArrowLeft") setWidth(width + STEP);
    else if (event.key === "ArrowRight") setWidth(width - STEP);
    else return;
    event.preventDefault();
  };

  return (
    <Suspense fallback={null}>
      <div
        data-agent-layer
        data-agent-dock={phase}
        inert={phase === "closing" || undefined}
        style={{ width: column, transition }}
        className="flex shrink-0 overflow-hidden"
      >
        <div className="w-2 shrink-0" />
        {/* The resize separator sits in the panel's landmark, in the gap before its edge. */}
        <aside data-agent-panel aria-label="Agent" style={{ width }} className="relative my-2 shrink-0">
          <div
            role="separator"
            aria-label="Resize the agent"
            aria-orientation="vertical"
            aria-valuenow={width}
            aria-valuemin={NARROWEST}
            aria-valuemax={WIDEST}
            tabIndex={0}
            onPointerDown={down}
            onPointerMove={move}
            onPointerUp={up}
            onPointerCancel={up}
            onKeyDown={key}
            className="absolute -inset-y-2 -start-2 w-2 cursor-col-resize"
          />
          <div className="h-full overflow-hidden rounded-xl bg-canvas-elevated ring-1 ring-hairline">
            <AgentPanel mode="docked" />
          </div>
        </aside>
        <div className="w-2 shrink-0" />
      </div>
    </Suspense>
  );
}
