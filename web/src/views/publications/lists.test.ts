import { describe, expect, it } from "vitest";
import type { Channel, PublicationMetrics } from "../../ipc/generated";
import { bestTimeLine, groupName, percent, spanOf, weightedRate } from "./insights";
import { channelFaces, dayChips, dropOn, groupByDay, rowTime, shownTitle, sumFigures, titleOf } from "./lists";

const at = (d: number, h = 9, m = 0) => new Date(2026, 11, d, h, m).getTime();
const now = new Date(2026, 11, 27, 10, 30);

describe("a publication's title", () => {
  it.each([
    ["Launch day\nWe ship today.\n\nCome see.", "Launch day", "We ship today. Come see."],
    ["\n\n   \n  Indented first  \n second", "Indented first", "second"],
    ["One line", "One line", ""],
    ["Windows\r\nlines", "Windows", "lines"],
    ["", "", ""],
    ["  \n \n", "", ""],
  ])("%j reads as %j then %j", (content, title, rest) => {
    expect(titleOf(content)).toEqual({ title, rest });
  });

  it.each([["", "Empty draft"], [" \n\t", "Empty draft"], ["Hi", "Hi"]])("%j is listed as %j", (content, shown) => {
    expect(shownTitle(content)).toBe(shown);
  });
});

describe("channel faces", () => {
  const channel = (id: string): Channel => ({
    platform: "linkedin", platformId: id, displayName: id, username: null, profileImageUrl: null, profileUrl: null, connectionStatus: null, owner: null,
  });
  it.each([
    [["a"], 1, 0],
    [["a", "b", "c"], 3, 0],
    [["a", "b", "c", "d"], 3, 1],
    [["a", "b", "c", "d", "e"], 3, 2],
    [[], 0, 0],
  ])("%j shows %d faces and %d more", (ids, faces, more) => {
    const shown = channelFaces(ids, [channel("a"), channel("b")]);
    expect([shown.faces.length, shown.more]).toEqual([faces, more]);
  });

  it("an unknown channel is a face without a channel, for its initials", () => {
    expect(channelFaces(["a", "gone"], [channel("a")]).faces.map((f) => f.channel?.platformId ?? null)).toEqual(["a", null]);
  });
});

describe("day groups", () => {
  it("groups in the order given, by local day, with near-day words and no time last as met", () => {
    const rows = [
      { id: "1", t: at(27, 23, 59) },
      { id: "2", t: at(28, 0, 0) },
      { id: "3", t: at(27, 8) },
      { id: "4", t: null },
      { id: "5", t: at(30) },
      { id: "6", t: at(26) },
    ];
    const groups = groupByDay(rows, (r) => r.t, now, "en-US");
    expect(groups.map((g) => [g.heading, g.rows.map((r) => r.id)])).toEqual([
      ["Today", ["1", "3"]],
      ["Tomorrow", ["2"]],
      ["No time", ["4"]],
      ["Wed, Dec 30", ["5"]],
      ["Yesterday", ["6"]],
    ]);
  });
});

describe("a row's time", () => {
  it.each([
    ["draft", { status: "draft", scheduledAt: 5, updatedAt: 1 }, { at: 1, clock: false, tooltip: "Last changed " }],
    ["scheduled", { status: "scheduled", scheduledAt: 5, updatedAt: 1 }, { at: 5, clock: true, tooltip: "Goes out " }],
    ["published", { status: "published", scheduledAt: 5, updatedAt: 1 }, { at: 5, clock: true, tooltip: "Went out " }],
    ["published without a time", { status: "published", scheduledAt: null, updatedAt: 1 }, { at: 1, clock: false, tooltip: "Last changed " }],
  ] as const)("%s", (_, row, time) => expect(rowTime(row)).toEqual(time));
});

describe("published figures", () => {
  const metrics = (...posts: (Partial<Record<"impressions" | "reactions" | "comments", number | null>> | null)[]): PublicationMetrics => ({
    id: "p",
    posts: posts.map((m, i) => ({
      channel: `c${i}`,
      platform: "linkedin",
      link: null,
      unmeasured: m ? null : "unreported",
      metrics: m && { impressions: null, reach: null, reactions: null, comments: null, reposts: null, quotes: null, saves: null, ...m },
    })),
  });
  it.each([
    ["summed over channels", metrics({ impressions: 100, reactions: 3, comments: 1 }, { impressions: 50, reactions: 0 }), { impressions: 150, reactions: 3, comments: 1 }],
    ["a zero is reported, not missing", metrics({ comments: 0 }), { impressions: null, reactions: null, comments: 0 }],
    ["no channel reported", metrics(null, null), { impressions: null, reactions: null, comments: null }],
    ["no channels", metrics(), { impressions: null, reactions: null, comments: null }],
  ])("%s", (_, m, figures) => expect(sumFigures(m)).toEqual(figures));
});

