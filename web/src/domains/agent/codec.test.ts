import { describe, expect, it } from "vitest";
import { attachmentsOf, blocksOf, formatQuote, formatReference, formatSegments, segmentsOf, type Segment } from "./codec";

describe("the message text format", () => {
  it.each<[string, Segment[]]>([
    ["plain words", [{ type: "text", text: "plain words" }]],
    ["@[Ada](lead:l1)", [{ type: "reference", kind: "lead", id: "l1", title: "Ada" }]],
    [
      "see @[a \\] b](idea:i-2) and @[back\\\\slash](setting:time-zone).",
      [
        { type: "text", text: "see " },
        { type: "reference", kind: "idea", id: "i-2", title: "a ] b" },
        { type: "text", text: " and " },
        { type: "reference", kind: "setting", id: "time-zone", title: "back\\slash" },
        { type: "text", text: "." },
      ],
    ],
    ['@["quoted" [x\\]](publication:p1)', [{ type: "reference", kind: "publication", id: "p1", title: '"quoted" [x]' }]],
    ["@[Q3 plan](strategy-part:s1)", [{ type: "reference", kind: "strategy-part", id: "s1", title: "Q3 plan" }]],
    // Not references: an id with a space, an upper-case kind, an unclosed title.
    ["@[x](lead:a b)", [{ type: "text", text: "@[x](lead:a b)" }]],
    ["@[x](Lead:a)", [{ type: "text", text: "@[x](Lead:a)" }]],
    ["@[x\\](lead:a)", [{ type: "text", text: "@[x\\](lead:a)" }]],
  ])("reads %j and writes it back unchanged", (text, segments) => {
    expect(segmentsOf(text)).toEqual(segments);
    expect(formatSegments(segments)).toBe(text);
  });

  it.each([
    ["Ada", "Ada"],
    ["a  b\n\tc", "a b c"],
    ["x]y", "x]y"],
    ["trailing\\", "trailing\\"],
    ["[[nested]] \\] mix", "[[nested]] \\] mix"],
    ['say "hi"', 'say "hi"'],
  ])("keeps the title %j as %j through its escapes", (title, read) => {
    const written = formatReference({ kind: "idea", id: "i1", title });
    expect(segmentsOf(`before ${written} after`)).toEqual([
      { type: "text", text: "before " },
      { type: "reference", kind: "idea", id: "i1", title: read },
      { type: "text", text: " after" },
    ]);
  });

  it("writes a quote as marked lines and where it came from, a reference when the source is known", () => {
    expect(formatQuote({ text: "one\n\ntwo", title: "your message in this chat", kind: "chat", id: "c1" })).toBe(
      "> one\n>\n> two\n> — quoted from @[your message in this chat](chat:c1)",
    );
    expect(formatQuote({ text: "one", title: "Settings" })).toBe("> one\n> — quoted from Settings");
  });

  it("splits a text into quote blocks and paragraphs, keeping line breaks", () => {
    expect(blocksOf("hi\nthere\n> quoted\n>\n>tight\nafter")).toEqual([
      { type: "paragraph", lines: ["hi", "there"] },
      { type: "quote", lines: ["quoted", "", "tight"] },
      { type: "paragraph", lines: ["after"] },
    ]);
  });

  it("attaches each referenced thing of the eight kinds once, in order of first appearance", () => {
    const text = "@[B](lead:b) @[A](idea:a) @[B again](lead:b) @[f](file:0) @[p](page:page) @[c](chat:c1) @[S](strategy:org)";
    expect(attachmentsOf(text)).toEqual([
      { kind: "lead", id: "b" },
      { kind: "idea", id: "a" },
      { kind: "strategy", id: "org" },
    ]);
  });
});
