// Long lists draw only the rows near the visible part of the box that scrolls them, each row
// measured as it is drawn and its height kept, so that the list's length and a jump to a row stay true.
import { elementScroll, measureElement, observeElementOffset, observeElementRect, Virtualizer, type Range, type VirtualItem, type VirtualizerOptions } from "@tanstack/react-virtual";
import { memo, useCallback, useLayoutEffect, useMemo, useReducer, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { cx } from "./cx";

/** The nearest box that scrolls `el`. */
export function scroller(el: HTMLElement | null): HTMLElement | null {
  for (let at = el?.parentElement ?? null; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === "auto" || overflowY === "scroll") return at;
  }
  return null;
}

type Told = (offset: number, scrolling: boolean) => void;

// How long after the last scroll event the box counts as still.
const STILL_AFTER = 150;

// Every list in a box hears its scroll from one listener, which reads the offset once and lets every
// list place its rows before any of them draws, then draws them all in one go: a listener of its own
// per list would lay the page out again for each list, after the one before it drew.
const heard = new WeakMap<Element, { lists: Set<Told>; scrolled: () => void; stop: () => void }>();

function hearOffset(box: Element, told: Told): () => void {
  let hearing = heard.get(box);
  if (!hearing) {
    const lists = new Set<Told>();
    let still: ReturnType<typeof setTimeout> | undefined;
    const tell = (scrolling: boolean) => {
      const offset = box.scrollTop;
      flushSync(() => {
        for (const list of lists) list(offset, scrolling);
      });
    };
    const scrolled = () => {
      clearTimeout(still);
      still = setTimeout(() => tell(false), STILL_AFTER);
      tell(true);
    };
    box.addEventListener("scroll", scrolled, { passive: true });
    hearing = {
      lists,
      scrolled,
      stop: () => {
        clearTimeout(still);
        box.removeEventListener("scroll", scrolled);
        heard.delete(box);
      },
    };
    heard.set(box, hearing);
  }
  const { lists, stop } = hearing;
  lists.add(told);
  return () => {
    lists.delete(told);
    if (lists.size === 0) stop();
  };
}

/**
 * Draws the lists in the box that scrolls `el` for where it is now. Focus scrolls a row into view at
 * once but the box tells of it only at the next frame: keys pressed before then would find the rows
 * after the focused one not drawn yet.
 */
export function drawNow(el: HTMLElement | null) {
  const box = scroller(el);
  if (box) heard.get(box)?.scrolled();
}

/**
 * A list's estimate and measuring, for rows mostly alike: a row not drawn yet is taken to be as tall as
 * the first one measured, and a row measured at its estimate moves nothing, so it costs no second drawing
 * and layout. Set once, before anything is scrolled: changing it later would move every row not measured
 * yet, under the member's eyes after a jump.
 */
export function useFirstMeasured<S extends Element>(fallback: number) {
  const first = useRef<number | null>(null);
  return useMemo(
    () => ({
      estimateSize: () => first.current ?? fallback,
      measureElement: (el: Element, entry: ResizeObserverEntry | undefined, instance: Virtualizer<S, Element>) => {
        const height = measureElement(el, entry, instance);
        if (height > 0 && first.current === null) first.current = height;
        return height;
      },
    }),
    [fallback],
  );
}

/** Where the rows drawn are and how tall the list is: what a drawing of the list shows. */
function drawnPlace(virtual: Virtualizer<HTMLElement, Element>): string {
  const drawn = virtual.getVirtualItems();
  const first = drawn[0];
  const last = drawn[drawn.length - 1];
  return first ? `${first.index} ${first.start} ${last.index} ${last.end} ${virtual.getTotalSize()}` : `${virtual.getTotalSize()}`;
}

type DrawnOptions = Omit<VirtualizerOptions<HTMLElement, Element>, "observeElementRect" | "observeElementOffset" | "scrollToFn" | "onChange"> &
  Partial<Pick<VirtualizerOptions<HTMLElement, Element>, "observeElementOffset">> & {
    /** Draws the rows a scroll brings before the frame it came in ends (false where the caller does). */
    flush?: boolean;
  };

/**
 * The library's virtualizer, drawn again only when the rows drawn, their places or the list's height
 * change: the library's own hook draws the list again on every scrolled frame whose first or last row
 * in view changed, which for rows drawn in runs is every frame with the same rows.
 */
