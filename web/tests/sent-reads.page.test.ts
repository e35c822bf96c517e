// What the page sent reaches the fake back end some moments after the page has moved on: a button
// is disabled, a toast shown or a list redrawn before its call is read off the socket. So a check of
// what the fake was sent waits for it (`expect.poll`) rather than reading it once, in every test
// file. A count or list kept as a baseline before an action stays a plain read.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const here = import.meta.dirname;
const direct = /backend\.(calls|count\()/;

/** The `expect(…)` calls of a file whose value reads what the fake was sent, not through a poll. */
function unpolledReads(name: string, text: string): string[] {
  const file = ts.createSourceFile(name, text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  // The file's own helpers that read it (`argsOf`, `sent`, …), and those that call them.
  const readers = new Set<string>();
  const reads = (code: string) => direct.test(code) || [...readers].some((reader) => new RegExp(`\\b${reader}\\(`).test(code));
  for (let grew = true; grew; ) {
    grew = false;
    const visit = (node: ts.Node): void => {
      const named =
        ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.initializer && (ts.isArrowFunction(node.initializer) || ts.isFunctionExpression(node.initializer))
          ? { name: node.name.text, body: node.initializer }
          : ts.isFunctionDeclaration(node) && node.name
            ? { name: node.name.text, body: node }
            : null;
      if (named && !readers.has(named.name) && reads(named.body.getText(file))) {
        readers.add(named.name);
        grew = true;
      }
      ts.forEachChild(node, visit);
    };
    visit(file);
  }
  const found: string[] = [];
  const visit = (node: ts.Node): void => {
    if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && node.expression.text === "expect" && node.arguments.length > 0 && reads(node.arguments[0].getText(file)))
      found.push(`${name}:${file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1}: ${node.getText(file).slice(0, 80)}`);
    ts.forEachChild(node, visit);
  };
  visit(file);
  return found;
}

describe("reads of what the fake was sent", () => {
  it("wait for it in every test file", () => {
    const files = readdirSync(here).filter((name) => name.endsWith(".test.ts"));
    expect(files.length).toBeGreaterThan(20);
    expect(files.flatMap((name) => unpolledReads(name, readFileSync(join(here, name), "utf8")))).toEqual([]);
  });

  it("are found directly, through a helper and through a helper's helper, and a poll passes", () => {
    const text = `
      const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command);
      function lastOf(command: string) { return argsOf(command).at(-1); }
      it("x", async () => {
        const before = get().backend.count("status");
        expect(get().backend.count("status")).toBe(before);
        expect(argsOf("save")).toEqual([]);
        expect(lastOf("save")).toBeUndefined();
        await expect.poll(() => argsOf("save")).toEqual([]);
        expect(await page.title()).toBe("Quorvel");
      });`;
    expect(unpolledReads("x.ts", text).map((line) => line.split(": ")[0])).toEqual(["x.ts:6", "x.ts:7", "x.ts:8"]);
  });
});
