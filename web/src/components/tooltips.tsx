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

/**
 * Opens 300 ms after hover or focus, 8 px from its anchor. It is drawn over the whole window, so
 * that no panel that clips its content cuts it, and it turns or moves to stay inside the window and
 * follows its anchor when a view scrolls or the window changes size.
 */
export function Tooltip({ label, hint, keys, points, side = "top", className, children }: TooltipProps) {
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState<HTMLSpanElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const id = useId();
  const start = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setOpen(true), 300);
  };
  const stop = () => {
    clearTimeout(timer.current);
    setOpen(false);
  };
  useEffect(() => () => clearTimeout(timer.current), []);
  return (
    <span ref={setAnchor} className={cx("inline-flex", className)} onMouseEnter={start} onMouseLeave={stop} onFocus={start} onBlur={stop}>
      {cloneElement(children, { "aria-describedby": open ? id : undefined })}
      {open && anchor && <TipBubble anchor={anchor} id={id} label={label} hint={hint} keys={keys} points={points} side={side} />}
    </span>
  );
}

/**
 * A tooltip's bubble beside its anchor: hidden until placed, then placed again whenever the anchor
 * moves or changes size, the window does, or its words change its size. The place is written on the
 * bubble itself rather than drawn again by React, so that it is there before the bubble is painted.
 */
function TipBubble({ anchor, id, label, hint, keys, points, side }: { anchor: Element; id: string; label: string; hint?: string; keys?: string[]; points?: string[]; side: Side }) {
  const tip = useRef<HTMLSpanElement>(null);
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
      className={cx(
        "pointer-events-none fixed z-[60] rounded-md bg-popover px-2 py-1 text-body-sm text-ink shadow-lg ring-1 ring-hairline",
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
 * The one tooltip of a long list, for its elements that carry their label in `data-tip`: opens as a
 * Tooltip does. A Tooltip of its own in each row would add a component and a box to every row drawn
 * as the list scrolls. One the pointer opened closes when anything scrolls, as its anchor then moves
 * from the pointer; one the focus opened stays, as focusing a row at the view's edge scrolls it in.
 */
export function ListTips({ of, side = "top" }: { of: React.RefObject<HTMLElement | null>; side?: Side }) {
  const [shown, setShown] = useState<{ anchor: HTMLElement; label: string } | null>(null);
  const id = useId();
  useEffect(() => {
    const list = of.current;
    if (!list) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let at: HTMLElement | null = null;
    let byFocus = false;
    let open = false;
    const hide = () => {
      clearTimeout(timer);
      if (at?.getAttribute("aria-describedby") === id) at.removeAttribute("aria-describedby");
      at = null;
      if (open) setShown(null);
      open = false;
    };
    const enter = (event: Event) => {
      const anchor = event.target instanceof Element ? event.target.closest<HTMLElement>("[data-tip]") : null;
      if (anchor === at) return;
      hide();
      if (!anchor || !list.contains(anchor)) return;
      at = anchor;
      byFocus = event.type === "focusin";
      timer = setTimeout(() => {
        if (at !== anchor || !anchor.isConnected) return;
        anchor.setAttribute("aria-describedby", id);
        open = true;
        setShown({ anchor, label: anchor.dataset.tip ?? "" });
      }, 300);
    };
    const leave = (event: Event) => {
      const to = (event as MouseEvent | FocusEvent).relatedTarget;
      if (at && !(to instanceof Node && at.contains(to))) hide();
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
  return shown && <TipBubble anchor={shown.anchor} id={id} label={shown.label} side={side} />;
}
