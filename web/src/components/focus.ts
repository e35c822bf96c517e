// Where the keyboard's focus may go: kept inside a dialog or popover, given back, or put where the
// work goes on when the control that held it leaves.
import { useEffect, useLayoutEffect, useRef } from "react";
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
 * Whether a key is Tab or Shift+Tab. WebKitGTK hands the page Shift+Tab with the key "Unidentified"
 * (the keyboard sends ISO_Left_Tab), its code still "Tab"; Shift is read from `shiftKey`.
 */
export function isTab(event: Pick<KeyboardEvent, "key" | "code">): boolean {
  return event.key === "Tab" || event.code === "Tab";
}

/** An open layer: a dialog or popover that holds the focus, and what held the focus as it opened. */
type Layer = { root: HTMLElement; modal: boolean; opener: Spot | null };

/** The open layers, the topmost last. */
const layers: Layer[] = [];

const openLayers = () => layers.filter((layer) => layer.root.isConnected);

/** The topmost open modal dialog, if any. */
function topModal(): Layer | undefined {
  return openLayers().findLast((layer) => layer.modal);
}

/**
 * While a modal dialog is open, a Tab from outside every layer at and above it (the window's body, a
 * docked agent pressed into, a toast) goes into the dialog: nothing beside it is reached by Tab.
 */
