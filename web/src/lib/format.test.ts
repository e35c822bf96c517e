import { describe, expect, it } from "vitest";
import { address, badge, bytes, countWith, duration, fileSize, joinAnd, leadName, money, relativeFuture, relativePast } from "./format";
import { initials, tintIndex } from "./people";
import { farEnoughAhead, quickMoments, visitShares } from "./moments";

const MIN = 60_000;

describe("formatting helpers", () => {
  it.each([
    [0, "under a minute"],
    [59_999, "under a minute"],
    [MIN, "1 min"],
    [59 * MIN + 59_999, "59 min"],
    [60 * MIN, "1 h"],
    [61 * MIN, "1 h 1 min"],
    [125 * MIN + 30_000, "2 h 5 min"],
  ])("duration of %d ms reads %s", (ms, text) => expect(duration(ms)).toBe(text));

  it.each([
    [0, "0 bytes"],
    [1, "1 byte"],
    [1023, "1023 bytes"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5.25 * 1024 * 1024, "5.3 MB"],
  ])("%d bytes read %s", (n, text) => expect(bytes(n)).toBe(text));

  it.each([
    [0, "1 KB"],
    [300, "1 KB"],
    [1536, "2 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5.25 * 1024 * 1024, "5.3 MB"],
    [10 * 1024 * 1024, "10 MB"],
    [15.6 * 1024 * 1024, "16 MB"],
  ])("a file of %d bytes shows on its card as %s", (n, text) => expect(fileSize(n)).toBe(text));

  it.each([
    ["https://www.example.com/path/", "example.com/path"],
    ["http://example.com", "example.com"],
    ["https://sub.example.com/a?b=1", "sub.example.com/a?b=1"],
  ])("address of %s", (url, text) => expect(address(url)).toBe(text));

  it("names a lead by name, else by the decoded part after /in/, else by the address", () => {
    expect(leadName("Ada Lovelace", "https://www.linkedin.com/in/ada")).toBe("Ada Lovelace");
    expect(leadName(null, "https://www.linkedin.com/in/j%C3%BCrgen-m/")).toBe("jürgen-m");
    expect(leadName("  ", "https://www.linkedin.com/company/x")).toBe("https://www.linkedin.com/company/x");
  });

  it("rounds past times down and future times to the nearest unit", () => {
    const now = 1_000_000_000_000;
    expect(relativePast(now - 30_000, now, "en")).toBe("now");
    expect(relativePast(now - 119_000, now, "en")).toBe("1 min. ago");
    expect(relativePast(now - 3 * 3_600_000 - 59 * MIN, now, "en")).toBe("3 hr. ago");
    expect(relativeFuture(now + 90 * MIN, now, "en")).toBe("in 2 hr.");
    expect(relativeFuture(now + 10_000, now, "en")).toBe("now");
  });

  it("joins names, counts nouns, money and badges", () => {
    expect(joinAnd(["a"])).toBe("a");
    expect(joinAnd(["a", "b"])).toBe("a and b");
    expect(joinAnd(["a", "b", "c"])).toBe("a, b and c");
    expect(countWith(1, "lead", "leads")).toBe("1 lead");
    expect(countWith(0, "lead", "leads")).toBe("0 leads");
    expect(money(3)).toBe("$3.00");
    expect([badge(0), badge(null), badge(7), badge(99), badge(100)]).toEqual([null, null, "7", "99", "99+"]);
  });
});

describe("member discs", () => {
  it("takes the first letters of the first and last words, split at spaces and hyphens", () => {
    expect(initials("Jean-Luc de la Tour")).toBe("JT");
    expect(initials("mary ann smith-jones")).toBe("MJ");
    expect(initials("Jean-Luc de la Tour", true)).toBe("J");
    expect(initials("Cher")).toBe("C");
  });

  it("picks a tint from the weighted sum of the key's characters", () => {
    // "ab": 97×1 + 98×2 = 293, and 293 mod 8 = 5.
    expect(tintIndex("ab")).toBe(5);
    expect(tintIndex("")).toBe(0);
  });
});

describe("time picker moments", () => {
  it("offers Monday 9:00 as tomorrow morning late on a Sunday, and the Monday after as Monday morning", () => {
    const sundayNight = new Date(2026, 11, 20, 23, 59, 30);
    const [morning, afternoon, monday] = quickMoments(sundayNight);
    expect(morning.at).toEqual(new Date(2026, 11, 21, 9, 0));
    expect(afternoon.at).toEqual(new Date(2026, 11, 21, 13, 0));
    expect(monday.at).toEqual(new Date(2026, 11, 28, 9, 0));
  });

  it("offers the next Monday from midweek", () => {
    const wednesday = new Date(2026, 11, 23, 10, 0);
    expect(quickMoments(wednesday)[2].at).toEqual(new Date(2026, 11, 28, 9, 0));
    const saturday = new Date(2026, 11, 26, 10, 0);
    expect(quickMoments(saturday)[2].at).toEqual(new Date(2026, 11, 28, 9, 0));
  });

  it("confirms only a time at least a minute ahead", () => {
    expect(farEnoughAhead(60_000, 0)).toBe(true);
    expect(farEnoughAhead(59_999, 0)).toBe(false);
  });
});

describe("profile-view ring", () => {
  it.each([
    [50, 70, 100, { app: 50, own: 50 }],
    [10, 20, 0, { app: 0, own: 0 }],
    [10, 20, null, { app: 0, own: 0 }],
    [150, 10, 100, { app: 100, own: 0 }],
    [1, 1, 3, { app: 33.33, own: 33.33 }],
  ])("app %d and own %d against %s", (app, own, limit, shares) => {
    expect(visitShares(app, own, limit)).toEqual(shares);
  });
});
