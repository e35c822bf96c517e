import { describe, expect, it } from "vitest";
import type { Channel, Metrics } from "../../ipc/generated";
import { byPlatform, figuresLine, followersLine } from "./channels";

const none: Metrics = { impressions: null, reach: null, reactions: null, comments: null, reposts: null, quotes: null, saves: null };

describe("channel lines", () => {
  it.each([
    [1, null, "1 follower"],
    [0, null, "0 followers"],
    [12_345, { ...none, reactions: 4 }, "12,345 followers"],
    [2, { ...none, impressions: 15_300 }, "2 followers · 15.3K impressions"],
    [2, { ...none, impressions: 0 }, "2 followers · 0 impressions"],
    [null, { ...none, impressions: 10 }, null],
  ])("%j followers with %j read %j", (followers, totals, line) => expect(followersLine(followers, totals, "en-US")).toBe(line));

  it.each([
    [{ ...none, impressions: 1200, reach: 1, reactions: 1, saves: 2 }, "1,200 impressions · 1 reached · 1 reaction · 2 saves"],
    [{ ...none, comments: 1, reposts: 0, quotes: 3 }, "1 comment · 0 reposts · 3 quotes"],
    [none, ""],
  ])("totals %j read %j", (metrics, line) => expect(figuresLine(metrics, "en-US")).toBe(line));

  it("groups by platform in the order first met", () => {
    const c = (platform: Channel["platform"], id: string): Channel => ({
      platform, platformId: id, displayName: id, username: null, profileImageUrl: null, profileUrl: null, connectionStatus: null, owner: null,
    });
    const groups = byPlatform([c("twitter", "x1"), c("linkedin", "l1"), c("twitter", "x2"), c("bluesky", "b1")]);
    expect(groups.map((g) => [g.platform, g.channels.map((ch) => ch.platformId)])).toEqual([
      ["twitter", ["x1", "x2"]],
      ["linkedin", ["l1"]],
      ["bluesky", ["b1"]],
    ]);
  });
});
