import type { Annotation, File } from "../../../ipc/generated";
import { codeLineHeight, isDrawing, parsePatch, patchShape, type DiffLine, type Layout, type Side } from "./diff";

/** A file as the stream lays it out; its lines are read from the patch the first time they are asked for. */
export type Entry = { readonly file: File; readonly why: string | null; readonly test: boolean; readonly lines: DiffLine[]; readonly hunkStarts: ReadonlySet<number> };

/** Where a thread sits, and whether it was found again after a later commit. */
export type Placement = { line: number | null; mark: "moved" | "outdated" | null };

export type Draft = { path: string; side: Side; start: number; end: number; commit: string };

export type Thread = { annotation: Annotation; placement: Placement };

/** What a file's part of the stream draws, in order. */
export type Row =
  | { kind: "note"; entry: Entry }
  | { kind: "drawing"; entry: Entry }
  | { kind: "line"; entry: Entry; at: number; line: DiffLine; first: boolean }
  | { kind: "thread"; entry: Entry; annotation: Annotation; mark: Placement["mark"] }
  | { kind: "draft"; entry: Entry; draft: Draft };

/**
 * One item of the stream's list: a section's title, the tests' toggle, a file's header, or a part
 * of an open file's body (its lines `from` to `to`, with the threads and the draft placed among them).
 */
export type Item =
  | { kind: "section"; key: string; title: string; count: number; description: string | null }
  | { kind: "tests"; count: number; open: boolean }
  | { kind: "header"; entry: Entry }
  | { kind: "body"; entry: Entry; look: "lines" | "note" | "drawing"; from: number; to: number; last: boolean; separators: number; threads: Thread[]; draft: Draft | null };

// A long file is drawn in parts of this many lines, so that opening it never lays out all its lines at
// once, and a fast scroll (about ten lines a frame) draws a part or so each frame: parts of 25 lines
// drew a large part every third frame, and those frames ran late.
export const PART_LINES = 10;

type Read = { lines: DiffLine[]; hunkStarts: Set<number> };
const read = new WeakMap<File, Read>();
const shapes = new WeakMap<File, ReturnType<typeof patchShape>>();
const entries = new WeakMap<File, Entry>();

function readLines(file: File): Read {
  let known = read.get(file);
  if (!known) {
    const lines: DiffLine[] = [];
    const hunkStarts = new Set<number>();
    for (const hunk of file.patch === null ? [] : parsePatch(file.patch)) {
      hunkStarts.add(lines.length);
      lines.push(...hunk.lines);
    }
    known = { lines, hunkStarts };
    read.set(file, known);
  }
  return known;
}

function shapeOf(file: File): ReturnType<typeof patchShape> {
  let known = shapes.get(file);
  if (!known) {
    known = patchShape(file.patch ?? "");
    shapes.set(file, known);
  }
  return known;
}

/** A file's entry; its lines are read once per answer, when first drawn. */
export function entryOf(file: File, why: string | null, test: boolean): Entry {
  const known = entries.get(file);
  if (known && known.why === why && known.test === test) return known;
  const entry: Entry = {
    file,
    why,
    test,
    get lines() {
      return readLines(file).lines;
    },
    get hunkStarts() {
      return readLines(file).hunkStarts;
    },
  };
  entries.set(file, entry);
  return entry;
}

export type StreamState = {
  open: (entry: Entry) => boolean;
  rendered: (entry: Entry) => boolean;
  testsOpen: boolean;
  threads: (path: string) => Thread[];
  draft: Draft | null;
};

/**
 * The items of the file stream, in order (sections with their files, then the tests when open), laid
 * out a number of files at a time: a stream of thousands of files draws its first rows from the first
 * few, and lays out the rest between frames.
 */
export class StreamItems {
  readonly items: Item[] = [];
  private section = 0;
  // The next file of the current section, or of the tests; -1 before the section's title.
  private file = -1;
  private inTests = false;
  private done = false;

  constructor(
    private readonly layout: Layout,
    private readonly state: StreamState,
  ) {}

  /** Lays out up to `count` more files; true once every file is laid out. */
  more(count: number): boolean {
    const { layout, state, items } = this;
    let left = count;
    while (!this.done && left > 0) {
      if (!this.inTests) {
        const section = layout.sections[this.section];
        if (!section) {
          this.inTests = true;
          this.file = -1;
          continue;
        }
        if (this.file < 0) {
          items.push({ kind: "section", key: section.key, title: section.title, count: section.files.length, description: section.description?.split("\n")[0] ?? null });
          this.file = 0;
        }
        const placed = section.files[this.file];
        if (placed) {
          this.fileItems(entryOf(placed.file, placed.why, false));
          this.file += 1;
          left -= 1;
        } else {
          this.section += 1;
          this.file = -1;
        }
        continue;
      }
      if (layout.tests.length === 0) {
        this.done = true;
        break;
      }
      if (this.file < 0) {
        items.push({ kind: "tests", count: layout.tests.length, open: state.testsOpen });
        this.file = 0;
      }
      const test = state.testsOpen ? layout.tests[this.file] : undefined;
      if (!test) {
        this.done = true;
        break;
      }
      this.fileItems(entryOf(test, null, true));
      this.file += 1;
      left -= 1;
    }
    return this.done;
  }

