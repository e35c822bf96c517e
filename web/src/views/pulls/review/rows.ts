import type { Annotation, File } from "../../../ipc/generated";
import { codeLineHeight, isDrawing, parsePatch, type DiffLine, type Layout, type Side } from "./diff";

/** A file as the stream lays it out, with where it sits. */
export type Entry = { file: File; why: string | null; test: boolean; lines: DiffLine[]; hunkStarts: ReadonlySet<number> };

/** Where a thread sits, and whether it was found again after a later commit. */
export type Placement = { line: number | null; mark: "moved" | "outdated" | null };

export type Draft = { path: string; side: Side; start: number; end: number; commit: string };

export type Row =
  | { kind: "section"; key: string; title: string; count: number; description: string | null }
  | { kind: "tests"; count: number; open: boolean }
  | { kind: "header"; entry: Entry }
  | { kind: "note"; entry: Entry }
  | { kind: "drawing"; entry: Entry }
  | { kind: "line"; entry: Entry; at: number; line: DiffLine; first: boolean }
  | { kind: "thread"; entry: Entry; annotation: Annotation; mark: Placement["mark"] }
  | { kind: "draft"; entry: Entry; draft: Draft };

const entries = new WeakMap<File, Entry>();

/** A file's lines are read once per answer. */
export function entryOf(file: File, why: string | null, test: boolean): Entry {
  const known = entries.get(file);
  if (known && known.why === why && known.test === test) return known;
  const hunks = file.patch === null ? [] : parsePatch(file.patch);
  const lines: DiffLine[] = [];
  const hunkStarts = new Set<number>();
  for (const hunk of hunks) {
    hunkStarts.add(lines.length);
    lines.push(...hunk.lines);
  }
  const entry = { file, why, test, lines, hunkStarts };
  entries.set(file, entry);
  return entry;
}

export type StreamState = {
  open: (entry: Entry) => boolean;
  rendered: (entry: Entry) => boolean;
  testsOpen: boolean;
  threads: (path: string) => { annotation: Annotation; placement: Placement }[];
  draft: Draft | null;
};

/** The rows of the file stream, in order: sections with their files, then the tests when open. */
export function streamRows(layout: Layout, state: StreamState): Row[] {
  const rows: Row[] = [];
  const fileRows = (entry: Entry) => {
    rows.push({ kind: "header", entry });
    if (!state.open(entry)) return;
    const threads = state.threads(entry.file.path);
    const draft = state.draft?.path === entry.file.path ? state.draft : null;
    if (state.rendered(entry)) {
      rows.push({ kind: "drawing", entry });
      if (draft) rows.push({ kind: "draft", entry, draft });
      for (const { annotation, placement } of threads) rows.push({ kind: "thread", entry, annotation, mark: placement.mark });
      return;
    }
    if (entry.file.patch === null) {
      rows.push({ kind: "note", entry });
      for (const { annotation, placement } of threads) rows.push({ kind: "thread", entry, annotation, mark: placement.mark });
      return;
    }
    const placed = new Set<Annotation>();
    entry.lines.forEach((line, at) => {
      rows.push({ kind: "line", entry, at, line, first: entry.hunkStarts.has(at) && at > 0 });
      if (draft && endsAt(line, draft.side, draft.end)) rows.push({ kind: "draft", entry, draft });
      for (const { annotation, placement } of threads) {
        if (placement.line !== null && !placed.has(annotation) && endsAt(line, annotation.side, placement.line)) {
          placed.add(annotation);
          rows.push({ kind: "thread", entry, annotation, mark: placement.mark });
        }
      }
    });
    // What no shown line holds sits after the file's last line.
    for (const { annotation, placement } of threads) {
      if (!placed.has(annotation)) rows.push({ kind: "thread", entry, annotation, mark: placement.mark ?? (placement.line === null ? "outdated" : null) });
    }
  };
  for (const section of layout.sections) {
    rows.push({ kind: "section", key: section.key, title: section.title, count: section.files.length, description: section.description?.split("\n")[0] ?? null });
    for (const placed of section.files) fileRows(entryOf(placed.file, placed.why, false));
  }
  if (layout.tests.length > 0) {
    rows.push({ kind: "tests", count: layout.tests.length, open: state.testsOpen });
    if (state.testsOpen) for (const file of layout.tests) fileRows(entryOf(file, null, true));
  }
  return rows;
}

function endsAt(line: DiffLine, side: Side, end: number): boolean {
  return side === "head" ? line.after === end : line.before === end;
}

const HEIGHTS = { drawing: 278, header: 96, note: 36, thread: 120, draft: 160 } as const;

/** The virtual list's first guess at a row's height. */
export function estimateRow(row: Row, codeSize: number): number {
  if (row.kind === "line") return codeLineHeight(codeSize);
  return row.kind in HEIGHTS ? HEIGHTS[row.kind as keyof typeof HEIGHTS] : 48;
}

export const drawingFile = (entry: Entry) => isDrawing(entry.file.path);
