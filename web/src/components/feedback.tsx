import { useEffect, useLayoutEffect, useRef } from "react";
import { IconButton } from "./buttons";
import { Icon } from "./icons";
import { scroller } from "./NearRows";
import { retryAll } from "../ipc/hooks";
import { dismiss, splitMessage, useToasts } from "../ipc/toasts";

export function LoadFailure({ what }: { what: string }) {
  return (
    <div className="flex items-center justify-center gap-2 py-6 text-ui text-mute">
      <span>Could not load {what}.</span>
      <IconButton size="sm" icon="retry" label="Try again" hint="Loads what failed once more" onClick={retryAll} />
    </div>
  );
}

/**
 * Keeps the height the toasts take at the window's bottom, with their margins, in `--toasts-room`
 * on the root (0 px without a toast): a dialog ends above it, so that no toast covers its buttons.
 */
function useToastsRoom(box: React.RefObject<HTMLDivElement | null>, count: number) {
  useLayoutEffect(() => {
    const el = box.current;
    const root = document.documentElement;
    if (!el || count === 0) {
      root.style.removeProperty("--toasts-room");
      return;
    }
    const set = () => root.style.setProperty("--toasts-room", `${Math.ceil(window.innerHeight - el.getBoundingClientRect().top + 8)}px`);
    set();
    const watch = new ResizeObserver(set);
    watch.observe(el);
    window.addEventListener("resize", set);
    return () => {
      watch.disconnect();
      window.removeEventListener("resize", set);
      root.style.removeProperty("--toasts-room");
    };
  }, [box, count]);
}

export function Toasts() {
  const toasts = useToasts();
  const box = useRef<HTMLDivElement>(null);
  useToastsRoom(box, toasts.length);
  return (
    <div ref={box} data-toasts className="pointer-events-none fixed end-6 bottom-[52px] z-[60] flex w-[24rem] max-w-[calc(100vw-48px)] flex-col gap-2">
      {toasts.map((toast) => {
        const { title, detail } = splitMessage(toast.message);
        return (
          <div
            key={toast.id}
            role={toast.tone === "error" ? "alert" : "status"}
            data-toast={toast.tone}
            className="pointer-events-auto flex items-start gap-2 rounded-lg bg-popover p-3 shadow-lg ring-1 ring-hairline"
          >
            <span className={toast.tone === "error" ? "text-error" : "text-success"}>
              <Icon name={toast.tone === "error" ? "alert" : "check"} />
            </span>
            <div className="min-w-0 flex-1">
              <div data-toast-title className="line-clamp-2 text-ui font-medium text-ink">
                {title}
                {toast.count >= 2 ? ` ${toast.count}×` : ""}
              </div>
              {detail && <div className="line-clamp-3 text-ui text-mute">{detail}</div>}
            </div>
            <IconButton size="sm" icon="close" label="Dismiss" onClick={() => dismiss(toast.id)} />
          </div>
        );
      })}
    </div>
  );
}

/** Asks for the next page when it comes within 800 px of the visible area. */
export function MoreSentinel({ next, more }: { next: string | number; more: (cursor: string | number) => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const latest = useRef(more);
  latest.current = more;
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    // The margin is the box's that scrolls the list: from the window's, the box would hide the sentinel
    // until it was in view.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) latest.current(next);
      },
      { root: scroller(el), rootMargin: "800px" },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [next]);
  return <div ref={ref} aria-hidden="true" className="h-px" />;
}