  private fileItems(entry: Entry): void {
    const { items, state } = this;
    items.push({ kind: "header", entry });
    if (!state.open(entry)) return;
    const threads = state.threads(entry.file.path);
    const draft = state.draft?.path === entry.file.path ? state.draft : null;
    const whole = { entry, from: 0, to: 0, last: true, separators: 0, threads, draft };
    if (state.rendered(entry)) return void items.push({ kind: "body", look: "drawing", ...whole });
    if (entry.file.patch === null) return void items.push({ kind: "body", look: "note", ...whole });
    const { lines, hunkStarts } = shapeOf(entry.file);
    if (lines === 0) {
      if (threads.length > 0 || draft) items.push({ kind: "body", look: "lines", ...whole });
      return;
    }
    for (let from = 0; from < lines; from += PART_LINES) {
      const to = Math.min(lines, from + PART_LINES);
      const separators = hunkStarts.filter((at) => at > 0 && at >= from && at < to).length;
      items.push({ kind: "body", look: "lines", ...whole, from, to, last: to === lines, separators });
    }
  }
}

/** The items of the stream's first `files` files, or of all of them. */
export function streamItems(layout: Layout, state: StreamState, files = Infinity): Item[] {
  const built = new StreamItems(layout, state);
  built.more(files);
  return built.items;
}

function endsAt(line: DiffLine, side: Side, end: number): boolean {
  return side === "head" ? line.after === end : line.before === end;
}

type Body = Extract<Item, { kind: "body" }>;
const bodies = new WeakMap<Body, Row[]>();

/**
 * The rows a part of a file's body draws: its lines with the draft and threads after the lines they
 * end on. The same item answers the same rows, so a line already drawn is not drawn again.
 */
export function bodyRows(item: Body): Row[] {
  let known = bodies.get(item);
  if (!known) {
    known = readBody(item);
    bodies.set(item, known);
  }
  return known;
}

function readBody(item: Body): Row[] {
  const { entry, threads, draft } = item;
  const threadRows = (list: readonly Thread[], mark: (one: Thread) => Placement["mark"]): Row[] => list.map((one) => ({ kind: "thread", entry, annotation: one.annotation, mark: mark(one) }));
  if (item.look === "drawing") return [{ kind: "drawing", entry }, ...(draft ? [{ kind: "draft", entry, draft } as const] : []), ...threadRows(threads, (one) => one.placement.mark)];
  if (item.look === "note") return [{ kind: "note", entry }, ...threadRows(threads, (one) => one.placement.mark)];
  const { lines, hunkStarts } = entry;
  // Each thread and the draft sit after the first of the file's lines they end on, in whichever part holds it.
  const firstEnding = (side: Side, end: number | null) => (end === null ? -1 : lines.findIndex((line) => endsAt(line, side, end)));
  const placed = threads.map((one) => firstEnding(one.annotation.side, one.placement.line));
  const draftAt = draft ? firstEnding(draft.side, draft.end) : -1;
  const rows: Row[] = [];
  const to = item.last ? lines.length : Math.min(item.to, lines.length);
  for (let at = item.from; at < to; at += 1) {
    rows.push({ kind: "line", entry, at, line: lines[at]!, first: hunkStarts.has(at) && at > 0 });
    if (draft && draftAt === at) rows.push({ kind: "draft", entry, draft });
    threads.forEach((one, k) => {
      if (placed[k] === at) rows.push({ kind: "thread", entry, annotation: one.annotation, mark: one.placement.mark });
    });
  }
  // What no shown line holds sits after the file's last line.
  if (item.last) rows.push(...threadRows(threads.filter((_, k) => placed[k] < 0), (one) => one.placement.mark ?? (one.placement.line === null ? "outdated" : null)));
  return rows;
}

// As drawn at the default sizes: a header of one line, and its reason's lines below it.
const HEIGHTS = { drawing: 278, note: 36, thread: 120, draft: 160, header: 38, why: 32, separator: 12, section: 48, description: 22 } as const;

/** The list's first guess at an item's height, measured once it is drawn. */
export function estimateItem(item: Item, codeSize: number): number {
  switch (item.kind) {
    case "section":
      return HEIGHTS.section + (item.description ? HEIGHTS.description : 0);
    case "tests":
      return HEIGHTS.section;
    case "header":
      return HEIGHTS.header + (item.entry.why ? HEIGHTS.why : 0);
    case "body": {
      const extras = (item.last ? item.threads.length * HEIGHTS.thread : 0) + (item.last && item.draft ? HEIGHTS.draft : 0);
      if (item.look !== "lines") return HEIGHTS[item.look] + extras;
      return (item.to - item.from) * codeLineHeight(codeSize) + item.separators * HEIGHTS.separator + extras;
    }
  }
}

/** An item's key; a body part's keeps its look, so a file drawn again another way is measured again. */
export function itemKey(item: Item): string {
  switch (item.kind) {
    case "section":
      return `section:${item.key}`;
    case "tests":
      return "tests";
    case "header":
      return `header:${item.entry.file.path}`;
    case "body":
      return `body:${item.entry.file.path}:${item.look}:${item.from}`;
  }
}

export const drawingFile = (entry: Entry) => isDrawing(entry.file.path);
