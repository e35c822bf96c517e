import { describe, expect, it } from "vitest";
import { MemberStrategy, Strategy } from "../../ipc/generated";
import { cleaned, draftCounts, headerParts, kept, newAudience, newId, newPillar, sameText, toneSteps, withWord, type Json } from "./rules";
import { emptyMemberStrategy, emptyStrategy } from "./empty";

describe("cleaning before publishing", () => {
  it.each<[string, Json, Json]>([
    ["none, blank text, false and empty arrays", [null, " ", "", false, [], "kept", 0, true], ["kept", 0, true]],
    ["an object whose fields are all empty", [{ a: null, b: "" }, { a: "x", b: "" }], [{ a: "x", b: "" }]],
    ["nested empties, deepest first", [{ list: [[], [null], { x: [" "] }] }], []],
    ["a pillar with only its id and a blank name", [{ id: "p1", name: " ", topics: [""] }], []],
    ["a pillar with a name", [{ id: "p1", name: "Payroll", topics: [""] }], [{ id: "p1", name: "Payroll", topics: [] }]],
    ["an id without a name counts", [{ id: "p1", share: null }], [{ id: "p1", share: null }]],
    ["object fields are kept even when empty", { oneLiner: null, alternatives: [{ name: "", why: null }] }, { oneLiner: null, alternatives: [] }],
  ])("removes %s", (_, value, expected) => expect(cleaned(value)).toEqual(expected));

  it("leaves a value the schema still reads, with the empty pillar gone", () => {
    const strategy = emptyStrategy();
    const named = { ...newPillar(), name: "Payroll law" };
    strategy.pillars = [newPillar(), named, newPillar()];
    const result = Strategy.parse(cleaned(strategy));
    expect(result.pillars).toEqual([named]);
    expect(MemberStrategy.safeParse(cleaned(emptyMemberStrategy())).success).toBe(true);
  });
});

describe("new items", () => {
  it("take 8 characters of a random UUID, each new", () => {
    const ids = new Set(Array.from({ length: 50 }, newId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}$/);
  });

  it("mark only the first audience primary", () => {
    expect([newAudience(true).primary, newAudience(false).primary]).toEqual([true, false]);
  });
});

describe("words and drafts", () => {
  it("reads a scale's five steps", () => {
    expect(toneSteps("Serious", "Funny").map((s) => [s.value, s.label])).toEqual([
      [-2, "Very funny"],
      [-1, "Funny"],
      [0, "Neither"],
      [1, "Serious"],
      [2, "Very serious"],
    ]);
  });

  it.each<[string, string[] | null]>([
    ["Synergy", null],
    ["  ", null],
    [" leverage ", ["synergy", "leverage"]],
  ])("adds %j to a list holding synergy as %j", (typed, expected) => expect(withWord(["synergy"], typed)).toEqual(expected));

  const v2 = { id: "v2", number: 2, savedBy: "u1", savedAt: 1 };
  it.each<[string | null, typeof v2 | null, boolean]>([
    [null, null, true],
    ["v2", v2, true],
    ["v1", v2, false],
    [null, v2, false],
    ["v1", null, false],
  ])("a draft based on %j counts against %j: %j", (basedOn, version, counts) => expect(draftCounts(basedOn, version)).toBe(counts));

  it.each<[Parameters<typeof headerParts>, string]>([
    [["org", null, false, true], "The org's strategy, above every member's · Not published yet"],
    [["org", v2, true, false], "The org's strategy, above every member's · Version 2 · Unpublished changes · Its admins edit it"],
    [["own", v2, true, false], "Yours, on top of the org's · Version 2 · Unpublished changes"],
    [["member", null, false, true], "Theirs, on top of the org's · Not published yet · Only they edit it"],
  ])("heads %j with %s", (args, line) => expect(headerParts(...args).join(" · ")).toBe(line));
});

describe("keeping what did not change", () => {
  it("keeps the identity of every untouched part and replaces the changed path", () => {
    const before = emptyStrategy();
    before.pillars = [newPillar(), newPillar()];
    const next = JSON.parse(JSON.stringify(before)) as typeof before;
    next.pillars[1].topics = ["payroll"];
    const result = kept(before, next);
    expect(result).toEqual(next);
    expect([result.positioning === before.positioning, result.pillars[0] === before.pillars[0], result.pillars[1] === before.pillars[1], result === before]).toEqual([true, true, false, false]);
    expect(kept(before, JSON.parse(JSON.stringify(before)))).toBe(before);
  });

  it.each<[string, Json, Json]>([
    ["a longer array", [1, 2], [1, 2, 3]],
    ["a shorter array", [1, 2], [1]],
    ["a key taken off", { a: 1, b: 2 }, { a: 1 }],
    ["a key added", { a: 1 }, { a: 1, b: null }],
  ])("takes %s as changed", (_, before, next) => expect(kept(before, next)).toEqual(next));
});

describe("whether a strategy reads as the one published", () => {
  const published = { positioning: { oneLiner: "Payroll", alternatives: [{ name: "Sheets", why: null }] }, goals: [{ what: "Trust", measure: null }] };
  it.each<[string, unknown, boolean]>([
    ["the same object", published, true],
    ["an edit of one part", { ...published, positioning: { ...published.positioning, oneLiner: "Payroll, done" } }, false],
    ["an edit deep inside a part", { ...published, goals: [{ what: "Trust", measure: "replies" }] }, false],
    ["an edit undone, in new objects", { positioning: { oneLiner: "Payroll", alternatives: [{ name: "Sheets", why: null }] }, goals: [{ what: "Trust", measure: null }] }, true],
    ["a part with its fields in another order", { ...published, goals: [{ measure: null, what: "Trust" }] }, false],
    ["the parts in another order", { goals: published.goals, positioning: published.positioning }, false],
    ["a part more", { ...published, channels: [] }, false],
    ["a part less", { positioning: published.positioning }, false],
    ["a part left undefined", { ...published, channels: undefined }, true],
    ["a null in place of a part", { ...published, goals: null }, false],
  ])("%s: %s", (_, value, same) => {
    expect(sameText(published, value)).toBe(same);
    expect(sameText(published, value)).toBe(JSON.stringify(published) === JSON.stringify(value));
  });
});
