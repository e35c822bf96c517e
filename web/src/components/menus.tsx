import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { shownThen } from "./accessibleName";
import { cx } from "./cx";
import { Icon, type IconName } from "./icons";
import { containTab } from "./focus";
import { keepInWindow } from "./placement";

export type Option<V extends string = string> = { value: V; label: string; count?: number | null };

export type Action = {
  label: string;
  onClick: () => void;
  icon?: IconName;
  danger?: boolean;
  /** Why the action cannot be taken now; the action is greyed and the sentence shown. */
  disabled?: string;
};

/** Gives the focus back to the trigger (the element that opens the menu) inside `ref`'s element. */
export function focusTrigger(ref: React.RefObject<HTMLElement | null>) {
  ref.current?.querySelector<HTMLElement>("[aria-expanded]")?.focus({ preventScroll: true });
}

/** Closes on a press outside and on Escape, which gives the focus back to the trigger. */
export function useDismiss(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useDismissOutside(ref, open, close, () => focusTrigger(ref));
  return ref;
}

/**
 * Closes on a press outside `ref`'s element and on Escape, while `open`; an Escape pressed while the
 * focus is inside it then calls `refocus`.
 */
export function useDismissOutside(ref: React.RefObject<HTMLElement | null>, open: boolean, close: () => void, refocus?: () => void) {
  useEffect(() => {
    if (!open) return;
    const press = (event: PointerEvent) => {
      // A press inside the agent's panel or its menus is not "outside".
      if ((event.target as Element | null)?.closest?.("[data-agent-layer]")) return;
      if (ref.current && !ref.current.contains(event.target as Node)) close();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        const inside = ref.current?.contains(document.activeElement) ?? false;
        close();
        if (inside) refocus?.();
      }
    };
    document.addEventListener("pointerdown", press);
    document.addEventListener("keydown", key, true);
    return () => {
      document.removeEventListener("pointerdown", press);
      document.removeEventListener("keydown", key, true);
    };
  }, [ref, open, close, refocus]);
}

/** Moves focus through a menu's items with the arrow keys. */
function menuKeys(event: React.KeyboardEvent<HTMLElement>) {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>('[role^="menuitem"]:not([aria-disabled="true"])')];
  if (items.length === 0) return;
  event.preventDefault();
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = event.key === "ArrowDown" ? (at + 1) % items.length : (at - 1 + items.length) % items.length;
  items[next].focus();
}

export function MenuPanel({ children, align, label, className }: { children: ReactNode; align: "start" | "end"; label?: string; className?: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const panel = ref.current;
    if (!panel) return;
    const unfollow = panel.parentElement ? keepInWindow(panel, panel.parentElement) : undefined;
    const loose = containTab(panel);
    return () => {
      loose();
      unfollow?.();
    };
  }, []);
  useEffect(() => {
    // Focus must not scroll the panels around the menu to show it: it is already in the window.
    ref.current?.querySelector<HTMLElement>('[role^="menuitem"]')?.focus({ preventScroll: true });
  }, []);
  return (
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      onKeyDown={menuKeys}
      className={cx(
        "absolute top-full z-40 mt-1 min-w-44 rounded-lg bg-popover p-1 shadow-lg ring-1 ring-hairline",
        align === "end" ? "end-0" : "start-0",
        className,
      )}
    >
      {children}
    </div>
  );
}

export function MenuAction({ action, close }: { action: Action; close: () => void }) {
  const off = action.disabled !== undefined;
  return (
    <button
      type="button"
      role="menuitem"
      aria-disabled={off || undefined}
      onClick={() => {
        if (off) return;
        close();
        action.onClick();
      }}
      className={cx(
        "flex w-full items-start gap-2 rounded-md px-2 py-1.5 text-start text-ui focus:bg-menu-highlight focus:outline-2 focus:-outline-offset-2 focus:outline-focus",
        action.danger ? "text-danger" : "text-ink",
        off && "opacity-50",
      )}
    >
      {action.icon && <Icon name={action.icon} className="mt-0.5" />}
      <span className="min-w-0">
        <span className="block">{action.label}</span>
        {off && <span className="block text-body-sm text-mute">{action.disabled}</span>}
      </span>
    </button>
  );
}

export type SelectProps<V extends string> = {
  label: string;
  value: V | null;
  options: Option<V>[];
  onChange: (value: V) => void;
  placeholder?: string;
  look?: "pill" | "row";
  icon?: ReactNode;
  actions?: Action[];
  disabled?: boolean;
};

export function Select<V extends string>({ label, value, options, onChange, placeholder = "Choose", look = "pill", icon, actions = [], disabled }: SelectProps<V>) {
  const [open, setOpen] = useState(false);
  const ref = useDismiss(open, () => setOpen(false));
  // A choice made in the menu leaves the focus on the trigger, not on the window's body.
  const close = () => {
    focusTrigger(ref);
    setOpen(false);
  };
  const chosen = options.find((option) => option.value === value);
  const shown = chosen ? chosen.label : placeholder;
  return (
    <div ref={ref} className={cx("relative", look === "row" && "w-full")}>
      <button
        type="button"
        // Named by what it shows first, then by what it chooses.
        aria-label={shownThen(shown, label)}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen(!open)}
        className={cx(
          "inline-flex items-center gap-2 text-ui text-ink disabled:opacity-50",
          look === "pill" ? "h-7 rounded-full border border-hairline px-3" : "min-h-8 w-full rounded-md px-2 hover:bg-hairline-soft",
        )}
      >
        {icon}
        {chosen ? <bdi className="min-w-0 flex-1 truncate text-start">{shown}</bdi> : <span className="min-w-0 flex-1 truncate text-start text-mute">{shown}</span>}
        <Icon name="chevronDown" size={12} />
      </button>
      {open && (
        <MenuPanel align={look === "pill" ? "end" : "start"} label={label} className={look === "row" ? "w-full" : undefined}>
          {options.map((option) => (
            <button
              key={option.value}
              type="button"
              role="menuitemradio"
              aria-checked={option.value === value}
              onClick={() => {
                close();
                if (option.value !== value) onChange(option.value);
              }}
              className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start text-ui text-ink focus:bg-menu-highlight focus:outline-2 focus:-outline-offset-2 focus:outline-focus"
            >
              <span className="w-4">{option.value === value && <Icon name="check" size={14} />}</span>
              <span className="min-w-0 flex-1 truncate">{option.label}</span>
            </button>
          ))}
          {actions.length > 0 && <div role="separator" className="my-1 h-px bg-divider" />}
          {actions.map((action) => (
            <MenuAction key={action.label} action={action} close={close} />
          ))}
        </MenuPanel>
      )}
    </div>
  );
}

export function ActionsMenu({ label, actions }: { label: string; actions: Action[] }) {
  const [open, setOpen] = useState(false);
  const ref = useDismiss(open, () => setOpen(false));
  const close = () => {
    focusTrigger(ref);
    setOpen(false);
  };
  if (actions.length === 0) return null;
  return (
    <div ref={ref} className="relative inline-flex">
      <button
        type="button"
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="inline-flex size-6 items-center justify-center rounded-full text-mute hover:bg-hairline-soft"
      >
        <Icon name="more" />
      </button>
      {open && (
        <MenuPanel align="end" label={label}>
          {actions.map((action) => (
            <MenuAction key={action.label} action={action} close={close} />
          ))}
        </MenuPanel>
      )}
    </div>
  );
}
