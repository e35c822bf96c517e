import { describe, expect, it } from "vitest";
import type { Path, Summary } from "../../ipc/generated";
import { activityFlow, companyName, importanceShares, wentLine } from "./profile";

const summary = (yourComments: number, answered: number): Summary => ({ posts: 0, comments: 0, engaged: 0, yourComments, yourReactions: 0, yourReposts: 0, likes: 0, replies: 0, answered });

describe("a lead's page", () => {
  it.each([
    [summary(0, 0), { usd: 0, checks: 0 }, "No engagement of yours they could respond to yet. No check of theirs has a cost from Apify yet."],
    [summary(3, 0), { usd: 0.5, checks: 1 }, "No response from them to your 3 comments yet. Checking them cost $0.50 over 1 check."],
    [summary(1, 0), { usd: 0, checks: 0 }, "No response from them to your 1 comment yet. No check of theirs has a cost from Apify yet."],
    [summary(1, 1), { usd: 1.234, checks: 7 }, "They responded to your comment. Checking them cost $1.23 over 7 checks."],
    [summary(5, 2), { usd: 0, checks: 0 }, "They responded to 2 of your 5 comments. No check of theirs has a cost from Apify yet."],
  ])("says how their activities went", (s, cost, line) => expect(wentLine(s, cost)).toBe(line));

  it.each([
    [{ high: 1, medium: 1, low: 1, unjudged: 9 }, [33, 33, 33]],
    [{ high: 2, medium: 1, low: 0, unjudged: 0 }, [67, 33, 0]],
    [{ high: 0, medium: 0, low: 0, unjudged: 4 }, [0, 0, 0]],
  ])("shares of %j leave out the unjudged", (shares, values) => expect(importanceShares(shares).map((s) => s.value)).toEqual(values));

  const path = (level: Path["level"], you: Path["you"], they: Path["they"], activities: number): Path => ({ level, you, they, activities });

  it("flows in two stages when nothing has a response state", () => {
    const flow = activityFlow([path("low", "nothing", null, 4), path("high", "reacted", null, 2), path("high", "nothing", null, 1), path("medium", "commented", null, 0)]);
    expect(flow.stages).toEqual(["Importance", "Your engagement"]);
    expect(flow.nodes.map((n) => n.name)).toEqual(["High", "Low", "Like or repost", "No engagement"]);
    expect(flow.links).toEqual([
      { source: 0, target: 2, value: 2 },
      { source: 0, target: 3, value: 1 },
      { source: 1, target: 3, value: 4 },
    ]);
  });

  it("flows on to their response, summing the paths that meet", () => {
    const flow = activityFlow([path("high", "commented", "answered", 2), path("medium", "commented", "answered", 1), path("unjudged", "commented", "unanswered", 3), path("low", "nothing", null, 5)]);
    expect(flow.stages).toEqual(["Importance", "Your engagement", "Their response"]);
    expect(flow.nodes.map((n) => n.name)).toEqual(["High", "Medium", "Low", "Not judged yet", "Comment", "No engagement", "Responded", "No response yet"]);
    expect(flow.links).toEqual([
      { source: 0, target: 4, value: 2 },
      { source: 1, target: 4, value: 1 },
      { source: 2, target: 5, value: 5 },
      { source: 3, target: 4, value: 3 },
      { source: 4, target: 6, value: 3 },
      { source: 4, target: 7, value: 3 },
    ]);
  });

  it("has no link when every path is empty", () => expect(activityFlow([path("high", "nothing", null, 0)]).links).toEqual([]));

  it.each([
    [{ name: "Acme", linkedinUrl: "https://www.linkedin.com/company/acme/" }, "Acme"],
    [{ name: null, linkedinUrl: "https://www.linkedin.com/company/caf%C3%A9-nour/" }, "café-nour"],
    [{ name: " ", linkedinUrl: "https://www.linkedin.com/company/bad%E0/" }, "bad%E0"],
  ])("names %j %s", (company, name) => expect(companyName(company)).toBe(name));
});
