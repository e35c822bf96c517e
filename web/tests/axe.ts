// axe-core, the accessibility engine, run on a page as it stands: the rules of WCAG 2.0 and 2.1 at A
// and AA and axe's best practice.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";

/** The engine's script, as injected into a page (the window tests inject the same file). */
export const AXE_SCRIPT = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

export const AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];

/**
 * What the page keeps though a rule fails on it, each by name with its reason: the nodes inside an
 * element the selector matches are not counted for that rule. The window test reads the same list.
 */
export const EXCEPTIONS: { name: string; rule: string; selector: string; reason: string }[] = JSON.parse(readFileSync(new URL("./axe-exceptions.json", import.meta.url), "utf8"));

export type Violation = { rule: string; impact: string; help: string; nodes: { target: string; html: string; summary: string }[] };

/**
 * The violations on the page now, with the excepted nodes left out (and rules left with none): of
 * the tags' rules, or of the named rules alone.
 */
export async function axeViolations(page: Page, only: { type: "tag" | "rule"; values: string[] } = { type: "tag", values: AXE_TAGS }): Promise<Violation[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ content: AXE_SCRIPT });
  return page.evaluate(
    async ({ only, exceptions }) => {
      const axe = (window as unknown as { axe: { run: (context: Document, options: object) => Promise<{ violations: { id: string; impact: string; help: string; nodes: { target: unknown[]; html: string; failureSummary?: string }[] }[] }> } }).axe;
      const result = await axe.run(document, { runOnly: only, resultTypes: ["violations"] });
      const excepted = (rule: string, target: unknown[]) => {
        // A target inside a shadow root or frame is an array of selectors; the page has neither.
        const node = typeof target[0] === "string" ? document.querySelector(target[0]) : null;
        return exceptions.some((e) => e.rule === rule && node?.closest(e.selector));
      };
      return result.violations
        .map((v) => ({
          rule: v.id,
          impact: v.impact,
          help: v.help,
          nodes: v.nodes.filter((n) => !excepted(v.id, n.target)).map((n) => ({ target: n.target.join(" "), html: n.html.slice(0, 160), summary: (n.failureSummary ?? "").replace(/\s+/g, " ").slice(0, 240) })),
        }))
        .filter((v) => v.nodes.length > 0);
    },
    { only, exceptions: EXCEPTIONS.map(({ rule, selector }) => ({ rule, selector })) },
  );
}

/**
 * The rules of the page's structure, which fail at any impact: content outside every landmark,
 * headings that skip a level, and roles an element may not take (a section made a list's item).
 */
export const STRUCTURE_RULES = ["region", "heading-order", "aria-allowed-role"];

/** Whether a violation fails the check: serious and critical ones do. */
export const failing = (v: Violation) => v.impact === "serious" || v.impact === "critical";

/** One line per node: the screen, the rule and its impact, the node and why. */
export function describe(screen: string, violations: Violation[]): string[] {
  return violations.flatMap((v) => v.nodes.map((n) => `${screen} · ${v.rule} (${v.impact}) · ${n.target} · ${n.html} · ${n.summary}`));
}

/** Rule × theme: on how many screens the rule failed and on how many nodes, with its impact. */
export function tally(found: { screen: string; theme: string; violations: Violation[] }[]): string {
  const rows = new Map<string, { impact: string; by: Map<string, { screens: Set<string>; nodes: number }> }>();
  for (const { screen, theme, violations } of found) {
    for (const v of violations) {
      const row = rows.get(v.rule) ?? { impact: v.impact, by: new Map() };
      const cell = row.by.get(theme) ?? { screens: new Set<string>(), nodes: 0 };
      cell.screens.add(screen);
      cell.nodes += v.nodes.length;
      row.by.set(theme, cell);
      rows.set(v.rule, row);
    }
  }
  const themes = [...new Set(found.map((f) => f.theme))];
  const screens = (theme: string) => new Set(found.filter((f) => f.theme === theme).map((f) => f.screen)).size;
  const lines = [`| rule | impact | ${themes.map((t) => `${t}: screens / nodes (of ${screens(t)} screens)`).join(" | ")} |`, `|---|---|${themes.map(() => "---|").join("")}`];
  for (const [rule, row] of [...rows].sort()) {
    lines.push(`| ${rule} | ${row.impact} | ${themes.map((t) => { const c = row.by.get(t); return c ? `${c.screens.size} / ${c.nodes}` : "0 / 0"; }).join(" | ")} |`);
  }
  for (const t of themes) {
    const serious = found.filter((f) => f.theme === t).flatMap((f) => f.violations.filter(failing)).reduce((n, v) => n + v.nodes.length, 0);
    lines.push(`serious or critical nodes in ${t}: ${serious}`);
  }
  return lines.join("\n");
}
