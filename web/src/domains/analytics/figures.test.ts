import { describe, expect, it } from "vitest";
import type { StageMoveCount, Week } from "../../ipc/generated";
import { dayTiles, funnelFlow, growthTiles, movesFlow, movesHelp, respondedHelp, respondedRing, share, sumDays, tierHelp, tierRing } from "./figures";

const L = "en-US";
const tiers = (fresh: number, active: number, quiet: number, dormant: number) => ({ fresh, active, quiet, dormant });
const week = (added: number, removed = 0, start = "2026-03-01"): Week => ({ start, added, removed });
const move = (fromStage: StageMoveCount["fromStage"], toStage: StageMoveCount["toStage"], leads: number): StageMoveCount => ({ fromStage, toStage, leads });

describe("shares", () => {
  it.each([
    [0, 0, null],
    [1, 3, 33],
    [2, 3, 67],
    [1, 200, 1],
    [1, 201, 0],
    [5, 5, 100],
  ])("%d of %d is %s", (part, whole, expected) => expect(share(part, whole)).toBe(expected));
});

describe("leads by tier", () => {
  it.each([
    [tiers(0, 0, 0, 0), "You have no leads on your list yet."],
    [tiers(0, 1, 0, 0), "Of the 1 lead on your list, 1 posted in the last 14 days."],
    [tiers(1, 3, 4, 2), "Of the 10 leads on your list, 3 posted in the last 14 days. 1 hasn't been checked yet."],
    [tiers(1200, 0, 0, 300), "Of the 1,500 leads on your list, 0 posted in the last 14 days. 1,200 haven't been checked yet."],
  ])("%o reads %s", (counts, help) => expect(tierHelp(counts, L)).toBe(help));

  it("labels the ring by the active leads and shows their share, or – without leads", () => {
    const ring = tierRing(tiers(1, 3, 4, 2), L);
    expect(ring.label).toBe("Leads by tier: 3 of 10 active");
    expect(ring.figure).toBe("30%");
    expect(ring.slices.map((s) => [s.name, s.value])).toEqual([["Fresh", 1], ["Active", 3], ["Quiet", 4], ["Dormant", 2]]);
    expect(tierRing(tiers(0, 0, 0, 0), L).figure).toBe("–");
  });
});

describe("leads who responded", () => {
  it.each([
    [0, 0, "You haven't commented on any lead in the last 30 days, so no lead has had a comment to respond to yet.", "–"],
    [1, 1, "You commented on 1 lead in the last 30 days. 1 of them liked or replied to your comment.", "100%"],
    [8, 3, "You commented on 8 leads in the last 30 days. 3 of them liked or replied to your comment.", "38%"],
  ])("%d commented, %d responded", (commented, responded, help, middle) => {
    expect(respondedHelp({ commented, responded }, L)).toBe(help);
    const ring = respondedRing({ commented, responded }, L);
    expect(ring.figure).toBe(middle);
    expect(ring.label).toBe(`Leads who responded: ${responded} of ${commented}`);
    expect(ring.slices.map((s) => s.value)).toEqual([responded, commented - responded]);
  });
});

describe("from the list to a response", () => {
  const names = (flow: ReturnType<typeof funnelFlow>) => flow.links.map((l) => `${flow.nodes[l.source].name} → ${flow.nodes[l.target].name} ${l.value}`);

  it("follows every step, continuing and stopping", () => {
    const flow = funnelFlow({ listed: 10, active: 6, engaged: 4, responded: 1 });
    expect(names(flow)).toEqual([
      "On your list → Had an activity 6",
      "On your list → No activity 4",
      "Had an activity → Engaged 4",
      "Had an activity → Not engaged 2",
      "Engaged → Responded 1",
      "Engaged → No response 3",
    ]);
    expect(flow.stages).toEqual(["Your list", "Their activity", "Your engagement", "Their response"]);
  });

  it("drops links of 0 with the nodes they alone touched, and the stages past the deepest node", () => {
    const flow = funnelFlow({ listed: 5, active: 5, engaged: 0, responded: 0 });
    expect(names(flow)).toEqual(["On your list → Had an activity 5", "Had an activity → Not engaged 5"]);
    expect(flow.nodes.map((n) => n.name)).toEqual(["On your list", "Had an activity", "Not engaged"]);
    expect(flow.stages).toEqual(["Your list", "Their activity", "Your engagement"]);
    const empty = funnelFlow({ listed: 0, active: 0, engaged: 0, responded: 0 });
    expect([empty.links, empty.nodes, empty.stages]).toEqual([[], [], []]);
  });
});

