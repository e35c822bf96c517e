import type { Annotation, Diff, File, Layer } from "../../../ipc/generated";

export type LineKind = "same" | "added" | "removed";
export type Change = "added" | "removed" | "modified";
export type DiffLine = { kind: LineKind; text: string; before: number | null; after: number | null; change: Change | null };
export type Hunk = { header: string; lines: DiffLine[] };

const HEADER = /^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;

/** The hunks of a unified diff, each line numbered on the sides it exists on. */
export function parsePatch(patch: string): Hunk[] {
  const hunks: Hunk[] = [];
  let hunk: Hunk | null = null;
  let before = 0;
  let after = 0;
  const rows = patch.split("\n");
  // A trailing newline leaves one empty piece that no side holds.
  if (rows.at(-1) === "") rows.pop();
  for (const raw of rows) {
    const header = HEADER.exec(raw);
    if (header) {
      hunk = { header: raw, lines: [] };
      hunks.push(hunk);
      before = Number(header[1]);
      after = Number(header[2]);
      continue;
    }
    if (!hunk || raw.startsWith("\\")) continue;
    const mark = raw[0];
    const text = raw.slice(1);
    if (mark === "+") hunk.lines.push({ kind: "added", text, before: null, after: after++, change: null });
    else if (mark === "-") hunk.lines.push({ kind: "removed", text, before: before++, after: null, change: null });
    else if (mark === " " || raw === "") hunk.lines.push({ kind: "same", text, before: before++, after: after++, change: null });
  }
  for (const one of hunks) markChanges(one.lines);
  return hunks;
}

/**
 * How many lines `parsePatch` finds in a patch and where each hunk starts among them, read without
 * building the lines: a long stream sizes its files from this and reads only the lines it draws.
 */
export function patchShape(patch: string): { lines: number; hunkStarts: number[] } {
  const hunkStarts: number[] = [];
  let lines = 0;
  let inHunk = false;
  // The pieces `parsePatch` splits on newlines, without the empty one after a trailing newline.
  for (let start = 0; start < patch.length; ) {
    let end = patch.indexOf("\n", start);
    if (end < 0) end = patch.length;
    const mark = end === start ? "" : patch[start];
    if (mark === "@" && HEADER.test(patch.slice(start, end))) {
      hunkStarts.push(lines);
      inHunk = true;
    } else if (inHunk && (mark === "" || mark === "+" || mark === "-" || mark === " ")) {
      lines += 1;
    }
    start = end + 1;
  }
  return { lines, hunkStarts };
}

function markChanges(lines: DiffLine[]): void {
  let start = 0;
  while (start < lines.length) {
    if (lines[start]!.kind === "same") {
      start += 1;
      continue;
    }
    let end = start;
    while (end < lines.length && lines[end]!.kind !== "same") end += 1;
    const run = lines.slice(start, end);
    const change: Change = run.some((line) => line.kind === "added") && run.some((line) => line.kind === "removed") ? "modified" : run[0]!.kind === "added" ? "added" : "removed";
    for (const line of run) line.change = change;
    start = end;
  }
}

export type Placed = { file: File; why: string | null };
export type Section = { key: string; title: string; description: string | null; files: Placed[] };
export type Layout = { sections: Section[]; tests: File[] };

/** The shown order: the diff's groups in their order, their layers named, and what no group names as tests. */
export function layoutOfDiff(diff: Diff, files: readonly File[]): Layout {
  // A diff not ordered yet has no groups: its files are read as they came.
  if (diff.groups === null) return layoutOfFiles(files);
  const byPath = new Map(files.map((file) => [file.path, file]));
  const named = new Set<string>();
  const sections: Section[] = [];
  for (const group of diff.groups) {
    const layer: Layer | undefined = group.layer === null ? undefined : diff.layers.find((one) => one.id === group.layer);
    const placed = group.files.flatMap((entry) => {
      const file = byPath.get(entry.path);
      if (!file) return [];
      named.add(entry.path);
      return [{ file, why: entry.why || null }];
    });
    const key = layer ? layer.id : "other";
    const same = sections.find((one) => one.key === key);
    if (same) same.files.push(...placed);
    else sections.push({ key, title: layer ? layer.name : "Other", description: layer ? layer.description || null : null, files: placed });
  }
  return { sections, tests: files.filter((file) => !named.has(file.path)) };
}

/** Without a usable diff: every file in one section, no reasons and no tests. */
export function layoutOfFiles(files: readonly File[]): Layout {
  return { sections: [{ key: "files", title: "Changed files", description: null, files: files.map((file) => ({ file, why: null })) }], tests: [] };
}

/** The diff shown: the one picked, else the latest unless it is a placeholder or superseded. */
export function shownDiff(diffs: readonly Diff[], picked: string | null): Diff | null {
  const chosen = picked ? diffs.find((diff) => diff.id === picked) : undefined;
  if (chosen) return chosen;
  const latest = diffs[0];
  if (!latest || latest.id.startsWith("pending:") || latest.status === "superseded") return null;
  return latest;
}

