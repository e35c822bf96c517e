// Where the keyboard's focus may go: kept inside a dialog or popover, given back, or put where the
// work goes on when the control that held it leaves.
import { useEffect, useLayoutEffect } from "react";
import { inWindow } from "./placement";

const FOCUSABLE = 'a[href], button, input, select, textarea, summary, iframe, [tabindex], [contenteditable="true"], [contenteditable=""]';

/** The elements Tab reaches inside `root`, in the order it reaches them. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  const found = [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && el.closest("[inert]") === null && el.checkVisibility({ visibilityProperty: true }),
  );
  // A group of radio buttons is one stop: its checked one, or its first.
  const radios = new Map<string, HTMLInputElement>();
  for (const el of found) {
    if (!(el instanceof HTMLInputElement) || el.type !== "radio" || !el.name) continue;
    const held = radios.get(el.name);
    if (!held || (el.checked && !held.checked)) radios.set(el.name, el);
  }
  // The page sets no positive tab index: the stops keep the document's order.
  return found.filter((el) => !(el instanceof HTMLInputElement && el.type === "radio" && el.name) || radios.get(el.name) === el);
}

/**
 * Tab past the last stop of `root` goes to its first, Shift+Tab before the first to its last. The
 * listener sits on the element, so that a popover inside a dialog wraps first and the dialog leaves
 * that key alone.
 */
export function containTab(root: HTMLElement): () => void {
  const key = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const stops = tabStops(root);
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const next = stops.length === 0 ? null : event.shiftKey ? (at <= 0 ? stops[stops.length - 1] : null) : at === stops.length - 1 || at < 0 ? stops[0] : null;
    if (stops.length === 0 || next !== null) {
      event.preventDefault();
      next?.focus();
    }
  };
  root.addEventListener("keydown", key);
  return () => root.removeEventListener("keydown", key);
}

/** Keeps Tab and Shift+Tab inside the element of `ref` while it is shown. */
export function useTabStaysInside(ref: React.RefObject<HTMLElement | null>) {
  useEffect(() => {
    const root = ref.current;
    if (root) return containTab(root);
  }, [ref]);
}

/**
 * Makes everything on the page inert but `keep`, the agent's layers (the docked agent stays at hand
 * beside a dialog) and the toasts (drawn over the dialog, and heard: an inert live region is not),
 * the way a modal dialog of the platform does. Gives back an undo that lifts only what it set, so
 * that dialogs opened over one another close in any order they nest.
 */
function inertAllBut(keep: Element): () => void {
  const kept = [keep, ...[...document.querySelectorAll("[data-agent-layer], [data-toasts]")].filter((el) => !keep.contains(el) && !el.contains(keep))];
  const set: Element[] = [];
  const walk = (parent: Element) => {
    for (const child of parent.children) {
      if (kept.includes(child) || child instanceof HTMLScriptElement || child instanceof HTMLStyleElement) continue;
      if (kept.some((el) => child.contains(el))) walk(child);
      else if (!child.hasAttribute("inert")) {
        child.setAttribute("inert", "");
        set.push(child);
      }
    }
  };
  walk(document.body);
  return () => {
    for (const el of set) el.removeAttribute("inert");
  };
}

/**
 * A modal dialog: the page behind is inert and Tab keeps to the dialog while it is open; on closing,
 * the focus goes back to what opened it. `host` is the outermost element the dialog draws.
 */
export function useModal(host: React.RefObject<HTMLElement | null>, panel: React.RefObject<HTMLElement | null>) {
  useLayoutEffect(() => {
    const focused = document.activeElement;
    const opener = focused instanceof HTMLElement && focused !== document.body ? focused : null;
    const root = panel.current;
    const lift = host.current ? inertAllBut(host.current) : () => {};
    const loose = root ? containTab(root) : () => {};
    return () => {
      loose();
      // Lifted before the focus goes back: an inert element takes no focus.
      lift();
      if (opener?.isConnected) opener.focus({ preventScroll: true });
    };
  }, [host, panel]);
}

/** True while nothing holds the focus: the control that had it has gone. */
export const focusIsLost = () => document.activeElement === null || document.activeElement === document.body;

/**
 * Gives the first field of the element of `ref` the focus once it can take it, if the focus was lost
 * when the element was put in (the control that opened it went away). A focus the member gives
 * anywhere first wins.
 */
export function useFocusFirstFieldWhenLost(ref: React.RefObject<HTMLElement | null>, selector = '[role="textbox"], input, textarea, select') {
  useEffect(() => {
    const root = ref.current;
    if (!root || !focusIsLost()) return;
    const tryFocus = () => {
      if (!focusIsLost()) return true;
      const stops = tabStops(root);
      const field = [...root.querySelectorAll<HTMLElement>(selector)].find((el) => stops.includes(el));
      field?.focus();
      return field !== undefined && document.activeElement === field;
    };
    if (tryFocus()) return;
    // A shared field takes the focus only once its room has opened and it is editable.
    const watch = new MutationObserver(() => {
      if (tryFocus()) watch.disconnect();
    });
    watch.observe(root, { subtree: true, childList: true, attributes: true, attributeFilter: ["contenteditable", "disabled", "inert", "tabindex"] });
    // A press or key of the member's own comes first.
    const stop = () => watch.disconnect();
    document.addEventListener("pointerdown", stop, { once: true });
    document.addEventListener("keydown", stop, { once: true });
    return () => {
      stop();
      document.removeEventListener("pointerdown", stop);
      document.removeEventListener("keydown", stop);
    };
  }, [ref, selector]);
}

/**
 * A ref for a popover that hangs under its anchor and holds the focus: placed inside the window as
 * it is put in, with Tab kept to it until it closes.
 */
export function popoverRef(panel: HTMLElement | null): (() => void) | undefined {
  if (!panel) return undefined;
  inWindow(panel);
  return containTab(panel);
}
