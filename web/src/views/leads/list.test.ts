import { describe, expect, it } from "vitest";
import type { Counts } from "../../ipc/generated";
import { address } from "../../lib/format";
import { bandCounts, emptyLine, filterDescription, leadLine, NO_FILTERS, statusChanged, type LeadFilters } from "./list";

const f = (over: Partial<LeadFilters>): LeadFilters => ({ ...NO_FILTERS, ...over });

describe("the lead list's sentences", () => {
  it.each<[string, LeadFilters, string]>([
    ["no filter", NO_FILTERS, "Every lead."],
    ["one tier", f({ tiers: ["fresh"] }), "Never checked: asked for their latest post."],
    ["one band", f({ importance: ["other"] }), "Every lead, with no post of high or medium importance in the last 60 days."],
    ["a tier and a band", f({ tiers: ["active"], importance: ["high"] }), "Posted in the last 14 days, with a post of high importance in the last 60 days."],
    ["two tiers", f({ tiers: ["active", "quiet"] }), "Matching the filters."],
    ["two bands", f({ importance: ["high", "medium"] }), "Matching the filters."],
    ["an owner", f({ owners: ["u-ada"] }), "Matching the filters."],
    ["a lead tag", f({ leadTags: ["t"] }), "Matching the filters."],
    ["a company tag", f({ companyTags: ["t"] }), "Matching the filters."],
    ["a stage", f({ stages: ["warm"] }), "Matching the filters."],
  ])("describes %s", (_, filters, line) => expect(filterDescription(filters)).toBe(line));

  it.each<[string, LeadFilters, string, boolean, string]>([
    ["nothing at all", NO_FILTERS, "", false, "No leads yet."],
    ["a search", NO_FILTERS, "ann", false, "No leads match “ann”."],
    ["a tier", f({ tiers: ["fresh"] }), "", false, "No fresh leads."],
    ["a tier and a band", f({ tiers: ["active"], importance: ["high"] }), "", false, "No active leads with a high-importance post."],
    ["a tier, a band and a search", f({ tiers: ["active"], importance: ["high"] }), "ann", false, "No active leads with a high-importance post match “ann”."],
    ["a band", f({ importance: ["other"] }), "", false, "No leads with no high- or medium-importance post."],
    ["a stage", f({ stages: ["cold"] }), "", false, "No leads match the filters."],
    ["two tiers and a search", f({ tiers: ["fresh", "quiet"] }), "ann", false, "No leads match “ann” and the filters."],
    ["archived", f({ stages: ["cold"] }), "", true, "No archived leads."],
    ["archived with a search", NO_FILTERS, "ann", true, "No archived leads match “ann”."],
  ])("the empty line for %s", (_, filters, search, archived, line) => expect(emptyLine(filters, search, archived)).toBe(line));

  it.each([
    [{ headline: "Founder", location: "Cairo", linkedinUrl: "https://www.linkedin.com/in/ada/" }, "Founder · Cairo"],
    [{ headline: null, location: "Cairo", linkedinUrl: "https://www.linkedin.com/in/ada/" }, "Cairo"],
    [{ headline: "  ", location: null, linkedinUrl: "https://www.linkedin.com/in/ada/" }, "linkedin.com/in/ada"],
  ])("the row line of %j is %s", (lead, line) => expect(leadLine(lead, address)).toBe(line));
});

describe("the lead list's counts and modes", () => {
  const counts: Counts = {
    all: 100,
    fresh: 10,
    dormant: 20,
    active: { all: 40, high: 5, medium: 15, other: 20 },
    quiet: { all: 30, high: 1, medium: 2, other: 27 },
  };

  it.each<[string, LeadFilters["tiers"], Record<string, number>]>([
    ["every tier", [], { high: 6, medium: 17, other: 77 }],
    ["active", ["active"], { high: 5, medium: 15, other: 20 }],
    ["fresh only: all Other", ["fresh"], { high: 0, medium: 0, other: 10 }],
    ["quiet and dormant", ["quiet", "dormant"], { high: 1, medium: 2, other: 47 }],
  ])("bands counted over %s", (_, tiers, expected) => expect(bandCounts(counts, tiers)).toEqual(expected));

  it.each<[string, boolean, string[], boolean, string[]]>([
    ["ticking Archived", false, ["active", "archived"], true, []],
    ["ticking a tier from archived", true, ["archived", "quiet"], false, ["quiet"]],
    ["unticking Archived", true, [], false, []],
    ["ticking a second tier", false, ["active", "fresh"], false, ["fresh", "active"]],
  ])("%s", (_, archived, ticked, nowArchived, tiers) => {
    const next = statusChanged({ archived, filters: f({ tiers: archived ? [] : ["active"], stages: ["warm"] }) }, ticked);
    expect(next.archived).toBe(nowArchived);
    expect(next.filters.tiers).toEqual(tiers);
    expect(next.filters.stages).toEqual(["warm"]);
  });
});
