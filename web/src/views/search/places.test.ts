import { describe, expect, it } from "vitest";
import { matchPlaces, PLACES, readQuery, shownRecents, withRecent, type Recent } from "./places";

describe("reading the query", () => {
  it.each([
    ["LEADS: ann", "lead", "ann"],
    ["  ideas:launch plan ", "idea", "launch plan"],
    ["posts:", "publication", ""],
    ["note: x", null, "note: x"],
    ["strategy:\nvoice", "strategy", "voice"],
    ["leads ann", null, "leads ann"],
    ["run", null, "run"],
  ])("%j → %s %j", (query, kind, words) => {
    const read = readQuery(query);
    expect(read.scope?.kind ?? null).toBe(kind);
    expect(read.words).toBe(words);
  });
});

describe("matching places", () => {
  it("lists every section, page and tab in the navigation's order", () => {
    expect(PLACES.slice(0, 4).map((place) => place.id)).toEqual(["agent", "leads", "leads/leads", "leads/companies"]);
    expect(PLACES.find((place) => place.id === "leads/activities/review")).toMatchObject({ title: "To review", detail: "Activities" });
    expect(PLACES.find((place) => place.id === "work/all")).toMatchObject({ title: "All issues", detail: "Work" });
  });

  it("puts titles starting with the first word first, then titles holding it, then the rest", () => {
    const titles = matchPlaces("run").map((place) => place.title);
    expect(titles[0]).toBe("Runs");
    expect(titles).toEqual([...titles].sort((a, b) => rankOf(a) - rankOf(b)));
  });

  it("needs every word, in the title or the detail", () => {
    expect(matchPlaces("published schedules").map((place) => place.id)).toEqual(["leads/schedules/published"]);
    expect(matchPlaces("content pub").map((place) => place.id)).toEqual(["content/published"]);
    expect(matchPlaces("zzz")).toEqual([]);
    expect(matchPlaces("")).toHaveLength(PLACES.length);
  });
});

function rankOf(title: string) {
  const lower = title.toLowerCase();
  return lower.startsWith("run") ? 0 : lower.includes("run") ? 1 : 2;
}

describe("recents", () => {
  const entry = (kind: string, id: string): Recent => ({ kind, id, title: id, detail: null });

  it("keeps five, newest first, one entry per thing", () => {
    let recents: Recent[] = [];
    for (const id of ["a", "b", "c", "d", "e", "f"]) recents = withRecent(recents, entry("lead", id));
    recents = withRecent(recents, entry("lead", "d"));
    expect(recents.map((one) => one.id)).toEqual(["d", "f", "e", "c", "b"]);
    expect(withRecent([entry("idea", "x")], entry("lead", "x"))).toHaveLength(2);
  });

  it("hides places gone from the navigation and things of kinds not searched", () => {
    const recents = [entry("place", "content/refs"), entry("place", "work/old"), entry("asset", "a1"), entry("idea", "i1")];
    expect(shownRecents(recents).map((one) => one.id)).toEqual(["content/refs", "i1"]);
  });
});
