import { describe, expect, it } from "vitest";
import type { TierCost } from "../../ipc/generated";
import { dateAndTime } from "../../lib/format";
import { checkedLine, costRowName, costRowShare, failedLine, foundLine, latestRunSentence, runDuration, runNowHint, share, silent } from "./words";

const MIN = 60_000;
const START = Date.UTC(2026, 2, 3, 8, 0);

describe("a run's duration", () => {
  it.each([
    [null, "running"],
    [START, "under a minute"],
    [START + 59_999, "under a minute"],
    [START + MIN, "1 min"],
    [START + 59 * MIN + 59_999, "59 min"],
    [START + 60 * MIN, "1 h"],
    [START + 135 * MIN + 30_000, "2 h 15 min"],
    [START + 25 * 60 * MIN, "25 h"],
  ])("finished at %s reads %s", (finishedAt, text) => expect(runDuration({ startedAt: START, finishedAt })).toBe(text));
});

describe("a running run's silence", () => {
  it.each([
    [START, START + 120_000, false],
    [START, START + 120_001, true],
    [null, START + 121_000, true],
    [START + 100_000, START + 121_000, false],
  ])("heard at %s, now %s: silent %s", (heardAt, now, expected) => expect(silent({ startedAt: START, heardAt }, now)).toBe(expected));
});

describe("the hint of Run now", () => {
  it("says automatic runs are off first, whatever the next run", () => {
    expect(runNowHint(false, START)).toBe("Automatic runs are off: turn them on in Settings. Billed to your Apify account.");
  });
  it("names the next run when one is known", () => {
    expect(runNowHint(true, START)).toMatch(/^Next run .+\. Billed to your Apify account\.$/);
    expect(runNowHint(true, null)).toBe("Billed to your Apify account.");
  });
});

describe("shares of a tier checked", () => {
  it.each([
    [1000, 446, 45],
    [1000, 445, 45],
    [1000, 444, 44],
    [3, 1, 33],
    [3, 2, 67],
    [7, 7, 100],
    [0, 0, null],
  ])("%s planned and %s checked are %s%%", (planned, checked, expected) => expect(share({ planned, checked })).toBe(expected));
});

describe("the coverage sentence of the latest run", () => {
  const when = `The latest run, ${dateAndTime(START)}, `;
  it.each([
    [[{ tier: "fresh", planned: 12, checked: 12 }], "checked all 12 fresh leads."],
    [[{ tier: "fresh", planned: 3, checked: 3 }, { tier: "active", planned: 1000, checked: 446 }], "checked all 3 fresh and 446 of the 1,000 active (45%) leads."],
    [
      [{ tier: "fresh", planned: 2, checked: 2 }, { tier: "active", planned: 5, checked: 1 }, { tier: "quiet", planned: 4, checked: 0 }, { tier: "dormant", planned: 0, checked: 0 }],
      "checked all 2 fresh, 1 of the 5 active (20%) and none of the 4 quiet leads.",
    ],
    [[{ tier: "fresh", planned: 0, checked: 0 }], "had no leads to check."],
    [[], "had no leads to check."],
  ] as const)("%j", (tiers, end) => {
    const sentence = latestRunSentence({ runId: "r", startedAt: START, tiers: tiers.map((t) => ({ ...t })) });
    expect(sentence).toBe(when + end);
  });
});

describe("what a budget per run buys", () => {
  const cost = (tier: TierCost["tier"], leads: number, covered: number, coveredPercent: number | null): TierCost => ({ tier, leads, checkUsd: 0.01, cumulativeUsd: 1, covered, coveredPercent });
  const costs = [cost("fresh", 3, 3, 100), cost("active", 1000, 446, 44), cost("quiet", 0, 0, null), cost("dormant", 10, 0, 0)];
  it.each([
    [0, "Fresh", "Fresh 100%"],
    [1, "Fresh and active", "Active 44% (446 of 1,000)"],
    [2, "Fresh, active and quiet", "no quiet leads"],
    [3, "Every lead", "Dormant 0% (0 of 10)"],
  ])("row %s is named %s and reads %s", (at, name, detail) => {
    expect(costRowName(costs, at)).toBe(name);
    expect(costRowShare(costs[at])).toBe(detail);
  });
});

describe("a run's report lines", () => {
  it.each([
    [{ planned: null, checked: 12, notReached: null }, "Checked 12 leads."],
    [{ planned: 40, checked: 12, notReached: null }, "Checked 12 leads."],
    [{ planned: 40, checked: 40, notReached: 0 }, "Checked all 40 leads."],
    [{ planned: 40, checked: 0, notReached: 40 }, "Checked none of the 40 leads: the budget per run is less than the first one can cost."],
    [{ planned: 1000, checked: 446, notReached: 554 }, "Checked 446 of 1,000 leads; its budget ran out before the other 554."],
  ])("%j reads %s", (report, line) => expect(checkedLine(report)).toBe(line));

  it.each([
    [{ found: 9, added: 0, costUsd: 0.5, news: [] }, "Nothing new · 9 found · $0.50"],
    [{ found: 9, added: 3, costUsd: 1.234, news: [{ leadId: "a", added: 2 }, { leadId: "b", added: 1 }] }, "3 new from 2 leads · 9 found · $1.23"],
    [{ found: 1, added: 1, costUsd: 0, news: [{ leadId: "a", added: 1 }] }, "1 new from 1 lead · 1 found · $0.00"],
  ])("%j reads %s", (report, line) => expect(foundLine(report)).toBe(line));

  it.each([
    [0, null],
    [1, "1 lead could not be checked: see why in the checks below."],
    [3, "3 leads could not be checked: see why in the checks below."],
  ])("%s failed checks read %s", (failed, line) => expect(failedLine(failed)).toBe(line));
});