export function useDrawnVirtualizer({ flush = true, ...options }: DrawnOptions): Virtualizer<HTMLElement, Element> {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const shown = useRef<string | null>(null);
  const resolved: VirtualizerOptions<HTMLElement, Element> = {
    observeElementRect,
    observeElementOffset,
    scrollToFn: elementScroll,
    ...options,
    onChange: (instance, sync) => {
      if (drawnPlace(instance) === shown.current) return;
      if (flush && sync) flushSync(redraw);
      else redraw();
    },
  };
  const [virtual] = useState(() => new Virtualizer(resolved));
  virtual.setOptions(resolved);
  useLayoutEffect(() => virtual._didMount(), [virtual]);
  useLayoutEffect(() => virtual._willUpdate());
  shown.current = drawnPlace(virtual);
  return virtual;
}

export type NearRowsOptions = {
  /** The rows: a new list lays them out again; the same list keeps every measured height. */
  items: readonly unknown[];
  /** A row's height before it is drawn: its index's estimate, or one for every row. */
  estimate: number | ((index: number) => number);
  key: (index: number) => string;
  overscan?: number;
  /** Space kept above the first row, inside the list. */
  paddingStart?: number;
  /**
   * Rows that come above the ones in view, or space above the first row that changes, leave the rows
   * in view where they are: for a list read from its end, its earlier rows read after it.
   */
  keepPlace?: boolean;
  /**
   * Rows drawn in runs of this many, from a multiple of it, each run whole: the rows drawn change only
   * when the view comes near a run not drawn yet, not on every scrolled frame. Such rows go in the
   * list's flow, the first below `before`'s space, so that the list is laid out again only when they change.
   */
  block?: number;
};

/** The indexes of whole runs of `block` rows that hold the range and its overscan. */
export function blockRange({ startIndex, endIndex, overscan, count }: Range, block: number): number[] {
  if (count === 0) return [];
  const from = Math.floor(Math.max(0, startIndex - overscan) / block) * block;
  const to = Math.min(count - 1, (Math.floor(Math.min(count - 1, endIndex + overscan) / block) + 1) * block - 1);
  return Array.from({ length: to - from + 1 }, (_, k) => from + k);
}

export type NearRows<E extends HTMLElement> = {
  /** Goes on the element that holds the rows; it must sit inside the box that scrolls. */
  list: React.RefObject<E | null>;
  virtual: Virtualizer<HTMLElement, Element>;
  /** The rows to draw: those near the view, or every row of a list that no box scrolls. */
  drawn: VirtualItem[];
  /** The style of the element that holds the rows (placed relative): as tall as every row together. */
  listStyle: CSSProperties;
  /** With `block`: the style of the element holding the rows in its flow, as tall as every row together. */
  flowStyle: CSSProperties;
  /**
   * With `block`: the space above the first row drawn, as tall as the rows above it, which that row
   * takes as its top margin. Held by the row rather than by the list's own style, a new run changes
   * the rows alone: a change to the list's style makes the engine paint all of it again.
   */
  before: number;
  /** The style of the row drawn at `start` (a virtual item's `start`), placed absolute at the list's top. */
  rowStyle: (start: number) => CSSProperties;
  /** How far below the list's own top the row drawn at `start` sits. */
  top: (start: number) => number;
};

/**
 * The rows of a list that scrolls with the box around it (found, not given, so the list may sit
 * below a header or beside other lists in the same box). Each list counts its rows from its own top.
 */
