import { describe, expect, it } from "vitest";
import type { Ref } from "../../ipc/generated";
import { countsLine, excerpt, imageDescription, linkOrQuote, refName, removeHint, whereFrom } from "./rules";

function ref(kind: Ref["kind"], more: Partial<Ref> = {}): Ref {
  return {
    id: "r1", kind, urn: null, url: null, assetId: null, file: null, source: null,
    author: { name: null, url: null, pictureUrl: null, headline: null }, context: null, text: null, media: [],
    counts: { reactions: null, comments: null, reposts: null }, posted: null, title: null, site: null, imageUrl: null,
    pageLength: null, pageUrl: null, activityId: null, note: null, tags: [], savedBy: "u-ada", createdAt: 0, updatedAt: 0, ...more,
  };
}

describe("the refs' rules", () => {
  it.each([
    ["https://example.com/a?b=1", "link"],
    ["HTTP://Example.com", "link"],
    ["example.com", "link"],
    ["sub.example.co.uk:8080/path#top", "link"],
    ["my-site.io/blog?x=1", "link"],
    ["https://example.com and more words", "quote"],
    ["example.com is great", "quote"],
    ["example.c", "quote"],
    ["localhost", "quote"],
    ["1.2.3.4", "quote"],
    ["ftp://example.com", "quote"],
    ["mailto:ann@example.com", "quote"],
    ["first line\nsecond line", "quote"],
  ])("%j is saved as a %s", (text, kind) => expect(linkOrQuote(text)).toBe(kind));

  it.each([
    [ref("linkedin-post", { author: { name: "Ann Lee", url: null, pictureUrl: null, headline: null } }), "Ann Lee"],
    [ref("linkedin-post"), "A LinkedIn post"],
    [ref("link", { title: "Pricing", url: "https://a.com" }), "Pricing"],
    [ref("link", { url: "https://a.com" }), "https://a.com"],
    [ref("link"), "A web page"],
    [ref("file", { file: { name: "deck.pdf", kind: "file", mime: "application/pdf", bytes: 1 } }), "deck.pdf"],
    [ref("file", { title: "Our deck", file: { name: "deck.pdf", kind: "file", mime: "application/pdf", bytes: 1 } }), "Our deck"],
    [ref("file"), "A file"],
    [ref("text", { text: "Less is more" }), "Less is more"],
    [ref("text"), "A text"],
  ])("%# is named %s", (r, name) => expect(refName(r)).toBe(name));

  it("makes the excerpt one line, and none for quotes", () => {
    expect(excerpt(ref("link", { text: "  Plans\n\n and   prices " }))).toBe("Plans and prices");
    expect(excerpt(ref("text", { text: "a quote" }))).toBe("");
  });

  it.each([
    [ref("linkedin-post", { url: "https://www.linkedin.com/x" }), "LinkedIn"],
    [ref("link", { site: "The Paper", url: "https://www.paper.com/a" }), "The Paper"],
    [ref("link", { url: "https://www.paper.com/a" }), "paper.com"],
    [ref("file", { source: "A workshop" }), "A workshop"],
    [ref("text", { url: "https://blog.example.org/post" }), "blog.example.org"],
    [ref("text"), null],
  ])("%# is from %s", (r, from) => expect(whereFrom(r)).toBe(from));

  it.each([
    [null, null, "An image"],
    ["Team", null, "Team"],
    [null, "the launch", "An image from the launch"],
    ["Team", "the launch", "Team, from the launch"],
  ])("an image titled %s from %s is %s", (title, source, text) => expect(imageDescription(title, source)).toBe(text));

  it.each([
    ["link", "Quorvel forgets it, the page it kept, its note and tags, for everyone in your org."],
    ["text", "Quorvel forgets it, its note and tags, for everyone in your org."],
    ["file", "Quorvel forgets it, its note and tags, for everyone in your org. The file stays in your library."],
  ] as const)("removing a %s says %s", (kind, hint) => expect(removeHint(ref(kind))).toBe(hint));

  it.each([
    [{ reactions: 1, comments: 12, reposts: null }, "1 reaction · 12 comments"],
    [{ reactions: 1200, comments: 0, reposts: 1 }, "1,200 reactions · 0 comments · 1 repost"],
    [{ reactions: null, comments: null, reposts: null }, ""],
  ])("counts %o read %s", (counts, line) => expect(countsLine(counts, "en-US")).toBe(line));
});
