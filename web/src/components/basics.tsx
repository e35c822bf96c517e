import {
  cloneElement, useEffect, useId, useLayoutEffect, useRef, useState,
  type ReactElement, type ReactNode, type ButtonHTMLAttributes,
} from "react";
import { createPortal } from "react-dom";
import { Icon, rowIcon, type IconName } from "./icons";
import { placeBeside, type Side } from "./placement";

/**
 * A control's accessible name: what it shows first (speech input users say what they see), then
 * what it is for, unless that already starts with what it shows.
 */
export function shownThen(shown: string, label: string): string {
  const text = shown.replace(/\s+/g, " ").trim();
  if (text.length === 0 || label.toLowerCase().startsWith(text.toLowerCase())) return label;
  return `${text}, ${label}`;
}

export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}

export function KeyCap({ children }: { children: ReactNode }) {
  return (
    <kbd className="inline-flex min-w-[18px] items-center justify-center rounded border border-hairline px-1 font-sans text-body-sm text-mute">
      {children}
    </kbd>
  );
}

export function KeyCaps({ keys }: { keys: string[] }) {
  return (
    <span className="inline-flex gap-0.5">
      {keys.map((key) => (
        <KeyCap key={key}>{key}</KeyCap>
      ))}
    </span>
  );
}

export function Spinner({ label = "Working" }: { label?: string }) {
  return (
    <span role="status" aria-label={label} className="inline-block size-3.5 animate-spin rounded-full border-2 border-current border-t-transparent motion-reduce:animate-none" />
  );
}

export function Skeleton({ label = "Loading", className }: { label?: string; className?: string }) {
  return (
    <div role="status" aria-label={label} className={cx("animate-pulse rounded-lg bg-hairline-soft motion-reduce:animate-none", className)}>
      <span className="sr-only">{label}</span>
    </div>
  );
}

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
 * that no panel that clips its content cuts it, and it turns or moves to stay inside the window.
 */
export function Tooltip({ label, hint, keys, points, side = "top", className, children }: TooltipProps) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);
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
    <span ref={anchor} className={cx("inline-flex", className)} onMouseEnter={start} onMouseLeave={stop} onFocus={start} onBlur={stop}>
      {cloneElement(children, { "aria-describedby": open ? id : undefined })}
      {open && <TipBubble at={() => anchor.current} id={id} label={label} hint={hint} keys={keys} points={points} side={side} />}
    </span>
  );
}

/** A tooltip's bubble beside the element `at` gives: measured where it cannot be seen, then placed. */
function TipBubble({ at, id, label, hint, keys, points, side }: { at: () => Element | null; id: string; label: string; hint?: string; keys?: string[]; points?: string[]; side: Side }) {
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const tip = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const anchor = at();
    if (!tip.current || !anchor) return;
    const size = tip.current.getBoundingClientRect();
    setPlace(placeBeside(anchor.getBoundingClientRect(), size, side, { width: window.innerWidth, height: window.innerHeight }));
    // Placed when it opens or its words change, not on every drawing of its anchor's view.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [label, side]);
  return createPortal(
    <span
      ref={tip}
      role="tooltip"
      id={id}
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }}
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
  return shown && <TipBubble at={() => shown.anchor} id={id} label={shown.label} side={side} />;
}

export type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "children"> & {
  variant?: "primary" | "ghost";
  busy?: boolean;
  icon?: IconName;
  children: ReactNode;
};

// A busy button keeps the focus a press gave it: it is marked disabled rather than made so, and
// refuses presses (and a form's submission through it) until its work is done.
export function Button({ variant = "ghost", busy = false, icon, disabled, className, children, type = "button", onClick, ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      disabled={disabled}
      aria-disabled={busy || undefined}
      aria-busy={busy || undefined}
      onClick={(event) => {
        if (busy) return event.preventDefault();
        onClick?.(event);
      }}
      className={cx(
        "inline-flex h-7 shrink-0 items-center justify-center gap-1.5 rounded-md px-3 text-ui font-medium whitespace-nowrap disabled:opacity-50 aria-disabled:opacity-50",
        variant === "primary" ? "bg-primary text-on-primary" : "border border-hairline text-ink hover:bg-hairline-soft",
        className,
      )}
      {...rest}
    >
      {busy ? <Spinner /> : icon ? <Icon name={icon} size={14} /> : null}
      {children}
    </button>
  );
}

/** A text button without a frame, for quiet choices under a form. */
export function TextButton({ className, type = "button", ...rest }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return <button type={type} className={cx("text-ui text-link hover:underline disabled:opacity-50", className)} {...rest} />;
}

export type IconButtonProps = {
  icon: IconName;
  label: string;
  hint?: string;
  keys?: string[];
  points?: string[];
  size?: "md" | "sm";
  tone?: "ghost" | "outline" | "accent";
  disabled?: boolean;
  pressed?: boolean;
  side?: Side;
  onClick?: () => void;
  className?: string;
  /**
   * One of a long list's row actions, shown while the row is hovered or holds the focus: its label
   * shows in the list's one tooltip (`ListTips`) and its icon, at the small size, is drawn only while
   * shown (`rowIcon`).
   */
  inList?: boolean;
};

export function IconButton({ icon, label, hint, keys, points, size = "md", tone = "ghost", disabled = false, pressed, side, onClick, className, inList = false }: IconButtonProps) {
  const button = (
    <button
      type="button"
      aria-label={label}
      aria-disabled={disabled || undefined}
      aria-pressed={pressed}
      data-tip={inList ? label : undefined}
      onClick={() => {
        if (!disabled) onClick?.();
      }}
      className={cx(
        "inline-flex shrink-0 items-center justify-center rounded-full",
        size === "md" ? "size-7" : "size-6",
        tone === "outline" && "border border-hairline",
        tone === "accent" ? "bg-primary text-on-primary" : "text-mute hover:bg-hairline-soft hover:text-ink",
        // A row's action shows its icon only while the row is hovered or holds the focus, and its pressed look with it.
        pressed && (inList ? "text-ink group-focus-within:bg-hairline group-hover:bg-hairline" : "bg-hairline text-ink"),
        disabled && "opacity-50",
        inList && rowIcon(icon),
        className,
      )}
    >
      {!inList && <Icon name={icon} size={size === "md" ? 16 : 14} />}
    </button>
  );
  if (inList) return button;
  return (
    <Tooltip label={label} hint={hint} keys={keys} points={points} side={side}>
      {button}
    </Tooltip>
  );
}

export function Callout({ tone = "info", title, children, action }: { tone?: "info" | "warning"; title: string; children?: ReactNode; action?: ReactNode }) {
  return (
    <div role={tone === "warning" ? "alert" : "status"} className="flex items-start gap-3 rounded-lg bg-raised p-3 ring-1 ring-hairline">
      <span className={tone === "warning" ? "text-warning" : "text-accent"}>
        <Icon name={tone === "warning" ? "alert" : "info"} />
      </span>
      <div className="min-w-0 flex-1">
        <div className="text-ui font-medium text-ink">{title}</div>
        {children && <div className="text-ui text-mute">{children}</div>}
      </div>
      {action && <div className="shrink-0">{action}</div>}
    </div>
  );
}