function keepTabInTopModal(event: KeyboardEvent) {
  if (!isTab(event) || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
  const top = topModal();
  if (!top) return;
  const open = openLayers();
  const active = document.activeElement;
  if (open.slice(open.indexOf(top)).some((layer) => layer.root.contains(active))) return;
  event.preventDefault();
  const stops = tabStops(top.root);
  (event.shiftKey ? stops[stops.length - 1] : stops[0])?.focus();
}

let guarding = false;

/**
 * Tab past the last stop of `root` goes to its first, Shift+Tab before the first to its last. The
 * listener sits on the element, so that a popover inside a dialog wraps first and the dialog leaves
 * that key alone. The element is a layer until the returned function is called: when it goes with
 * the focus inside it, the focus goes back to what held it as it opened.
 */
export function containTab(root: HTMLElement, { modal = false } = {}): () => void {
  const key = (event: KeyboardEvent) => {
    if (!isTab(event) || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const stops = tabStops(root);
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const next = stops.length === 0 ? null : event.shiftKey ? (at <= 0 ? stops[stops.length - 1] : null) : at === stops.length - 1 || at < 0 ? stops[0] : null;
    if (stops.length === 0 || next !== null) {
      event.preventDefault();
      next?.focus();
    }
  };
  root.addEventListener("keydown", key);
  // A field of the layer may have taken the focus as it was put in (autofocus): its opener is the
  // last element outside it that held the focus.
  const opener = root.contains(document.activeElement) ? (recentlyFocused.findLast((spot) => !root.contains(spot.el)) ?? null) : spotOf(document.activeElement);
  const layer: Layer = { root, modal, opener };
  layers.push(layer);
  if (!guarding) {
    guarding = true;
    document.addEventListener("keydown", keepTabInTopModal);
  }
  return () => {
    root.removeEventListener("keydown", key);
    const at = layers.indexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    // A modal dialog gives the focus back itself, once the page behind it is no longer inert.
    if (modal) return;
    const held = root.contains(document.activeElement) || (lastFocused !== null && root.contains(lastFocused.el));
    if (!held) return;
    lastFocused = null;
    lostFrom(layer.opener);
  };
}

/**
 * Counts the element of `ref` as a layer while it is shown, though the focus stays where it was (a
 * text's menu of choices under its caret): a dialog under it leaves Escape to it.
 */
export function useLayer(ref: React.RefObject<HTMLElement | null>) {
  useLayoutEffect(() => {
    const root = ref.current;
    if (!root) return;
    const layer: Layer = { root, modal: false, opener: null };
    layers.push(layer);
    return () => {
      const at = layers.indexOf(layer);
      if (at >= 0) layers.splice(at, 1);
    };
  }, [ref]);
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
 * the focus goes back to what opened it, unless `giveBack` says it goes on with what the dialog
 * opened (a palette's pick). `host` is the outermost element the dialog draws.
 */
export function useModal(host: React.RefObject<HTMLElement | null>, panel: React.RefObject<HTMLElement | null>, giveBack?: React.RefObject<boolean>) {
  useLayoutEffect(() => {
    const opener = spotOf(document.activeElement);
    const root = panel.current;
    const lift = host.current ? inertAllBut(host.current) : () => {};
    const loose = root ? containTab(root, { modal: true }) : () => {};
    return () => {
      loose();
      // Lifted before the focus goes back: an inert element takes no focus.
      lift();
      if (giveBack?.current === false) return;
      if (opener && holds(opener.el)) opener.el.focus({ preventScroll: true });
      else lostFrom(opener);
    };
  }, [host, panel, giveBack]);
}

// ---- Where the focus goes when the control that held it leaves --------------------------------

/**
 * Where the focus was: the element, its row in a list, a name for the same control drawn anew, and,
 * once it was taken out, the place it was taken from.
 */
type Spot = { el: HTMLElement; row: { list: Element; next: Element | null; previous: Element | null } | null; same: string | null; gap?: Gap };

/** The place a taken-out element left: what held it and the element that was before it, if any. */
type Gap = { parent: Element; previous: Element | null };

const GROUP = '[role="group"], fieldset, form';

const ROW = '[role="option"], [role="row"], [role="listitem"], [role="article"], article, li, tr';
const LIST = '[role="listbox"], [role="grid"], [role="list"], [role="table"], [role="feed"], ul, ol, tbody, table';

/** The row beside `row` in its list, one way, leaving out what is not a row. */
function besideRow(row: Element, way: "nextElementSibling" | "previousElementSibling"): Element | null {
  let el = row[way];
  while (el && !el.matches(ROW)) el = el[way];
  return el;
}

/** What names a control well enough to find it again once it is drawn anew. */
function sameness(el: HTMLElement): string | null {
  const named = el.getAttribute("aria-label") ?? el.getAttribute("name") ?? el.dataset.id;
  if (!named) return null;
  return [el.tagName, el.getAttribute("role") ?? "", el.getAttribute("aria-label") ?? "", el.getAttribute("name") ?? "", el.dataset.id ?? ""].join("\u0000");
}

function spotOf(el: Element | null): Spot | null {
  if (!(el instanceof HTMLElement) || el === document.body || el.hasAttribute("data-focus-fallback")) return null;
  const row = el.closest(ROW);
  const list = row?.parentElement?.closest(LIST);
  return { el, row: row && list ? { list, next: besideRow(row, "nextElementSibling"), previous: besideRow(row, "previousElementSibling") } : null, same: sameness(el) };
}

/** Whether the element can take the focus now. */
function holds(el: HTMLElement): boolean {
  return el.isConnected && el.closest("[inert]") === null && !(el as HTMLButtonElement).disabled && el.checkVisibility({ visibilityProperty: true });
}

function focusableIn(row: Element): HTMLElement | null {
  if (row instanceof HTMLElement && row.tabIndex >= -1 && row.matches(`${FOCUSABLE}, [role="option"], [role="row"]`) && holds(row)) return row;
  return [...row.querySelectorAll<HTMLElement>(FOCUSABLE)].find((el) => el.tabIndex >= 0 && holds(el)) ?? null;
}

const FIELD = 'input:not([type="hidden"]), textarea, select, [role="textbox"], [contenteditable="true"]';

/** The nearest text field before `el` in what holds them both, up to the view or a dialog. */
function fieldBefore(el: HTMLElement): HTMLElement | null {
  for (let up = el.parentElement; up && up !== document.body; up = up.parentElement) {
    const fields = [...up.querySelectorAll<HTMLElement>(FIELD)].filter((field) => field.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING && holds(field));
    if (fields.length > 0) return fields[fields.length - 1];
    if (up.matches('main, [role="dialog"], aside, nav')) return null;
  }
  return null;
}

/** The view's level-one heading, made able to take the focus. */
function viewHeading(): HTMLElement | null {
  const main = document.querySelector("main");
  if (!main || main.closest("[inert]")) return null;
  const headings = [...main.querySelectorAll<HTMLElement>("h1")];
  const heading = headings.find((h) => h.checkVisibility() && h.getBoundingClientRect().width > 1) ?? headings[0] ?? null;
  if (heading && !heading.hasAttribute("tabindex")) heading.tabIndex = -1;
  return heading;
}

/**
 * The one rule for where the focus goes when the control that held it has left: the same control
 * drawn anew; the row of its list now at its place, or the one before when it was the last; the
 * control nearest its place in its group of fields (`atGap`); else the view's heading, which
 * the opened item's first field takes over from (`useFocusFirstFieldWhenLost`).
 * Inside an open modal dialog only the dialog's own elements are taken.
 */
export function focusAfterLoss(spot: Spot | null): HTMLElement | null {
  const top = topModal();
  const allowed = (el: HTMLElement | null) => el !== null && holds(el) && (!top || top.root.contains(el));
  if (spot && allowed(spot.el)) return spot.el;
  if (spot?.same) {
    const again = [...document.querySelectorAll<HTMLElement>(spot.el.tagName)].find((el) => el !== spot.el && sameness(el) === spot.same && allowed(el));
    if (again) return again;
  }
  // A button that stays but can no longer be pressed (a sent form's) gives way to its form's field.
  if (spot && spot.el.isConnected && (spot.el as HTMLButtonElement).disabled) {
    const field = fieldBefore(spot.el);
    if (allowed(field)) return field;
  }
  if (spot?.row && spot.row.list.isConnected) {
    const { list, next, previous } = spot.row;
    for (const row of [next, previous, list.querySelector(ROW)]) {
      const el = row && list.contains(row) ? focusableIn(row) : null;
      if (allowed(el)) return el;
    }
  }
  // Taken out of a group of fields (a list full after an add, an item removed): the control nearest
  // its place in the group rather than the heading far above.
  const near = spot?.gap ? atGap(spot.gap, allowed) : null;
  if (near) return near;
  if (top) return null;
  return viewHeading();
}

/**
 * The control nearest `gap` as the page stands now: in the first element after its place that holds
 * one, else in the nearest before it; searched in what held it, then around that, out to its group.
 */
function atGap({ parent, previous }: Gap, allowed: (el: HTMLElement | null) => boolean): HTMLElement | null {
  const group = parent.closest(GROUP);
  if (!group || !parent.isConnected) return null;
  // What was before it may itself have gone since: then the search starts from the first.
  const placed = previous?.parentElement === parent ? previous : null;
  let after = placed ? placed.nextElementSibling : parent.firstElementChild;
  let before = placed;
  for (let level: Element = parent; ; ) {
    for (let el = after; el; el = el.nextElementSibling) {
      const found = focusableIn(el);
      if (allowed(found)) return found;
    }
    for (let el = before; el; el = el.previousElementSibling) {
      const found = focusableIn(el);
      if (allowed(found)) return found;
    }
    if (level === group || !level.parentElement) return null;
    after = level.nextElementSibling;
    before = level.previousElementSibling;
    level = level.parentElement;
  }
}

/** Where `el` was taken from, when one of `records` took it (or what held it) out. */
function gapOf(el: HTMLElement, records: MutationRecord[]): Gap | undefined {
  for (const record of records) {
    for (const node of record.removedNodes) {
      if (node !== el && !node.contains(el)) continue;
      let previous = record.previousSibling;
      while (previous && !(previous instanceof Element)) previous = previous.previousSibling;
      return { parent: record.target as Element, previous: previous as Element | null };
    }
  }
  return undefined;
}

function place(spot: Spot | null) {
  if (!focusIsLost()) return;
  const el = focusAfterLoss(spot);
  if (!el) return;
  const fallback = el.tagName === "H1";
  if (fallback) el.setAttribute("data-focus-fallback", "");
  el.focus({ preventScroll: !fallback });
}

/**
 * Puts the focus where `focusAfterLoss` says once the page has drawn what replaces what went; work
 * that gives the focus a place of its own first (a list's next row, a dialog's field) wins.
 */
function lostFrom(spot: Spot | null) {
  queueMicrotask(() => {
    if (!focusIsLost()) return;
    setTimeout(() => place(spot), 0);
  });
}

let lastFocused: Spot | null = null;
/** The last few places the focus was, the latest last. */
const recentlyFocused: Spot[] = [];

/**
 * Watches the window for the focused control leaving (taken out, made inert or disabled) and puts
 * the focus where the work goes on. Called once, as the page starts.
 */
export function keepFocusInPlace(): () => void {
  const seen = (event: FocusEvent) => {
    const spot = spotOf(event.target as Element);
    if (!spot) return;
    lastFocused = spot;
    recentlyFocused.push(spot);
    if (recentlyFocused.length > 4) recentlyFocused.shift();
  };
  const left = (event: FocusEvent) => {
    (event.target as Element | null)?.removeAttribute?.("data-focus-fallback");
  };
  const watch = new MutationObserver((records) => {
    if (!focusIsLost() || !lastFocused || holds(lastFocused.el)) return;
    const spot = { ...lastFocused, gap: gapOf(lastFocused.el, records) };
    lastFocused = null;
    lostFrom(spot);
  });
  document.addEventListener("focusin", seen);
  document.addEventListener("focusout", left);
  watch.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["inert", "disabled", "hidden"] });
  return () => {
    document.removeEventListener("focusin", seen);
    document.removeEventListener("focusout", left);
    watch.disconnect();
  };
}

/** True while nothing holds the focus (the control that had it has gone), or only the view's heading put there in its place. */
export const focusIsLost = () => {
  const active = document.activeElement;
  return active === null || active === document.body || active.hasAttribute("data-focus-fallback");
};

/**
 * Gives the first field of the element of `ref` the focus once it can take it, if the focus was lost
 * when the element was put in (the control that opened it went away). A focus the member gives
 * anywhere first wins.
 */
export function useFocusFirstFieldWhenLost(ref: React.RefObject<HTMLElement | null>, selector = '[role="textbox"], input, textarea, select') {
  useEffect(() => {
    const root = ref.current;
    if (!root || !focusIsLost()) return;
    // A shared field still waiting on its room may hold the focus meanwhile, but the editable field
    // that replaces it takes it when it comes.
    const waiting = (el: Element | null) => el?.closest("[data-opening]") != null;
    const tryFocus = () => {
      const active = document.activeElement;
      const onWaiting = active !== null && root.contains(active) && waiting(active);
      if (!focusIsLost() && !onWaiting) return true;
      const stops = tabStops(root);
      const fields = [...root.querySelectorAll<HTMLElement>(selector)].filter((el) => stops.includes(el));
      const field = fields.find((el) => !waiting(el)) ?? (onWaiting ? undefined : fields[0]);
      field?.focus();
      return field !== undefined && document.activeElement === field && !waiting(field);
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
 * Gives a dialog the focus once its content is shown (nothing in it marked `data-loading`): its
 * first field or button but Close, or else its heading, made able to take it; the dialog is then
 * read by its name. A focus the member gives anywhere first wins.
 */
export function useFocusIntoDialog(panel: React.RefObject<HTMLElement | null>) {
  useEffect(() => {
    const root = panel.current;
    if (!root) return;
    const tryFocus = () => {
      if (root.contains(document.activeElement)) return true;
      if (root.querySelector("[data-loading]")) return false;
      const stops = tabStops(root);
      const first = [...root.querySelectorAll<HTMLElement>("input, textarea, select, [contenteditable='true'], button:not([aria-label='Close'])")].find((el) => stops.includes(el));
      const heading = root.querySelector<HTMLElement>("h2, h1");
      if (!first && heading && !heading.hasAttribute("tabindex")) heading.tabIndex = -1;
      (first ?? heading)?.focus({ preventScroll: true });
      return true;
    };
    if (tryFocus()) return;
    const watch = new MutationObserver(() => {
      if (tryFocus()) stop();
    });
    watch.observe(root, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-loading"] });
    const stop = () => {
      watch.disconnect();
      document.removeEventListener("pointerdown", stop);
      document.removeEventListener("keydown", stop);
    };
    // A press or key of the member's own comes first.
    document.addEventListener("pointerdown", stop, { once: true });
    document.addEventListener("keydown", stop, { once: true });
    return stop;
  }, [panel]);
}

/**
 * Closes a dialog on Escape when it is the topmost layer and the key is its own: pressed inside it
 * (or with the focus nowhere), and no layer open above it (a palette over it, a popover in it), so
 * that no key meant for another layer closes it with what was typed in it. It listens first, before
 * the layer above has closed on the same key and the fields inside have read it.
 */
export function useEscapeCloses(panel: React.RefObject<HTMLElement | null>, onClose: () => void) {
  const closes = useRef(onClose);
  closes.current = onClose;
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const root = panel.current;
      // Judged as the key went down: a layer above that closed on it in a listener before this one
      // has already gone, and taken the focus with it.
      const at = asKeyWentDown(event);
      if (!root || at.top !== root) return;
      if (!at.lost && !root.contains(at.active)) return;
      event.preventDefault();
      closes.current();
    };
    document.addEventListener("keydown", key, true);
    return () => document.removeEventListener("keydown", key, true);
  }, [panel]);
}

type KeyDown = { event: Event | null; top: HTMLElement | null; active: Element | null; lost: boolean };

function nowAsKeyDown(event: Event | null): KeyDown {
  const open = openLayers();
  return { event, top: open.length > 0 ? open[open.length - 1].root : null, active: document.activeElement, lost: focusIsLost() };
}

// The topmost layer and the focus as the latest key went down, noted before any listener of the
// document sees the key.
let keyDown: KeyDown = { event: null, top: null, active: null, lost: false };

function asKeyWentDown(event: KeyboardEvent): KeyDown {
  return keyDown.event === event ? keyDown : nowAsKeyDown(event);
}

if (typeof window !== "undefined") {
  window.addEventListener("keydown", (event) => {
    keyDown = nowAsKeyDown(event);
  }, true);
}

/**
 * A ref for a popover that hangs under its anchor and holds the focus: placed inside the window as
 * it is put in, with Tab kept to it until it closes.
 */
export function popoverRef(panel: HTMLElement | null): (() => void) | undefined {
  if (!panel) return undefined;
  const unfollow = inWindow(panel);
  const loose = containTab(panel);
  return () => {
    loose();
    unfollow?.();
  };
}
