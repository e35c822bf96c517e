import { autoUpdate, computePosition } from "@floating-ui/dom";
import { cloneElement, useEffect, useId, useLayoutEffect, useRef, useState, type ReactElement } from "react";
import { createPortal } from "react-dom";
import { cx } from "./cx";
import { KeyCaps } from "./keys";
import { besideAnchor, type Side } from "./placement";

export type TooltipProps = {
  label: string;
  hint?: string;
  keys?: string[];
  points?: string[];
  side?: Side;
  /** Classes of the box around the anchor, where it takes part in a row's layout. */
  className?: string;
  children: ReactElement<Record<string, unknown>>;
};

/** How long a tooltip the pointer left stays, so that the pointer can cross the gap onto it. */
const LEAVE_MS = 200;

// The shown tooltips' dismissals, the latest last: Escape dismisses the latest and nothing else.
const shownTips: (() => void)[] = [];

function whileShown(dismiss: () => void): () => void {
  shownTips.push(dismiss);
  return () => {
    const at = shownTips.indexOf(dismiss);
    if (at >= 0) shownTips.splice(at, 1);
  };
}

if (typeof window !== "undefined") {
  // On the window, as the key goes down: before a dialog or a menu under the tooltip hears it.
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Escape" || shownTips.length === 0) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      shownTips[shownTips.length - 1]();
    },
    true,
  );
}

/**
 * Opens 300 ms after hover or focus, 8 px from its anchor. It is drawn over the whole window, so
 * that no panel that clips its content cuts it, and it turns or moves to stay inside the window and
 * follows its anchor when a view scrolls or the window changes size. It stays while the pointer is on
 * it, and Escape dismisses it (and only it) until the pointer or the focus leaves its anchor.
 */
export function Tooltip({ label, hint, keys, points, side = "top", className, children }: TooltipProps) {
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState<HTMLSpanElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const dismissed = useRef(false);
  const id = useId();
  const start = () => {
    clearTimeout(timer.current);
    if (dismissed.current) return;
    timer.current = setTimeout(() => setOpen(true), 300);
  };
  const stop = () => {
    clearTimeout(timer.current);
    dismissed.current = false;
    setOpen(false);
  };
  // The pointer left the anchor or the bubble: the bubble goes unless the pointer comes onto it.
  const leave = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(stop, LEAVE_MS);
  };
  const stay = () => clearTimeout(timer.current);
  useEffect(() => () => clearTimeout(timer.current), []);
  const dismiss = () => {
    clearTimeout(timer.current);
    dismissed.current = true;
    setOpen(false);
  };
  return (
    <span ref={setAnchor} className={cx("inline-flex", className)} onMouseEnter={open ? stay : start} onMouseLeave={leave} onFocus={start} onBlur={stop}>
      {cloneElement(children, { "aria-describedby": open ? id : undefined })}
      {open && anchor && <TipBubble anchor={anchor} id={id} label={label} hint={hint} keys={keys} points={points} side={side} onEnter={stay} onLeave={(to) => (to instanceof Node && anchor.contains(to) ? stay() : leave())} onDismiss={dismiss} />}
    </span>
  );
}

/**
 * A tooltip's bubble beside its anchor: hidden until placed, then placed again whenever the anchor
 * moves or changes size, the window does, or its words change its size. The place is written on the
 * bubble itself rather than drawn again by React, so that it is there before the bubble is painted.
 */
function TipBubble({ anchor, id, label, hint, keys, points, side, onEnter, onLeave, onDismiss }: { anchor: Element; id: string; label: string; hint?: string; keys?: string[]; points?: string[]; side: Side; onEnter: () => void; onLeave: (to: EventTarget | null) => void; onDismiss?: () => void }) {
  const tip = useRef<HTMLSpanElement>(null);
  // Escape dismisses it while it is shown: registered once, it calls the latest dismissal.
  const dismissal = useRef(onDismiss);
  dismissal.current = onDismiss;
  const dismissible = onDismiss !== undefined;
  useEffect(() => (dismissible ? whileShown(() => dismissal.current?.()) : undefined), [dismissible]);
  useLayoutEffect(() => {
    const bubble = tip.current;
    if (!bubble) return;
    const place = () =>
      void computePosition(anchor, bubble, besideAnchor(side)).then(({ x, y }) => Object.assign(bubble.style, { left: `${x}px`, top: `${y}px`, visibility: "" }));
    return autoUpdate(anchor, bubble, place);
  }, [anchor, side]);
  return createPortal(
    <span
      ref={tip}
      role="tooltip"
      id={id}
      style={{ left: 0, top: 0, visibility: "hidden" }}
      onMouseEnter={onEnter}
      onMouseLeave={(event) => onLeave(event.relatedTarget)}
      className={cx(
        "fixed z-[60] rounded-md bg-popover px-2 py-1 text-body-sm text-ink shadow-lg ring-1 ring-hairline",
        points && points.length > 0 ? "w-72" : "w-max max-w-64",
      )}
    >
      <span className="flex items-center gap-1.5">
        <span>{label}</span>
        {keys && <KeyCaps keys={keys} />}
      </span>
      {hint && <span className="block text-mute">{hint}</span>}
      {points && points.length > 0 && (
        <ul className="mt-1 list-disc ps-4 text-mute">
          {points.map((point) => (
            <li key={point}>{point}</li>
          ))}
        </ul>
      )}
    </span>,
    document.body,
  );
}

