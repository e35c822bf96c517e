import { describe, expect, it } from "vitest";
import type { Diff, File } from "../../../ipc/generated";
import { checkState, codeLineHeight, draftRange, fileTree, isOutdated, layoutOfDiff, opensAtFirst, parsePatch, rangeText, relocate, shownDiff, toggleViewed, treePaths } from "./diff";

const file = (path: string, change: Partial<File> = {}): File => ({ path, status: "modified", additions: 1, deletions: 1, patch: "@@ -1 +1 @@\n-a\n+b", previous: null, ...change });

function diff(id: string, change: Partial<Diff> = {}): Diff {
  return {
    id, repositoryId: "r1", number: 7, headSha: "h".repeat(40), baseSha: "b".repeat(40), status: "built", startedBy: "u1", leasedOn: null, heardAt: null, leaseUntil: null, attempts: 1,
    layers: [{ id: "core", name: "Core", description: "Records\nand rules" }], groups: [], files: 0, truncated: false, error: null, supersededBy: null, createdAt: 1, updatedAt: 2, ...change,
  };
}

describe("reading a patch", () => {
  it("numbers each side and marks runs of changes", () => {
    const [hunk, second] = parsePatch("@@ -4,4 +4,4 @@ fn\n same\n-old one\n-old two\n+new one\n context\n+only added\n\\ No newline at end of file\n@@ -20 +20,0 @@\n-gone\n");
    expect(hunk!.lines.map((line) => [line.kind, line.before, line.after, line.change])).toEqual([
      ["same", 4, 4, null],
      ["removed", 5, null, "modified"],
      ["removed", 6, null, "modified"],
      ["added", null, 5, "modified"],
      ["same", 7, 6, null],
      ["added", null, 7, "added"],
    ]);
    expect(second!.lines).toEqual([{ kind: "removed", text: "gone", before: 20, after: null, change: "removed" }]);
  });
});

describe("the layout", () => {
  it("follows the groups, names their layers, puts unknown layers in Other and unnamed files in the tests", () => {
    const files = [file("src/a.ts"), file("src/b.ts"), file("src/a.test.ts"), file("README.md")];
    const layout = layoutOfDiff(
      diff("d1", { groups: [{ layer: "core", files: [{ path: "src/b.ts", why: "Adds b" }, { path: "src/a.ts", why: "" }] }, { layer: "gone", files: [{ path: "README.md", why: "Docs" }] }] }),
      files,
    );
    expect(layout.sections.map((section) => [section.key, section.title, section.description, section.files.map((one) => [one.file.path, one.why])])).toEqual([
      ["core", "Core", "Records\nand rules", [["src/b.ts", "Adds b"], ["src/a.ts", null]]],
      ["other", "Other", null, [["README.md", "Docs"]]],
    ]);
    expect(layout.tests.map((one) => one.path)).toEqual(["src/a.test.ts"]);
  });

  it("shows the picked order, else the latest unless it is a placeholder or superseded", () => {
    const list = [diff("d3", { status: "waiting" }), diff("d2"), diff("d1")];
    expect(shownDiff(list, "d1")?.id).toBe("d1");
    expect(shownDiff(list, null)?.id).toBe("d3");
    expect(shownDiff([diff("pending:1", { status: "waiting" }), ...list], null)).toBeNull();
    expect(shownDiff([diff("d4", { status: "superseded" }), ...list], null)).toBeNull();
    expect(shownDiff([], null)).toBeNull();
  });
});

describe("ranges, drafts and outdated annotations", () => {
  it.each([
    ["head", 4, 4, "line 4"],
    ["head", 4, 6, "lines 4–6"],
    ["base", 4, 6, "removed lines 4–6"],
  ] as const)("%s %d–%d → %s", (side, start, end, text) => {
    expect(rangeText(side, start, end)).toBe(text);
  });

  it("drafts on the new side when any selected line has a new number, else on the old side", () => {
    const [hunk] = parsePatch("@@ -3,4 +3,2 @@\n-a\n-b\n-c\n+x\n same");
    const removed = hunk!.lines.filter((line) => line.kind === "removed");
    expect(draftRange(removed)).toEqual({ side: "base", start: 3, end: 5 });
    expect(draftRange(hunk!.lines)).toEqual({ side: "head", start: 3, end: 4 });
  });

  it.each([
    ["abc1234", "abc1234def", false],
    ["abc1234def", "abc1234", false],
    ["abc1234", "abd0000", true],
  ])("commit %s against shown %s: outdated %s", (commit, shown, outdated) => {
    expect(isOutdated(commit, shown)).toBe(outdated);
  });

  it("finds moved lines as an exact block nearest the old start", () => {
    const old = "a\nb\nkeep()  \nthis()\nc";
    expect(relocate(old, 3, 4, "x\nkeep()\nthis()\ny\nz\nz\nz\nkeep()\nthis()")).toBe(2);
    expect(relocate(old, 3, 4, "keep()\nthat()")).toBeNull();
    expect(relocate("a\n\n  \nb", 2, 3, "\n\n")).toBeNull();
  });
});

describe("files and the side tree", () => {
  it.each([
    [{ additions: 200, deletions: 200 }, false, false, false, true],
    [{ additions: 201, deletions: 200 }, false, false, false, false],
    [{ additions: 1, deletions: 0 }, true, false, false, false],
    [{ additions: 1, deletions: 0 }, false, true, false, false],
    [{ additions: 900, deletions: 0 }, false, false, true, true],
  ])("%j viewed %s test %s rendered %s: open %s", (counts, viewed, test, rendered, open) => {
    expect(opensAtFirst(file("a.ts", counts), viewed, test, rendered)).toBe(open);
  });

  it("joins a folder with one sub-folder and nothing else into one node", () => {
    const tree = fileTree([file("web/src/views/a.ts"), file("web/src/views/b.ts"), file("web/x.ts"), file("top.md")]);
    expect(tree.map((node) => node.name)).toEqual(["web", "top.md"]);
    const web = tree[0]!;
    expect(web.kind === "folder" && web.children.map((node) => node.name)).toEqual(["src/views", "x.ts"]);
    expect(treePaths(tree)).toEqual(["web/src/views/a.ts", "web/src/views/b.ts", "web/x.ts", "top.md"]);
  });

  it("marks all when some are viewed and unmarks all when all are", () => {
    const paths = ["a", "b"];
    expect(toggleViewed(paths, new Set(["a"]))).toEqual({ paths, viewed: true });
    expect(toggleViewed(paths, new Set(["a", "b"]))).toEqual({ paths, viewed: false });
    expect([checkState(paths, new Set()), checkState(paths, new Set(["b"])), checkState(paths, new Set(paths))]).toEqual(["none", "some", "all"]);
  });

  it("sizes a code line by the code size", () => {
    expect([10, 12, 18, 24].map(codeLineHeight)).toEqual([17, 20, 30, 40]);
  });
});
