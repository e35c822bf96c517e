import { describe, expect, it } from "vitest";
import type { Activity, Proposal, Suggestion } from "../../ipc/generated";
import { attemptFacts, displayName, draftFrom, engageOf, heldFor, pendingParts, reviseDraft, share, verbOf } from "./rules";

const choices = [
  { id: "c1", position: 0, text: "Great point on pricing.", reason: "Warm", pick: false },
  { id: "c2", position: 1, text: "We saw the same with churn.", reason: "Relevant", pick: true },
];

function proposal(kind: Proposal["kind"], suggestion: Suggestion | null, over: Partial<Proposal> = {}): Proposal {
  return { id: "p1", activityId: "a1", kind, status: "written", choices, suggestion, error: null, createdAt: 1, updatedAt: 10, ...over };
}

function activity(over: Partial<Activity> = {}): Activity {
  return {
    id: "a1", leadId: "l1", leadName: "Ann", leadUrl: "https://www.linkedin.com/in/ann", leadPicture: null, leadStage: null, leadTags: [],
    kind: "post", url: "https://www.linkedin.com/feed/update/1", text: "Hello", occurredAt: null, target: null,
    media: { images: [], card: null }, summary: null, importance: null, tags: [], engagement: null, createdAt: 1,
    settledAt: null, snoozedUntil: null, archivedAt: null, proposalId: "p1", proposalStatus: "written", ...over,
  };
}

const suggest = (action: Suggestion["action"]): Suggestion => ({ reaction: "insightful", action, reason: "They asked" });

describe("the draft a proposal view starts from", () => {
  it.each([
    ["a reply, whatever is suggested", proposal("reply", suggest("repost")), { reaction: null, repost: false, comment: "We saw the same with churn." }],
    ["a comment without a suggestion", proposal("comment", null), { reaction: null, repost: false, comment: "We saw the same with churn." }],
    ["a suggested comment", proposal("comment", suggest("comment")), { reaction: "insightful", repost: false, comment: "We saw the same with churn." }],
    ["a suggested repost", proposal("comment", suggest("repost")), { reaction: "insightful", repost: true, comment: "" }],
    ["a suggestion of nothing more", proposal("comment", suggest("none")), { reaction: "insightful", repost: false, comment: "" }],
    ["no picked choice", proposal("reply", null, { choices: choices.map((c) => ({ ...c, pick: false })) }), { reaction: null, repost: false, comment: "" }],
  ])("%s", (_, p, expected) => {
    expect(draftFrom(p)).toMatchObject(expected);
  });

  it("keeps an edited draft while updatedAt is unchanged and starts afresh when it changes", () => {
    const p = proposal("comment", suggest("comment"));
    const first = heldFor(null, p);
    const edited = { ...first, draft: { ...first.draft, comment: "mine" } };
    expect(heldFor(edited, { ...p }).draft.comment).toBe("mine");
    expect(heldFor(edited, { ...p, updatedAt: 11 }).draft.comment).toBe("We saw the same with churn.");
    expect(heldFor(edited, { ...p, id: "p2" }).draft.comment).toBe("We saw the same with churn.");
  });
});

describe("what a draft sends", () => {
  it.each([
    [{ reaction: null, repost: false, comment: "  \n" }, null],
    [{ reaction: "like" as const, repost: false, comment: " " }, { reaction: "like", repost: false, comment: null }],
    [{ reaction: null, repost: true, comment: "" }, { reaction: null, repost: true, comment: null }],
    [{ reaction: null, repost: false, comment: " Yes " }, { reaction: null, repost: false, comment: " Yes " }],
  ])("%j sends %j", (draft, expected) => {
    expect(engageOf({ ...draft, choiceId: null })).toEqual(expected);
  });

  it("lists the parts on their way in sending order, the comment trimmed", () => {
    expect(pendingParts({ reaction: "love", repost: true, comment: "  Thanks!  " }, true)).toEqual([
      { key: "reaction", part: "reaction", words: "Reacts with Love", reaction: "love", status: "Sending now…" },
      { key: "repost", part: "repost", words: "Reposts it", reaction: null, status: "Sending now…" },
      { key: "comment", part: "comment", words: "Thanks!", reaction: null, status: "Sending now…" },
    ]);
    expect(pendingParts({ reaction: null, repost: false, comment: "Hi" }, false).map((p) => p.status)).toEqual(["Queued"]);
  });
});

describe("the revise draft", () => {
  const march3 = new Date(2026, 2, 3, 12).getTime();
  it.each([
    ["replies to a comment with its time", proposal("reply", null), activity({ kind: "comment", occurredAt: march3 }), "Let's revise the suggested replies to Ann's comment from Mar 3. "],
    ["comments on a post of unknown time", proposal("comment", null), activity(), "Let's revise the suggested comments on Ann's post. "],
    ["a lead without a name", proposal("comment", null), activity({ leadName: null, leadUrl: "https://www.linkedin.com/in/ren%C3%A9-d/" }), "Let's revise the suggested comments on rené-d's post. "],
  ])("%s", (_, p, a, expected) => {
    expect(reviseDraft(p, a, "en-US")).toBe(expected);
  });
});

describe("display names", () => {
  it.each([
    ["Ann Lee", "https://www.linkedin.com/in/ann", "Ann Lee"],
    [null, "https://www.linkedin.com/in/j%C3%BCrgen-m%C3%BCller/", "jürgen-müller"],
    [null, "https://www.linkedin.com/in/%E6%9D%8E%E5%A8%9C?trk=x", "李娜"],
    [null, "https://www.linkedin.com/in/bad%E0%A4", "bad%E0%A4"],
    ["", "https://www.linkedin.com/company/acme", "https://www.linkedin.com/company/acme"],
  ])("%s at %s is %s", (name, url, expected) => {
    expect(displayName({ leadName: name, leadUrl: url })).toBe(expected);
  });
});

describe("reaction shares", () => {
  it.each([
    [1, 3, "33%"],
    [2, 3, "67%"],
    [1, 201, "<1%"],
    [1, 200, "1%"],
    [0, 10, "0%"],
    [5, 5, "100%"],
  ])("%i of %i is %s", (count, total, expected) => {
    expect(share(count, total)).toBe(expected);
  });
});

describe("the words of an activity and a transcript", () => {
  it("names a post with a target a repost", () => {
    const target = { url: "https://www.linkedin.com/feed/update/2", text: null, author: null, authorPicture: null, authorUrl: null };
    expect([verbOf(activity()), verbOf(activity({ target })), verbOf(activity({ kind: "comment", target }))]).toEqual(["posted", "reposted", "commented"]);
  });

  it.each([
    ["all known", "opus", { turns: 1, durationMs: 12_600, costUsd: 0.1 }, ["opus", "1 turn", "13 s", "$0.10"]],
    ["several turns, no model", null, { turns: 4, durationMs: null, costUsd: null }, ["4 turns"]],
    ["no end", "opus", null, ["opus"]],
  ])("an attempt's facts, %s", (_, model, end, expected) => {
    expect(attemptFacts(model, end)).toEqual(expected);
  });
});
