import { readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { TOOL_SENTENCES, toolSentence } from "./tools";


const GOLDEN = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "..", "desktop", "golden");

function listedTools(value: unknown, into: string[]): string[] {
  if (Array.isArray(value)) for (const item of value) listedTools(item, into);
  else if (value !== null && typeof value === "object") {
    const record = value as Record<string, unknown>;
    if (typeof record.name === "string" && ("inputSchema" in record || "input" in record)) into.push(record.name);
    for (const inner of Object.values(record)) listedTools(inner, into);
  }
  return into;
}

describe("the tool sentence table", () => {
  // The tools the MCP routers serve, as their golden listings pin them.
  const listed = readdirSync(GOLDEN)
    .filter((file) => file.startsWith("mcp.") && file.endsWith(".json"))
    .flatMap((file) => listedTools(JSON.parse(readFileSync(join(GOLDEN, file), "utf8")), []));

  it("holds each tool once", () => {
    const names = TOOL_SENTENCES.map(([name]) => name);
    expect(names.filter((name, i) => names.indexOf(name) !== i)).toEqual([]);
  });

  it("has a row for every tool of the golden listings", () => {
    expect(listed.length).toBeGreaterThan(200);
    expect(listed.filter((name) => toolSentence(name) === name)).toEqual([]);
  });

  it.each([
    ["get_status", "Checked where things stand"],
    ["list_leads", "Read your leads"],
    ["count_leads", "Counted your leads by tier"],
    ["run_now", "Started a run"],
    ["revise_proposal", "Rewrote the suggestions"],
    ["suggest_proposal", "Changed the recommended action"],
    ["settle_activity", "Settled an activity"],
    ["schedule_engagement", "Scheduled an engagement"],
    ["research_profile", "Researched a profile"],
    ["draft_publication", "Drafted a post"],
    ["read_page", "Looked at the page"],
    ["query_github", "Asked GitHub"],
    ["send_message", "Wrote in a chat"],
    ["search_references", "Searched what to reference"],
    ["check_text", "Checked the text against the strategy"],
    ["mcp__other__thing", "mcp__other__thing"],
  ])("shows %s as %j", (name, sentence) => {
    expect(toolSentence(name)).toBe(sentence);
  });

  it("writes every sentence in the same voice: one short line, capitalised, without a full stop", () => {
    for (const [, sentence] of TOOL_SENTENCES) {
      expect(sentence).toMatch(/^[A-Z][^\n]*[^.\s]$/);
      expect(sentence.length).toBeLessThanOrEqual(60);
    }
  });
});
