import { describe, expect, it } from "vitest";
import type { Owner, PaceNow, ZezarirAccount } from "../../ipc/generated";
import { accountName, commentableAccounts, keyChange, ownerOf, ownerValue, paceLine, platformCounts, queuedSentence, sameAsSentence } from "./zezarir";

function account(id: string, owner: Owner | null, platform: ZezarirAccount["platform"] = "linkedin"): ZezarirAccount {
  return {
    id, platformId: `p-${id}`, platform, name: null, username: null, pictureUrl: null, profileUrl: null,
    connectionStatus: null, owner, keyIds: [], seenAt: 0, createdAt: 0, updatedAt: 0,
  };
}

describe("the queued sentence", () => {
  it.each<[number, boolean, string | null]>([
    [0, true, null],
    [1, false, "1 approved comment queued to publish."],
    [2, false, "2 approved comments queued to publish."],
    [2, true, "2 approved comments will wait until an account is chosen."],
  ])("%i queued, waiting %s", (queued, waiting, sentence) => {
    expect(queuedSentence(queued, waiting)).toBe(sentence);
  });
});

describe("the pace line", () => {
  const pace = (change: Partial<PaceNow>): PaceNow => ({ pausedUntil: null, minGapMinutes: 10, maxGapMinutes: 20, mostADay: null, strikes: 0, ...change });
  it.each<[string, Partial<PaceNow>, string | null]>([
    ["the usual 10-minute gap", {}, null],
    ["a 12-minute gap", { minGapMinutes: 12, maxGapMinutes: 24 }, "Paced slower since LinkedIn limited your account: 12 to 24 minutes apart. Quorvel eases back on its own as they go out."],
    ["a day's cap", { minGapMinutes: 15, maxGapMinutes: 30, mostADay: 8 }, "Paced slower since LinkedIn limited your account: 15 to 30 minutes apart, at most 8 a day. Quorvel eases back on its own as they go out."],
  ])("%s", (_, change, text) => {
    expect(paceLine(pace(change))?.text ?? null).toBe(text);
  });

  it("says until when a pause holds, even at the usual gap", () => {
    const at = Date.UTC(2026, 0, 5, 14, 30);
    const line = paceLine(pace({ pausedUntil: at }), "en-US");
    expect(line?.tone).toBe("paused");
    expect(line?.text).toMatch(/^LinkedIn is limiting your account: nothing goes out until \w{3} \d+:30 [AP]M, and your queue moved to after it\. Then 10 to 20 minutes apart\. /);
  });
});

describe("the publishing service's accounts and keys", () => {
  it("names an account by its name, else its user name, else its platform id", () => {
    const bare = account("a", null);
    expect([accountName({ ...bare, name: "Ada", username: "ada" }), accountName({ ...bare, username: "ada" }), accountName(bare)]).toEqual(["Ada", "ada", "p-a"]);
  });

  it("keeps the accounts nobody owns yet and the member's own", () => {
    const accounts = [account("free", null), account("mine", { kind: "member", memberId: "u-ada" }), account("theirs", { kind: "member", memberId: "u-bob" }), account("org", { kind: "org" })];
    expect(commentableAccounts(accounts, "u-ada").map((a) => a.id)).toEqual(["free", "mine"]);
  });

  it.each<[string, string, string, { name: string | null; key: string | null }]>([
    ["only the name", " Studio ", "  ", { name: "Studio", key: null }],
    ["only a new value", "Agency ", " zz-key ", { name: null, key: "zz-key" }],
    ["both", "Studio", "zz-key", { name: "Studio", key: "zz-key" }],
  ])("an edit of %s sends only that", (_, name, value, sent) => {
    expect(keyChange({ name: "Agency" }, name, value)).toEqual({ ...sent, publishes: null });
  });

  it("names the keys of the same secret", () => {
    expect(sameAsSentence([])).toBe(null);
    expect(sameAsSentence([{ name: "Agency" }, { name: "Studio" }])).toBe("The same key as Agency, Studio, kept as a key of its own.");
  });

  it("counts the platforms that have accounts in the platforms' order", () => {
    const accounts = [account("a", null, "bluesky"), account("b", null, "twitter"), account("c", null, "linkedin"), account("d", null, "twitter")];
    expect(platformCounts(accounts)).toEqual([{ platform: "linkedin", count: 1 }, { platform: "twitter", count: 2 }, { platform: "bluesky", count: 1 }]);
  });

  it.each<[Owner | null]>([[null], [{ kind: "org" }], [{ kind: "member", memberId: "u-ada" }]])("reads the owner choice %j back", (owner) => {
    expect(ownerOf(ownerValue(owner))).toEqual(owner);
  });
});
