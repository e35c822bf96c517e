import { describe, expect, it } from "vitest";
import { draftSeed, shortTitle, titleAndRest } from "./text";

describe("an idea's title and rest", () => {
  it.each([
    ["plain lines", "Hiring plan\nWhy now\nWho", "Hiring plan", "Why now\nWho"],
    ["a heading and emphasis", "## **Big** _launch_ `v2`\n~~old~~ news", "Big launch v2", "old news"],
    ["list marks and task boxes", "- [ ] Ship it\n1. First\n* star\n+ plus", "Ship it", "First\nstar\nplus"],
    ["a quote and a link", "> [Our post](https://x.test/a) rocks\n", "Our post rocks", ""],
    ["an image and a blank line first", "![photo.png](asset:a1)\n\nThe real title\nmore", "The real title", "more"],
    ["non-breaking spaces and blank lines", "\u00a0\u00a0Title\u00a0here\n\n\n  \nnext", "Title here", "next"],
    ["an address keeps its underscores", "See https://x.test/a_b_c", "See https://x.test/a_b_c", ""],
    ["a hashtag is no heading", "#buildinpublic today", "#buildinpublic today", ""],
    ["nothing but marks", "##\n-  \n> ", "", ""],
  ])("%s", (_, body, title, rest) => {
    expect(titleAndRest(body)).toEqual({ title, rest });
  });
});

describe("the short title", () => {
  const long = "A very long first line about hiring engineers who care about the craft of building";
  it.each([
    ["a short line as it is", "# **Launch** day\nmore", "Launch day"],
    ["a long line cut at the last blank", long, "A very long first line about hiring engineers who care…"],
    ["a line of exactly sixty characters kept", "x".repeat(60), "x".repeat(60)],
    ["one long word cut at sixty", "y".repeat(70), `${"y".repeat(60)}…`],
    ["an image first skipped", "![a.png](asset:1)\n\n- Real one", "Real one"],
    ["nothing left", "![a.png](asset:1)\n\n  ", "Untitled idea"],
  ])("%s", (_, body, title) => {
    expect(shortTitle(body)).toBe(title);
  });
});

describe("the seed of a draft from an idea", () => {
  const idea = (body: string) => ({ id: "i1", body, refIds: ["r1"], tags: [{ id: "t1" }, { id: "t2" }] });
  it.each([
    ["image lines dropped, their assets kept once", "![a.png](asset:a1)\nText\n![b.png](asset:a2)\n![a.png](asset:a1)", "Text", ["a1", "a2"]],
    ["headings and quotes dropped", "# Title\n> quoted **bold**", "Title\nquoted bold", []],
    ["lists as bullets keeping their indentation", "- one\n  - [x] two\n3. three", "• one\n  • two\n• three", []],
    ["a link with other text", "Read [our post](https://x.test/p) now", "Read our post (https://x.test/p) now", []],
    ["a link whose text is its address", "[https://x.test](https://x.test)", "https://x.test", []],
    ["a link without text", "[](https://x.test/a_b)", "https://x.test/a_b", []],
    ["runs of blank lines made one, the ends trimmed", "\n\nA  \n\n\n\nB\u00a0\n\n", "A\n\nB", []],
    ["an image inside a line left to the files", "Look ![c.png](asset:c3) here", "Look here", ["c3"]],
  ])("%s", (_, body, content, assetIds) => {
    expect(draftSeed(idea(body))).toEqual({ content, ideaId: "i1", refIds: ["r1"], tagIds: ["t1", "t2"], assetIds });
  });
});