/**
 * The one tooltip of a long list, for its elements that carry their label in `data-tip`: opens,
 * stays while pointed at and is dismissed as a Tooltip is. A Tooltip of its own in each row would
 * add a component and a box to every row drawn as the list scrolls. One the pointer opened closes
 * when anything scrolls, as its anchor then moves from the pointer; one the focus opened stays, as
 * focusing a row at the view's edge scrolls it in.
 */
export function ListTips({ of, side = "top" }: { of: React.RefObject<HTMLElement | null>; side?: Side }) {
  const [shown, setShown] = useState<{ anchor: HTMLElement; label: string } | null>(null);
  const id = useId();
  const bubble = useRef({ enter: () => {}, leave: (_to: EventTarget | null) => {} });
  useEffect(() => {
    const list = of.current;
    if (!list) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let at: HTMLElement | null = null;
    let byFocus = false;
    let open = false;
    let unshown: (() => void) | null = null;
    // Dismissed with Escape: it opens again once the pointer or the focus has left it.
    let dismissed: HTMLElement | null = null;
    const hide = () => {
      clearTimeout(timer);
      if (at?.getAttribute("aria-describedby") === id) at.removeAttribute("aria-describedby");
      at = null;
      if (open) setShown(null);
      open = false;
      unshown?.();
      unshown = null;
    };
    const enter = (event: Event) => {
      const anchor = event.target instanceof Element ? event.target.closest<HTMLElement>("[data-tip]") : null;
      if (anchor === at) {
        if (open) clearTimeout(timer);
        return;
      }
      hide();
      if (!anchor || !list.contains(anchor) || anchor === dismissed) return;
      at = anchor;
      byFocus = event.type === "focusin";
      timer = setTimeout(() => {
        if (at !== anchor || !anchor.isConnected) return;
        anchor.setAttribute("aria-describedby", id);
        open = true;
        unshown = whileShown(() => {
          dismissed = anchor;
          hide();
        });
        setShown({ anchor, label: anchor.dataset.tip ?? "" });
      }, 300);
    };
    const onBubble = (to: EventTarget | null) => to instanceof Node && document.querySelector(`[id="${id}"]`)?.contains(to) === true;
    const leave = (event: Event) => {
      const to = (event as MouseEvent | FocusEvent).relatedTarget;
      const from = (event.target as Element | null)?.closest?.("[data-tip]") ?? null;
      if (from === dismissed && !(to instanceof Node && from?.contains(to))) dismissed = null;
      if (!at || (to instanceof Node && at.contains(to))) return;
      if (event.type === "focusout") return hide();
      // The pointer may be crossing the gap onto the bubble.
      if (onBubble(to)) return;
      if (open) {
        clearTimeout(timer);
        timer = setTimeout(hide, LEAVE_MS);
      } else hide();
    };
    bubble.current = {
      enter: () => clearTimeout(timer),
      leave: (to) => {
        if (at && to instanceof Node && at.contains(to)) return;
        clearTimeout(timer);
        timer = setTimeout(hide, LEAVE_MS);
      },
    };
    list.addEventListener("mouseover", enter);
    list.addEventListener("focusin", enter);
    list.addEventListener("mouseout", leave);
    list.addEventListener("focusout", leave);
    const scrolled = () => {
      if (!byFocus) hide();
    };
    window.addEventListener("scroll", scrolled, { capture: true, passive: true });
    return () => {
      list.removeEventListener("mouseover", enter);
      list.removeEventListener("focusin", enter);
      list.removeEventListener("mouseout", leave);
      list.removeEventListener("focusout", leave);
      window.removeEventListener("scroll", scrolled, { capture: true });
      hide();
    };
  }, [of, id]);
  return shown && <TipBubble anchor={shown.anchor} id={id} label={shown.label} side={side} onEnter={() => bubble.current.enter()} onLeave={(to) => bubble.current.leave(to)} />;
}
