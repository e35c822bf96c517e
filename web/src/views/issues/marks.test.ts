import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { MARK_COLOURS, markRules } from "./marks";
import { PRIORITIES, STATUSES } from "../../domains/issues/rules";

const STYLES = readFileSync(new URL("../../styles.css", import.meta.url), "utf8");

// A theme's token, as the style sheet's own block for that theme sets it.
function token(theme: "light" | "dark", name: string): string | undefined {
  const block = STYLES.split(`:root[data-theme="${theme}"]`)[1]?.split("}")[0] ?? "";
  return new RegExp(`--c-${name}:\\s*([^;]+);`).exec(block)?.[1].trim();
}

// Each rule of the marks' sheet by its selector: the drawing, read back as its SVG text.
function drawings(): Map<string, string> {
  const found = new Map<string, string>();
  for (const [, selector, url] of markRules().matchAll(/^(.+?) \{ --mark: url\("data:image\/svg\+xml,([^"]+)"\); \}$/gm)) found.set(selector, decodeURIComponent(url));
  return found;
}

describe("the issue marks", () => {
  it.each(["light", "dark"] as const)("are drawn in the %s theme's own colours", (theme) => {
    for (const [name, colour] of Object.entries(MARK_COLOURS[theme])) expect(colour, name).toBe(token(theme, name));
  });

  it.each([
    { theme: "light", root: ":root" },
    { theme: "dark", root: ':root[data-theme="dark"]' },
  ] as const)("give every status, priority and due day a drawing of its own in the $theme theme, in its colour", ({ theme, root }) => {
    const all = drawings();
    const names = [...STATUSES.map((s) => `status-${s}`), ...PRIORITIES.map((p) => `priority-${p}`), "calendar", "calendar-late"];
    const own = names.map((name) => all.get(`${root} .mark-${name}`));
    for (const [i, svg] of own.entries()) {
      expect(svg, names[i]).toMatch(/^<svg xmlns='http:\/\/www.w3.org\/2000\/svg' viewBox='0 0 16 16'>.+<\/svg>$/);
      expect(svg, names[i]).not.toContain("currentColor");
      expect(Object.values(MARK_COLOURS[theme]).some((colour) => svg!.includes(colour)), names[i]).toBe(true);
    }
    expect(new Set(own.slice(0, STATUSES.length)).size).toBe(STATUSES.length);
    expect(new Set(own.slice(STATUSES.length, STATUSES.length + PRIORITIES.length)).size).toBe(PRIORITIES.length);
    expect(own.at(-2)).toContain(MARK_COLOURS[theme].body);
    expect(own.at(-1)).toContain(MARK_COLOURS[theme].danger);
  });
});
