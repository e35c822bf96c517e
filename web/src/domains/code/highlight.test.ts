import { describe, expect, it } from "vitest";
import { createHighlighting, grammarFor, highlight, type GrammarLoaders } from "./highlight";

describe("the grammar of a file", () => {
  it.each([
    ["Makefile", null],
    [".env", null],
    ["docs/README.MD", "markdown"],
    ["assets/icon.svg", "html"],
    ["src/a.MTS", "typescript"],
    ["b.jsonc", "json"],
    ["c.py", null],
    ["web/src/App.tsx", "tsx"],
    ["dir.with.dots/run", null],
    ["scripts/build.zsh", "shellscript"],
    ["x.", null],
  ])("%s → %s", (path, grammar) => {
    expect(grammarFor(path)).toBe(grammar);
  });
});

// Loading and compiling a grammar is work whose length follows the machine's load, not a clock:
// these wait for their highlighting to end, with no time limit of their own.
describe("highlighting", { timeout: 0 }, () => {
  it("colours a line with both themes and gives each token its text", async () => {
    const lines = await highlight("const a = 1;\nlet b = 'x';", "typescript");
    expect(lines).toHaveLength(2);
    expect(lines[0]!.map((token) => token.text).join("")).toBe("const a = 1;");
    const keyword = lines[0]!.find((token) => token.text.trim() === "const")!;
    expect(keyword.light).toMatch(/^#[0-9a-f]{6}/i);
    expect(keyword.dark).toMatch(/^#[0-9a-f]{6}/i);
    expect(keyword.light).not.toBe(keyword.dark);
  });

  it("colours every grammar of the table", async () => {
    const samples: [string, string][] = [
      ["tsx", "const x = <div a={1} />;"],
      ["javascript", "export default function f() {}"],
      ["jsx", "<App />"],
      ["rust", "fn main() { println!(\"hi\"); }"],
      ["sql", "SELECT id FROM leads WHERE x = 1;"],
      ["json", "{\"a\": [1, true]}"],
      ["yaml", "a: 1\nb: [x]"],
      ["css", ".a { color: red; }"],
      ["markdown", "# Title\n\n*x*"],
      ["toml", "[package]\nname = \"q\""],
      ["shellscript", "echo \"$HOME\" | wc -l"],
      ["html", "<script>let a = 1;</script><style>p{}</style>"],
    ];
    for (const [grammar, text] of samples) {
      const lines = await highlight(text, grammar);
      expect(lines.flat().some((token) => token.light !== null), grammar).toBe(true);
    }
  });

  it("leaves a text plain for a grammar outside the table", async () => {
    expect(await highlight("print(1)\n", "python")).toEqual([[{ text: "print(1)", light: null, dark: null }], []]);
  });

  it("loads a grammar once for simultaneous requests, and fails again without loading after a failed load", async () => {
    const calls: string[] = [];
    const real = await import("shiki/langs/json.mjs");
    const loader = (grammar: string) => async () => {
      calls.push(grammar);
      if (grammar === "rust") throw new Error("chunk failed");
      return real;
    };
    const names = ["typescript", "tsx", "javascript", "jsx", "rust", "sql", "json", "yaml", "css", "markdown", "toml", "shellscript", "html"] as const;
    const loaders = Object.fromEntries(names.map((name) => [name, loader(name)])) as unknown as GrammarLoaders;
    const page = createHighlighting(loaders);
    const [a, b] = await Promise.all([page.highlight("{}", "json"), page.highlight("[1]", "json")]);
    expect(a.length + b.length).toBe(2);
    expect(calls).toEqual(["json"]);
    await expect(page.highlight("fn a() {}", "rust")).rejects.toThrow("chunk failed");
    await expect(page.highlight("fn a() {}", "rust")).rejects.toThrow("chunk failed");
    expect(calls).toEqual(["json", "rust"]);
  });
});
