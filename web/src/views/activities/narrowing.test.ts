import { describe, expect, it } from "vitest";
import type { Lead } from "../../ipc/generated";
import { changeOf, EVERYTHING, feedGroups, leadsLabel, matchingLeads, narrowed, reviewGroups, type Change, type Narrowing } from "./narrowing";
import { kindWord, rowText } from "../../domains/activities/parts";

const snoozed: Narrowing = { ...EVERYTHING, shelf: "snoozed" };
const high: Narrowing = { ...EVERYTHING, importance: "high" };
const narrow: Narrowing = { feed: "post", leadIds: ["l1"], importance: "low", shelf: "archived" };

describe("the narrowing of the Activities page", () => {
  it.each<[string, Narrowing, Change, Narrowing]>([
    ["an importance clears the shelf", snoozed, { importance: "high" }, high],
    ["a shelf clears the importance", high, { shelf: "snoozed" }, snoozed],
    ["clearing the importance keeps the shelf", { ...EVERYTHING, shelf: "archived" }, { importance: null }, { ...EVERYTHING, shelf: "archived" }],
    ["clearing the shelf keeps the importance", high, { shelf: null }, high],
    ["the kind clears importance and shelf", narrow, { feed: "comment" }, { feed: "comment", leadIds: ["l1"], importance: null, shelf: null }],
    ["the leads clear importance and shelf", narrow, { leadIds: [] }, { feed: "post", leadIds: [], importance: null, shelf: null }],
  ])("%s", (_, now, change, expected) => {
    expect(narrowed(now, change)).toEqual(expected);
  });

  it("turns a picked filter option into its change, 'every' values into null or all", () => {
    const [importance, shelf] = reviewGroups(EVERYTHING, null);
    expect(changeOf({ ...importance, kind: "single", all: "all", value: "medium" })).toEqual({ importance: "medium" });
    expect(changeOf({ ...importance, kind: "single", all: "all", value: "all" })).toEqual({ importance: null });
    expect(changeOf({ ...shelf, kind: "single", all: "review", value: "archived" })).toEqual({ shelf: "archived" });
    expect(changeOf({ ...shelf, kind: "single", all: "review", value: "review" })).toEqual({ shelf: null });
    const [kind] = feedGroups(EVERYTHING, null);
    expect(changeOf({ ...kind, kind: "single", all: "all", value: "comment" })).toEqual({ feed: "comment" });
  });

  it("counts every level as the sum of the three, and leaves the counts out when unknown", () => {
    const counts = { total: 7, byImportance: { high: 2, medium: 4, low: 1 }, snoozed: 3, archived: 5 };
    const [importance, shelf] = reviewGroups(EVERYTHING, counts);
    expect(importance.options.map((o) => [o.label, o.count])).toEqual([["Every level", 7], ["High", 2], ["Medium", 4], ["Low", 1]]);
    expect(shelf.options.map((o) => [o.label, o.count ?? null])).toEqual([["To review", null], ["Snoozed", 3], ["Archived", 5]]);
    expect(feedGroups(EVERYTHING, null)[1].options.every((o) => o.count === null)).toBe(true);
  });
});

function lead(id: string, name: string | null, url = `https://www.linkedin.com/in/${id}`): Lead {
  return { id, ownerId: "u1", linkedinUrl: url, name, pictureUrl: null, headline: null, location: null, createdAt: 0, removedAt: null, archivedAt: null, tagIds: [], companyTagIds: [], stage: null };
}

describe("the leads choice", () => {
  const leads = [lead("ann", "Ann Lee"), lead("j%C3%BCrgen", null), lead("bo", "Bo Ek")];

  it.each<[string[], { name: string; more: string | null }]>([
    [[], { name: "Every lead", more: null }],
    [["bo"], { name: "Bo Ek", more: null }],
    [["j%C3%BCrgen", "ann", "bo"], { name: "jürgen", more: "+2" }],
  ])("labels the choice %j", (chosen, expected) => {
    expect(leadsLabel(chosen, leads)).toEqual(expected);
  });

  it("narrows by the display name in any case, and lists every lead for a blank search", () => {
    expect(matchingLeads(leads, "  ").map((l) => l.id)).toEqual(["ann", "j%C3%BCrgen", "bo"]);
    expect(matchingLeads(leads, "JÜR").map((l) => l.id)).toEqual(["j%C3%BCrgen"]);
    expect(matchingLeads(leads, "zed")).toEqual([]);
  });
});

describe("a review row", () => {
  it.each([
    [{ kind: "post", target: null }, "Posted"],
    [{ kind: "comment", target: { url: "u", text: null, author: null, authorPicture: null, authorUrl: null } }, "Commented"],
    [{ kind: "post", target: { url: "u", text: null, author: null, authorPicture: null, authorUrl: null } }, "Reposted"],
  ] as const)("names %j %s", (activity, word) => {
    expect(kindWord(activity)).toBe(word);
  });

  it("shows the text, else the target's, on one line", () => {
    const target = { url: "u", text: "Their\n\n post", author: null, authorPicture: null, authorUrl: null };
    expect(rowText({ text: " Hello\n  there\tyou ", target })).toBe("Hello there you");
    expect(rowText({ text: "   ", target })).toBe("Their post");
    expect(rowText({ text: null, target: null })).toBe("");
  });
});
