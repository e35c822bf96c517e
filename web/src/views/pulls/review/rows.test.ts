import { describe, expect, it, vi } from "vitest";
import type { Annotation, File } from "../../../ipc/generated";
import * as diff from "./diff";
import { bodyRows, estimateItem, PART_LINES, streamItems, StreamItems, type Item, type StreamState, type Thread } from "./rows";

vi.mock("./diff", async (original) => {
  const real = await original<typeof import("./diff")>();
  return { ...real, parsePatch: vi.fn(real.parsePatch) };
});

const patchOf = (lines: number, start = 1) => [`@@ -${start},${lines} +${start},${lines} @@`, ...Array.from({ length: lines }, (_, k) => (k % 2 === 0 ? ` same ${k}` : `+added ${k}`))].join("\n");
const file = (path: string, patch: string | null = patchOf(3)): File => ({ path, status: "modified", additions: 1, deletions: 0, patch, previous: null });

function state(change: Partial<StreamState> = {}): StreamState {
  return { open: () => true, rendered: () => false, testsOpen: false, threads: () => [], draft: null, ...change };
}

function annotation(id: string, side: "head" | "base", endLine: number): Annotation {
  return { id, repositoryId: "r", number: 1, path: "a.ts", side, startLine: endLine, endLine, commit: "c", body: "b", createdBy: "u", createdAt: 1, updatedAt: 1, resolvedBy: null, resolvedAt: null, replies: [] };
}

const bodies = (items: Item[]) => items.flatMap((item) => (item.kind === "body" ? [item] : []));

describe("a patch's shape", () => {
  it.each([
    ["two hunks with a trailing newline", "@@ -1,2 +1,2 @@\n a\n-b\n+c\n@@ -9 +9 @@\n-x\n+y\n"],
    ["no newline at the end, and the marker line", "@@ -4,4 +4,4 @@ fn\n same\n-old\n+new\n\\ No newline at end of file"],
    ["an empty line as context, and text before the first hunk", "diff --git a b\n+not a line yet\n@@ -1,3 +1,3 @@\n a\n\n b\n"],
    ["a line starting with @@ that is no header", "@@ -1 +1 @@\n-a\n@@ nothing\n+b"],
    ["an empty hunk then a full one", "@@ -1,0 +1,0 @@\n@@ -3 +3 @@\n-c\n+d"],
    ["nothing", ""],
  ])("agrees with the lines read from %s", (_, patch) => {
    const hunks = diff.parsePatch(patch);
    const starts: number[] = [];
    let lines = 0;
    for (const hunk of hunks) {
      starts.push(lines);
      lines += hunk.lines.length;
    }
    expect(diff.patchShape(patch)).toEqual({ lines, hunkStarts: starts });
  });
});