export type Side = "head" | "base";

/** "line 4", "lines 4–6", with "removed " in front on the base side. */
export function rangeText(side: Side, start: number, end: number): string {
  const lines = start === end ? `line ${start}` : `lines ${start}–${end}`;
  return side === "base" ? `removed ${lines}` : lines;
}

/** An annotation is outdated when its commit and the shown one are not the same commit written at two lengths. */
export function isOutdated(commit: string, shown: string): boolean {
  return !(commit.startsWith(shown) || shown.startsWith(commit));
}

/**
 * Where an annotation's lines sit in the shown file: the exact block nearest the old start, or none.
 * Trailing blanks are ignored; a block of blank lines is never found.
 */
export function relocate(old: string, start: number, end: number, shown: string): number | null {
  const trim = (line: string) => line.replace(/\s+$/, "");
  const block = old.split("\n").slice(start - 1, end).map(trim);
  if (block.length === 0 || block.every((line) => line === "")) return null;
  const lines = shown.split("\n").map(trim);
  let best: number | null = null;
  for (let at = 0; at + block.length <= lines.length; at += 1) {
    if (block.every((line, i) => lines[at + i] === line)) {
      const candidate = at + 1;
      if (best === null || Math.abs(candidate - start) < Math.abs(best - start)) best = candidate;
    }
  }
  return best;
}

export const FOLD_OVER = 400;

/** Files start open unless viewed, a test, or with more than 400 changed lines; a rendered drawing is open. */
export function opensAtFirst(file: File, viewed: boolean, test: boolean, rendered: boolean): boolean {
  if (viewed || test) return false;
  if (rendered) return true;
  return file.additions + file.deletions <= FOLD_OVER;
}

export const isDrawing = (path: string) => /\.svg$/i.test(path);

/** The selected lines as a draft: new-side numbers when any have them, else the old side's. */
export function draftRange(lines: readonly DiffLine[]): { side: Side; start: number; end: number } | null {
  const after = lines.flatMap((line) => (line.after === null ? [] : [line.after]));
  if (after.length > 0) return { side: "head", start: Math.min(...after), end: Math.max(...after) };
  const before = lines.flatMap((line) => (line.before === null ? [] : [line.before]));
  if (before.length > 0) return { side: "base", start: Math.min(...before), end: Math.max(...before) };
  return null;
}

/** Estimated row heights for the virtual list; a code line follows the code size. */
export function codeLineHeight(codeSize: number): number {
  return Math.round((codeSize * 5) / 3);
}

export const openThreads = (annotations: readonly Annotation[], path: string) => annotations.filter((one) => one.path === path && one.resolvedAt === null).length;

export type TreeNode = { kind: "folder"; name: string; path: string; children: TreeNode[] } | { kind: "file"; name: string; file: File };

/** The files as a tree by folder; a folder holding one sub-folder and nothing else shows as one "a/b" node. */
export function fileTree(files: readonly File[]): TreeNode[] {
  type Folder = { folders: Map<string, Folder>; files: File[] };
  const root: Folder = { folders: new Map(), files: [] };
  for (const file of files) {
    const parts = file.path.split("/");
    let at = root;
    for (const part of parts.slice(0, -1)) {
      let next = at.folders.get(part);
      if (!next) {
        next = { folders: new Map(), files: [] };
        at.folders.set(part, next);
      }
      at = next;
    }
    at.files.push(file);
  }
  const build = (folder: Folder, prefix: string): TreeNode[] => [
    ...[...folder.folders].map(([name, inner]): TreeNode => {
      let label = name;
      let node = inner;
      while (node.files.length === 0 && node.folders.size === 1) {
        const [nextName, next] = [...node.folders][0]!;
        label = `${label}/${nextName}`;
        node = next;
      }
      const path = prefix ? `${prefix}/${label}` : label;
      return { kind: "folder", name: label, path, children: build(node, path) };
    }),
    ...folder.files.map((file): TreeNode => ({ kind: "file", name: file.path.slice(file.path.lastIndexOf("/") + 1), file })),
  ];
  return build(root, "");
}

export function treePaths(nodes: readonly TreeNode[]): string[] {
  return nodes.flatMap((node) => (node.kind === "file" ? [node.file.path] : treePaths(node.children)));
}

/** A checkbox over paths: all viewed unmarks them all, anything else marks them all. */
export function toggleViewed(paths: readonly string[], viewed: ReadonlySet<string>): { paths: string[]; viewed: boolean } {
  const all = paths.length > 0 && paths.every((path) => viewed.has(path));
  return { paths: [...paths], viewed: !all };
}

export function checkState(paths: readonly string[], viewed: ReadonlySet<string>): "all" | "some" | "none" {
  const count = paths.filter((path) => viewed.has(path)).length;
  return count === 0 ? "none" : count === paths.length ? "all" : "some";
}