describe("list growth", () => {
  it.each([
    [[], [null, null, null, "after a full week"]],
    [[week(4, 1)], [4, 1, null, "after a full week"]],
    [[week(7), week(2, 1)], [2, 1, 7, "over 1 full week"]],
    [[week(3), week(4), week(9, 2)], [9, 2, 4, "over 2 full weeks"]],
  ] as [Week[], unknown[]][])("weeks %j", (weeks, [added, removed, average, under]) => {
    const [listed, thisWeek, removedThisWeek, mean] = growthTiles(12, weeks);
    expect(listed).toEqual({ label: "On your list", value: 12, under: "today" });
    expect([thisWeek.value, removedThisWeek.value, mean.value, mean.under]).toEqual([added, removed, average, under]);
  });
});

describe("where the leads moved", () => {
  it.each([
    [[], "None of your leads has a stage yet."],
    [[move("warm", "warm", 1)], "None of your 1 lead changed stage in the last 30 days."],
    [[move("new", "new", 3), move("cold", "cold", 2)], "None of your 5 leads changed stage in the last 30 days."],
    [[move(null, "new", 2), move("new", "warm", 1), move("warm", "warm", 4)], "3 of your 7 leads changed stage in the last 30 days; 4 stayed."],
  ])("%j reads %s", (moves, help) => expect(movesHelp(moves, L)).toBe(help));

  it("draws the changed moves from no stage and then pipeline order to pipeline order, and nothing when all stayed", () => {
    const flow = movesFlow([move("cold", "warm", 1), move("warm", "warm", 9), move("new", "converted", 2), move(null, "new", 3), move("new", "warming", 4)]);
    expect(flow.nodes.map((n) => n.name)).toEqual(["No stage yet", "New", "Cold", "New", "Warming", "Warm", "Converted"]);
    expect(flow.links.map((l) => [l.source, l.target, l.value])).toEqual([[2, 5, 1], [1, 6, 2], [0, 3, 3], [1, 4, 4]]);
    expect(flow.stages).toEqual(["Then", "Now"]);
    expect(movesFlow([move("warm", "warm", 9)]).links).toEqual([]);
  });
});

describe("days", () => {
  const day = { date: "2026-03-03", collected: 12, proposed: 8, commented: 3, engaged: 2, scheduled: 1, skipped: 1, toReview: 1, writing: 3, failed: 1 };

  it("shares each outcome of what was proposed, and shows none when nothing was", () => {
    expect(dayTiles(day, L).map((t) => [t.label, t.value, t.under])).toEqual([
      ["Collected", 12, undefined],
      ["Commented", 3, "38% of them"],
      ["Reacted or reposted", 2, "25% of them"],
      ["Scheduled", 1, "13% of them"],
      ["Skipped", 1, "13% of them"],
      ["To review", 1, "13% of them"],
    ]);
    expect(dayTiles({ ...day, proposed: 0 }, L).every((t) => t.under === undefined)).toBe(true);
  });

  it("sums every day for the last 30 days", () => {
    expect(sumDays([day, { ...day, collected: 1, proposed: 2 }])).toEqual({ collected: 13, proposed: 10, commented: 6, engaged: 4, scheduled: 2, skipped: 2, toReview: 2 });
  });
});