describe("the stream's items", () => {
  it("lays out 2,000 files without reading a patch, a long file in parts, a folded file as its header", () => {
    vi.mocked(diff.parsePatch).mockClear();
    const files = Array.from({ length: 2_000 }, (_, i) => file(`f${i}.ts`, patchOf(i === 1 ? 2 * PART_LINES + 3 : 4)));
    const layout = diff.layoutOfFiles(files);
    const items = streamItems(layout, state({ open: (entry) => entry.file.path !== "f2.ts" }));
    expect(diff.parsePatch).not.toHaveBeenCalled();
    expect(items.length).toBe(1 + 2_000 + 1_999 + 2);
    const long = bodies(items).filter((item) => item.entry.file.path === "f1.ts");
    expect(long.map((item) => [item.from, item.to, item.last])).toEqual([
      [0, PART_LINES, false],
      [PART_LINES, 2 * PART_LINES, false],
      [2 * PART_LINES, 2 * PART_LINES + 3, true],
    ]);
    expect(bodies(items).some((item) => item.entry.file.path === "f2.ts")).toBe(false);
    // Drawing a part reads that file's lines alone.
    expect(bodyRows(long[1]!).map((row) => (row.kind === "line" ? row.at : -1))).toEqual(Array.from({ length: PART_LINES }, (_, k) => PART_LINES + k));
    expect(diff.parsePatch).toHaveBeenCalledTimes(1);
  });

  it("lays out its first files alone, reading no later patch, and the rest in steps as one pass would", () => {
    const read = new Set<string>();
    // Each patch notes when it is read: the first files' alone may be, for the first rows.
    const watched = (path: string, patch: string | null): File => ({
      ...file(path, null),
      get patch() {
        read.add(path);
        return patch;
      },
    });
    const layout = {
      sections: [
        { key: "a", title: "A", description: null, files: Array.from({ length: 30 }, (_, i) => ({ file: watched(`a${i}.ts`, patchOf(i === 3 ? 2 * PART_LINES : 4)), why: null })) },
        { key: "empty", title: "Empty", description: null, files: [] },
        { key: "b", title: "B", description: "Two\nlines", files: [{ file: watched("b.bin", null), why: "Binary" }] },
      ],
      tests: Array.from({ length: 12 }, (_, i) => watched(`t${i}.test.ts`, patchOf(2))),
    };
    const look = (items: Item[]) => items.map((item) => (item.kind === "body" ? `${item.entry.file.path}:${item.from}` : item.kind === "header" ? item.entry.file.path : item.kind));
    for (const testsOpen of [false, true]) {
      read.clear();
      const first = streamItems(layout, state({ testsOpen }), 5);
      expect(look(first)).toEqual(["section", "a0.ts", "a0.ts:0", "a1.ts", "a1.ts:0", "a2.ts", "a2.ts:0", "a3.ts", "a3.ts:0", `a3.ts:${PART_LINES}`, "a4.ts", "a4.ts:0"]);
      expect([...read].sort()).toEqual(["a0.ts", "a1.ts", "a2.ts", "a3.ts", "a4.ts"]);

      const whole = look(streamItems(layout, state({ testsOpen })));
      expect(whole.filter((one) => one === "section" || one === "tests")).toHaveLength(4);
      expect(whole.at(-1)).toBe(testsOpen ? "t11.test.ts:0" : "tests");
      for (const step of [1, 7, 31]) {
        const built = new StreamItems(layout, state({ testsOpen }));
        let steps = 1;
        while (!built.more(step)) steps += 1;
        expect(look(built.items)).toEqual(whole);
        expect(steps).toBeLessThanOrEqual(Math.ceil((31 + (testsOpen ? 12 : 0)) / step) + 1);
      }
    }
  });

  it("draws a note, a drawing and the tests' files as they are asked for", () => {
    const layout = { sections: [{ key: "s", title: "S", description: null, files: [{ file: file("none.bin", null), why: null }, { file: file("icon.svg"), why: "New" }] }], tests: [file("a.test.ts")] };
    const look = (items: Item[]) => items.map((item) => (item.kind === "body" ? `${item.entry.file.path}:${item.look}` : item.kind));
    expect(look(streamItems(layout, state({ rendered: (entry) => diff.isDrawing(entry.file.path) })))).toEqual(["section", "header", "none.bin:note", "header", "icon.svg:drawing", "tests"]);
    expect(look(streamItems(layout, state({ testsOpen: true })))).toEqual(["section", "header", "none.bin:note", "header", "icon.svg:lines", "tests", "header", "a.test.ts:lines"]);
  });
});

describe("a part's rows", () => {
  // Three parts, the last of ten lines (the patch's lines alternate same and added, so every line has a head number).
  const LONG = 2 * PART_LINES + 10;
  const long = file("a.ts", patchOf(LONG));
  const items = (threads: Thread[], draft: StreamState["draft"] = null) => bodies(streamItems(diff.layoutOfFiles([long]), state({ threads: () => threads, draft })));

  it("places each thread and the draft after the line they end on, in whichever part holds it", () => {
    const late = { annotation: annotation("late", "head", LONG - 5), placement: { line: LONG - 5, mark: null } };
    const lost = { annotation: annotation("lost", "head", 3), placement: { line: null, mark: "outdated" as const } };
    const gone = { annotation: annotation("gone", "head", 900), placement: { line: 900, mark: null } };
    const parts = items([late, lost, gone], { path: "a.ts", side: "head", start: 2, end: PART_LINES + 5, commit: "c" });
    const drawn = parts.map((part) => bodyRows(part).map((row) => (row.kind === "line" ? `L${row.line.after}` : row.kind === "thread" ? `${row.annotation.id}:${row.mark ?? ""}` : row.kind)));
    expect(drawn.map((rows) => rows.filter((row) => !row.startsWith("L")))).toEqual([[], ["draft"], ["late:", "lost:outdated", "gone:"]]);
    expect(drawn[1]![drawn[1]!.indexOf("draft") - 1]).toBe(`L${PART_LINES + 5}`);
    expect(drawn[2]![drawn[2]!.indexOf("late:") - 1]).toBe(`L${LONG - 5}`);
    // What no line holds sits after the file's last line.
    expect(drawn[2]!.slice(-3)).toEqual([`L${LONG}`, "lost:outdated", "gone:"]);
  });

  it("is estimated from its lines and hunks, and its threads and draft at the file's end", () => {
    const lineHeight = diff.codeLineHeight(12);
    // The second hunk starts in the second part.
    const twoHunks = file("b.ts", `${patchOf(PART_LINES + 5)}\n${patchOf(PART_LINES - 5, 100)}`);
    const parts = bodies(streamItems(diff.layoutOfFiles([twoHunks]), state()));
    expect(parts.map((part) => estimateItem(part, 12))).toEqual([PART_LINES * lineHeight, PART_LINES * lineHeight + 12]);
    const [withThread] = items([{ annotation: annotation("t", "head", 1), placement: { line: 1, mark: null } }]).slice(-1);
    expect(estimateItem(withThread!, 12) - (LONG - 2 * PART_LINES) * lineHeight).toBe(120);
  });
});