export function useNearRows<E extends HTMLElement>({ items, estimate, key, overscan = 8, paddingStart = 0, keepPlace = false, block }: NearRowsOptions): NearRows<E> {
  const list = useRef<E>(null);
  // Undefined until the list is in the page and its box was looked for.
  const [box, setBox] = useState<HTMLElement | null | undefined>(undefined);
  const [margin, setMargin] = useState(0);
  // The box is looked for once the list is in the page, and again only if the list left it.
  useLayoutEffect(() => {
    const el = list.current;
    if (box && el && box.contains(el)) return;
    const found = scroller(el);
    if (found !== box) setBox(found);
  });
  // Where the list starts in its box changes with what is above it. Read after layout, when the list
  // or anything around it inside the box changes size: reading it on every drawing would lay the
  // page out again for each list on every scrolled frame.
  useLayoutEffect(() => {
    const el = list.current;
    if (!el || !box) return;
    const place = () => {
      if (el.offsetParent === null) return;
      const at = el.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
      setMargin((was) => (Math.abs(at - was) > 0.5 ? at : was));
    };
    place();
    const sized = new ResizeObserver(place);
    for (let at: HTMLElement | null = el; at && at !== box; at = at.parentElement) {
      sized.observe(at);
      if (at.previousElementSibling) sized.observe(at.previousElementSibling);
    }
    return () => sized.disconnect();
  }, [box]);
  // The list lays every row out again whenever these change, so they change with the rows only: new
  // ones on each drawing would walk every row on every scrolled frame.
  const given = useRef({ estimate, key });
  given.current = { estimate, key };
  const size = useCallback(
    (index: number) => {
      const e = given.current.estimate;
      return typeof e === "number" ? e : e(index);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [items],
  );
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const keyOf = useCallback((index: number) => given.current.key(index), [items]);
  const blocks = useCallback((range: Range) => blockRange(range, block ?? 1), [block]);
  const virtual = useDrawnVirtualizer({
    count: items.length,
    getScrollElement: () => box ?? null,
    estimateSize: size,
    // While a page in front hides the list its rows measure 0; keeping their sizes keeps the place to return to.
    measureElement: (el, entry, instance) =>
      (el as HTMLElement).offsetParent === null ? (instance.measurementsCache[instance.indexFromElement(el)]?.size ?? size(instance.indexFromElement(el))) : measureElement(el, entry, instance),
    overscan,
    ...(block === undefined ? {} : { rangeExtractor: blocks }),
    paddingStart,
    // The library keeps the row at the top of the view when the rows' first or last key changes, or
    // the padding does, in the drawing that changes them: it knows the new place before it measures a
    // row, where a scroll set after the drawing would find rows measured, and the box moved by them, for
    // the place before.
    anchorTo: keepPlace ? "end" : "start",
    scrollMargin: margin,
    getItemKey: keyOf,
    observeElementOffset: (instance, told) => (instance.scrollElement ? hearOffset(instance.scrollElement as Element, told) : undefined),
    // The box's one listener draws every list at once.
    flush: false,
  });
  const total = virtual.getTotalSize();
  const drawn = box === null ? virtual.measurementsCache : virtual.getVirtualItems();
  return {
    list,
    virtual,
    drawn,
    listStyle: { height: total },
    flowStyle: { height: total },
    before: drawn.length > 0 ? drawn[0].start - margin : 0,
    rowStyle: (start) => ({ top: start - margin }),
    top: (start) => start - margin,
  };
}

export type NearListProps<I> = {
  items: readonly I[];
  id: (item: I) => string;
  estimate: number | ((index: number) => number);
  row: (item: I, index: number) => ReactNode;
  overscan?: number;
  /** The element holding the rows and each row's element ("div" by default; "ul" gives "li" rows). */
  as?: "div" | "ul";
  className?: string;
  rowClassName?: string;
  /** Further attributes of the element holding the rows: its role, name and data. */
  attributes?: Record<string, string | number | undefined>;
  /** See `NearRowsOptions.keepPlace`. */
  keepPlace?: boolean;
  /**
   * Drawn above the first row, inside a list of "div" rows: with `keepPlace` it may go, or change its
   * height, without moving the rows in view.
   */
  head?: ReactNode;
};

/** A list of rows drawn only near the view, in the box that scrolls it. */
export function NearList<I>({ items, id, estimate, row, overscan, as = "div", className, rowClassName, attributes, keepPlace, head }: NearListProps<I>) {
  const [headSize, setHeadSize] = useState(0);
  const heading = head !== undefined && head !== null && head !== false;
  const headBox = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = headBox.current;
    if (!el) return;
    const sized = () => setHeadSize(el.offsetHeight);
    sized();
    const watch = new ResizeObserver(sized);
    watch.observe(el);
    return () => watch.disconnect();
  }, [heading]);
  // The head's space goes in the drawing that takes it away, with the rows that come in its stead.
  const paddingStart = heading ? headSize : 0;
  const { list, virtual, drawn, listStyle, rowStyle } = useNearRows<HTMLElement>({ items, estimate, key: (index) => id(items[index]), overscan, paddingStart, keepPlace });
  const List = as;
  const Row = as === "ul" ? "li" : "div";
  return (
    <List ref={list as React.RefObject<never>} className={cx("relative", className)} style={listStyle} {...attributes}>
      {heading && (
        <div ref={headBox} className="absolute inset-x-0 top-0">
          {head}
        </div>
      )}
      {drawn.map((at) => (
        <Row key={at.key} data-index={at.index} ref={virtual.measureElement} className={cx("absolute inset-x-0 top-0", rowClassName)} style={rowStyle(at.start)}>
          <Drawn item={items[at.index]} index={at.index} row={row} />
        </Row>
      ))}
    </List>
  );
}

// A row's content is drawn again only when its item, its place in the list or the drawing changes:
// the window of rows moving on every scrolled frame leaves the rows already drawn as they are.
const Drawn = memo(function Drawn<I>({ item, index, row }: { item: I; index: number; row: (item: I, index: number) => ReactNode }) {
  return row(item, index);
}) as <I>(props: { item: I; index: number; row: (item: I, index: number) => ReactNode }) => ReactNode;