describe("calendar chips", () => {
  const five = [at(3, 15), at(3, 9), null, at(3, 12), at(3, 8)].map((scheduledAt, i) => ({ id: String(i), scheduledAt }));
  it.each([
    ["a week cell keeps all, sorted", null, ["4", "1", "3", "0", "2"], 0],
    ["a month cell keeps three and counts the rest", 3, ["4", "1", "3"], 2],
    ["a month cell of three keeps all", 5, ["4", "1", "3", "0", "2"], 0],
  ])("%s", (_, most, ids, more) => {
    const shown = dayChips(five, most);
    expect([shown.chips.map((c) => c.id), shown.more]).toEqual([ids, more]);
  });

  const clock = new Date(2026, 11, 27, 14, 0).getTime();
  it.each([
    ["onto its own day", new Date(2026, 11, 29), at(29, 9), { kind: "same" }],
    ["onto today at an hour already past", new Date(2026, 11, 27), at(29, 9), { kind: "past" }],
    ["onto today under a minute ahead", new Date(2026, 11, 27), at(29, 14, 0) + 59_000, { kind: "past" }],
    ["onto today a minute ahead", new Date(2026, 11, 27), at(29, 14, 1), { kind: "move", at: at(27, 14, 1) }],
    ["onto a later day", new Date(2027, 0, 4), at(29, 9, 45), { kind: "move", at: new Date(2027, 0, 4, 9, 45).getTime() }],
  ])("a drop %s", (_, day, scheduledAt, drop) => expect(dropOn(day, scheduledAt, clock)).toEqual(drop));
});

describe("insights", () => {
  it.each([
    ["weighted by impressions", [{ impressions: 100, rate: 0.1 }, { impressions: 300, rate: 0.02 }], 0.04],
    ["a week without a rate counts its impressions only", [{ impressions: 100, rate: 0.1 }, { impressions: 100, rate: null }], 0.05],
    ["impressions but no rates", [{ impressions: 100, rate: null }], 0],
    ["no impressions", [{ impressions: 0, rate: 0.5 }], null],
    ["no weeks", [], null],
  ])("the rate %s", (_, weeks, rate) => {
    const got = weightedRate(weeks);
    if (rate === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(rate, 10);
  });

  it.each([
    [0, "0.0%"],
    [0.0412, "4.1%"],
    [0.12345, "12.3%"],
    [1, "100.0%"],
  ])("a rate of %d reads %s", (rate, text) => expect(percent(rate)).toBe(text));

  it.each([
    ["a best time", { counted: 14, best: { weekday: "tuesday", hour: 9, rate: 0.052, posts: 4 } }, "Tuesdays, 9 AM · 5.2% over 4 posts"],
    ["an evening", { counted: 30, best: { weekday: "sunday", hour: 18, rate: 0.1, posts: 3 } }, "Sundays, 6 PM · 10.0% over 3 posts"],
    ["seven counted", { counted: 7, best: null }, "Not enough yet: 7 of 10 posts a week old"],
    ["none counted", { counted: 0, best: null }, "Not enough yet: 0 of 10 posts a week old"],
    ["ten counted, no time with three", { counted: 10, best: null }, "Not enough yet: no time with 3 posts"],
  ] as const)("%s", (_, time, line) => expect(bestTimeLine(time, "en-US").replace(/\s/g, " ")).toBe(line));

  it.each([
    ["formats", "document", "Documents"],
    ["formats", "text", "Text only"],
    ["lengths", "long", "Long"],
    ["sources", "ref", "From a ref"],
    ["sources", "own", "Your own"],
    ["tags", "Hiring", "Hiring"],
    ["formats", "carousel", "carousel"],
  ] as const)("in %s, %s reads %s", (list, key, name) => expect(groupName(list, key)).toBe(name));

  it("a period ends now and starts its days before", () => {
    expect(spanOf(90, 1_000_000_000_000)).toEqual({ after: 1_000_000_000_000 - 90 * 86_400_000, before: 1_000_000_000_000 });
  });
});
