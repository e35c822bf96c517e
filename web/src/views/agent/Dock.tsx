// The agent's column at the end of the window: a resize handle, the panel and a margin, opening and
// closing with a short animation; where the view and the agent do not both fit, a layer over the
// window. The panel itself loads as a chunk of its own.
import { lazy, Suspense, useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useEscapeCloses, useFocusIntoDialog, useModal } from "../../components/focus";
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

/**
 * The view and the agent share the window down to its smallest width at the chosen text size, where
 * the folded sidebar, the narrowest agent and the narrowest view just fit; in a narrower window
 * (`over`: zoomed in, a large text size) the agent is drawn over the window.
 */
export function AgentDock({ over }: { over: boolean }) {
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
  if (over) return <AgentOver closing={phase === "closing"} />;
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

/**
 * The agent over the whole window, as a layer of its own: the page behind is inert until it closes
 * (Ctrl+J, its Close button or Escape), and the view behind keeps its whole width.
 */
function AgentOver({ closing }: { closing: boolean }) {
  const { setOpen } = useAgent();
  const host = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLElement>(null);
  useModal(host, panel);
  useEscapeCloses(panel, () => setOpen(false));
  useFocusIntoDialog(panel);
  // Its own boxes are drawn at once, for the page behind to be made inert; the panel follows.
  return (
    <div ref={host} data-agent-layer data-agent-dock="over" inert={closing || undefined} className="fixed inset-0 z-40 flex bg-canvas p-2">
      <aside ref={panel} data-agent-panel aria-label="Agent" className="relative min-w-0 flex-1">
        <div className="h-full overflow-hidden rounded-xl bg-canvas-elevated ring-1 ring-hairline">
          <Suspense fallback={<PanelFallback />}>
            <AgentPanel mode="docked" />
          </Suspense>
        </div>
      </aside>
    </div>
  );
}
