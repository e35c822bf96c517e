// The list of rows beside the chosen row's detail, and the way actions take an item out of a list.
// Used by the review shelves and offered to the schedule and run lists.
import { type Range } from "@tanstack/react-virtual";
import { memo, useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { cx } from "./cx";
import { focusIsLost } from "./focus";
import { MoreSentinel } from "./feedback";
import { blockRange, useDrawnVirtualizer, useFirstMeasured } from "./NearRows";
import { run } from "../ipc/toasts";
import { keptChoice, stepOfKey, steppedChoice } from "../lib/choice";

/** The chosen id, kept across changes of the list (see `keptChoice`). */
export function useKeptChoice(ids: readonly string[]): [string | null, (id: string | null) => void] {
  const [chosen, setChosen] = useState<string | null>(null);
  const before = useRef<readonly string[]>([]);
  useLayoutEffect(() => {
    const was = before.current;
    if (was.length === ids.length && was.every((one, at) => one === ids[at])) return;
    before.current = ids;
    setChosen((held) => keptChoice(was, held, ids));
  }, [ids]);
  // Until the effect above catches up, the list as drawn already shows the kept choice.
  return [keptChoice(before.current, chosen, ids), setChosen];
}

/**
 * Hides an item at once while the action that takes it out of its list runs, then re-reads the
 * list; a refused action is reported and the re-read brings the item back. `stay` runs an action
 * that does not take the item out (the re-read decides).
 */
export function useLeaving(reload: () => Promise<void>) {
  const [hidden, setHidden] = useState<ReadonlySet<string>>(() => new Set());
  const leave = useCallback(
    async (id: string, action: () => Promise<unknown>): Promise<boolean> => {
      setHidden((now) => new Set(now).add(id));
      const ok = await run(action);
      try {
        await reload();
      } finally {
        setHidden((now) => {
          const next = new Set(now);
          next.delete(id);
          return next;
        });
      }
      return ok;
    },
    [reload],
  );
  const stay = useCallback(
    async (action: () => Promise<unknown>): Promise<boolean> => {
      const ok = await run(action);
      await reload();
      return ok;
    },
    [reload],
  );
  const shown = useCallback(<I,>(items: readonly I[], id: (item: I) => string): I[] => items.filter((item) => !hidden.has(id(item))), [hidden]);
  return { leave, stay, shown };
}

export type MasterDetailProps<I> = {
  /** The accessible name of the list of rows. */
  label: string;
  items: readonly I[];
  id: (item: I) => string;
  row: (item: I) => ReactNode;
  /** A row's short name for a screen reader, in place of all its text; the row's text by default. */
  name?: (item: I) => string;
  /** What a screen reader reads after the short name. */
  description?: (item: I) => string;
  detail: (item: I) => ReactNode;
  next: string | number | null;
  more: (cursor: string | number) => void;
  /** Drawn above the rows, scrolling with them. */
  head?: ReactNode;
  /** The column's width class, 22 rem by default. */
  width?: string;
};

/**
 * Rows in a 22 rem column, the chosen one's detail beside; j/k and the arrows move the choice.
 * Only the rows near the visible part of the column are drawn, so that long lists scroll smoothly.
 * The list is one Tab stop, the chosen row, which takes the focus with the choice while the focus
 * is in the list. Where the detail would be left too narrow, the rows go above it.
 */
export function MasterDetail<I>({ label, items, id, row, name, description, detail, next, more, head, width = "w-[22rem]" }: MasterDetailProps<I>) {
  // Kept across scrolling, which draws the rows again but leaves the list as it is.
  const ids = useMemo(() => items.map(id), [items, id]);
  const [chosen, choose] = useKeptChoice(ids);
  const column = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  // The rows start below the head: their offsets are counted from the list, not the column.
  const [margin, setMargin] = useState(0);
  useLayoutEffect(() => {
    const el = list.current;
    if (!el || head === undefined) return;
    const measure = () => setMargin(el.offsetTop);
    measure();
    const observer = new ResizeObserver(measure);
    if (el.previousElementSibling) observer.observe(el.previousElementSibling);
    return () => observer.disconnect();
  }, [head]);
  const idsRef = useRef(ids);
  idsRef.current = ids;
  const chosenRef = useRef(chosen);
  chosenRef.current = chosen;
  // The list lays every row out again whenever the key changes: a new one on each drawing would walk
  // every row on every scrolled frame.
  const key = useCallback((index: number) => ids[index], [ids]);
  const sizes = useFirstMeasured<HTMLElement>(76);
  const chosenAt = chosen === null ? -1 : ids.indexOf(chosen);
  // The chosen row is drawn wherever the column is scrolled: it is the list's Tab stop, and the
  // focus stays on it while the member scrolls away.
  const range = useCallback(
    (near: Range) => {
      const drawn = blockRange(near, RUN);
      if (chosenAt < 0 || drawn.includes(chosenAt)) return drawn;
      return [...drawn, chosenAt].sort((a, b) => a - b);
    },
    [chosenAt],
  );
  const rows = useDrawnVirtualizer({
    count: items.length,
    getScrollElement: () => column.current,
    ...sizes,
    overscan: 6,
    getItemKey: key,
    scrollMargin: margin,
    rangeExtractor: range,
  });

  // A step taken while the focus is in the list (or nowhere) takes the focus to the new choice, so
  // that a screen reader reads it; from elsewhere the keys move the choice and leave the focus.
  const follow = useRef(false);
  // Set before the rows are painted, so that a key pressed as soon as they show is heard.
  useLayoutEffect(() => {
    const key = (event: KeyboardEvent) => {
      const step = stepOfKey(event);
      if (step === null) return;
      const focused = document.activeElement;
      const inList = list.current?.contains(focused) ?? false;
      // Home and End go to the list's ends from the list only: elsewhere they scroll what they are in.
      if ((step === "first" || step === "last") && !inList) return;
      event.preventDefault();
      follow.current = focusIsLost() || inList;
      choose(steppedChoice(idsRef.current, chosenRef.current, step));
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [choose]);
  useLayoutEffect(() => {
    if (!follow.current || chosen === null) return;
    follow.current = false;
    list.current?.querySelector<HTMLElement>(`[role="option"][data-id="${CSS.escape(chosen)}"]`)?.focus({ preventScroll: true });
  }, [chosen]);

  // The first row, chosen as the list arrives, is not the member's choice: the column opens at its
  // top with its head in view. Every other choice is brought into view.
  const opened = useRef(false);
  useEffect(() => {
    if (chosenAt < 0) return;
    const first = !opened.current;
    opened.current = true;
    if (first && chosenAt === 0) return;
    rows.scrollToIndex(chosenAt, { align: "auto" });
  }, [chosenAt, rows]);

  // When the control that held the focus leaves with its item (Settled, Snooze, Archive) or with the
  // detail a new choice replaces, the focus goes on to the chosen row rather than to the window's body.
  const root = useRef<HTMLDivElement>(null);
  const focusWasInside = useRef(false);
  useEffect(() => {
    const seen = (event: FocusEvent) => {
      focusWasInside.current = root.current?.contains(event.target as Node) ?? false;
    };
    document.addEventListener("focusin", seen);
    return () => document.removeEventListener("focusin", seen);
  }, []);
  useLayoutEffect(() => {
    if (chosen === null || !focusWasInside.current || !focusIsLost()) return;
    list.current?.querySelector<HTMLElement>(`[data-id="${CSS.escape(chosen)}"]`)?.focus({ preventScroll: true });
  }, [chosen]);

  // The rows drawn in runs go in the list's flow, the first below a space as tall as the rows above
  // it, which it holds so that a new run leaves the list's own style as it is (a change to that makes
  // the engine paint all of the list again); the chosen row, drawn away from them, is placed on its own.
  const drawn = rows.getVirtualItems();
  const run = drawn.filter((at) => at.index !== chosenAt || drawn.some((other) => Math.abs(other.index - at.index) === 1));
  const from = run.length > 0 ? run[0].index : 0;
  const to = run.length > 0 ? run[run.length - 1].index : -1;

  const shown = chosenAt >= 0 ? items[chosenAt] : undefined;
  // Narrower than 44 em of its text (at 200 %, or a large text in a small window), the rows go above
  // the detail rather than leave it a sliver, and the two scroll as one: a short window would leave
  // the detail no height of its own.
  return (
    <div ref={root} className="@container h-full min-h-0 overflow-y-auto">
      <div className="flex h-full min-h-0 @max-[44em]:h-auto @max-[44em]:flex-col">
        <div ref={column} className={cx(width, "relative shrink-0 overflow-y-auto border-e border-hairline @max-[44em]:max-h-[max(8rem,40vh)] @max-[44em]:w-full @max-[44em]:border-e-0 @max-[44em]:border-b")}>
          {head !== undefined && <div>{head}</div>}
          <div ref={list} role="listbox" aria-label={label} data-count={items.length} className="near-rows relative w-full" style={{ height: rows.getTotalSize() }}>
            {drawn.map((at) => {
              const itemId = ids[at.index];
              return (
                <Row
                  key={itemId}
                  item={items[at.index]}
                  itemId={itemId}
                  index={at.index}
                  count={items.length}
                  on={itemId === chosen}
                  top={at.index >= from && at.index <= to ? undefined : at.start - margin}
                  before={at.index === from && run.length > 0 ? at.start - margin : undefined}
                  row={row}
                  name={name}
                  description={description}
                  choose={choose}
                  measure={rows.measureElement}
                />
              );
            })}
          </div>
          {next !== null && (
            <div role="status" aria-label="Loading more" className="flex flex-col gap-1.5 px-3 py-3">
              <MoreSentinel next={next} more={more} />
              {/* One animated element, one layer, rather than one for each line. */}
              <span className="flex animate-pulse flex-col gap-1.5 motion-reduce:animate-none">
                <span className="h-2 w-2/3 rounded bg-hairline-soft" />
                <span className="h-2 w-1/2 rounded bg-hairline-soft" />
                <span className="h-2 w-3/4 rounded bg-hairline-soft" />
              </span>
            </div>
          )}
        </div>
        <div className="relative min-h-0 min-w-0 flex-1 overflow-y-auto @max-[44em]:flex-none @max-[44em]:overflow-visible">
          {shown !== undefined && <Detail key={chosen ?? ""} item={shown} detail={detail} />}
        </div>
      </div>
    </div>
  );
}

// The rows are drawn in runs of this many, whole: the rows drawn change only when the view nears a
// run not drawn yet, not on every scrolled frame.
const RUN = 16;

type RowProps<I> = {
  item: I;
  itemId: string;
  index: number;
  count: number;
  on: boolean;
  /** Where a row drawn away from the rest is placed; the rest go in the list's flow. */
  top?: number;
  /** The first row in the list's flow: the space above it. */
  before?: number;
  row: (item: I) => ReactNode;
  name?: (item: I) => string;
  description?: (item: I) => string;
  choose: (id: string) => void;
  measure: (el: Element | null) => void;
};

// Drawn again only when its place, its choice or its item changes: the rows already drawn stay as
// they are while the window of rows moves on every scrolled frame.
const Row = memo(function Row<I>({ item, itemId, index, count, on, top, before, row, name, description, choose, measure }: RowProps<I>) {
  const described = useId();
  const said = description?.(item);
  return (
    <div
      role="option"
      aria-selected={on}
      aria-label={name?.(item)}
      aria-describedby={said ? described : undefined}
      tabIndex={on ? 0 : -1}
      aria-setsize={count}
      aria-posinset={index + 1}
      data-id={itemId}
      data-index={index}
      ref={measure}
      onClick={() => choose(itemId)}
      style={top !== undefined ? { top } : before !== undefined ? { marginTop: before } : undefined}
      className={cx(
        top === undefined ? (on ? "relative" : undefined) : "absolute inset-x-0 top-0",
        "cursor-default border-b border-hairline-soft px-3 py-2 -outline-offset-2",
        // The chosen row's bar is drawn in the text's colour, not only a tint, so that it stands out.
        on ? "bg-hairline-soft before:absolute before:inset-y-0 before:start-0 before:w-[3px] before:bg-ink" : "hover:bg-hairline-soft/60",
      )}
    >
      {row(item)}
      {said && (
        <span id={described} hidden>
          {said}
        </span>
      )}
    </div>
  );
}) as <I>(props: RowProps<I>) => ReactNode;

// Drawn again only when its item or its drawing changes, not on every scroll of the rows.
const Detail = memo(function Detail<I>({ item, detail }: { item: I; detail: (item: I) => ReactNode }) {
  return <div className="mx-auto flex min-h-full w-full max-w-[42rem] flex-col">{detail(item)}</div>;
}) as <I>(props: { item: I; detail: (item: I) => ReactNode }) => ReactNode;
