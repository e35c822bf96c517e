import { describe, expect, it } from "vitest";
import { EditorState, Selection, TextSelection, type Transaction } from "@tiptap/pm/state";
import type { Node as PMNode } from "@tiptap/pm/model";
import { DecorationSet, type Decoration, type DecorationSource } from "@tiptap/pm/view";
import { directionPlugin, reach } from "./direction";
import { pageSchema } from "./extensions";
import { markdownCodec } from "./markdown";
import { walkedMarks } from "../../tests/directions";

const codec = markdownCodec(pageSchema());

function marks(state: EditorState): string[] {
  const held = state.plugins[0].getState(state).set as DecorationSet;
  return held
    .find()
    .sort((a, b) => a.from - b.from)
    .map((deco) => `${state.doc.nodeAt(deco.from)!.type.name}:${deco.spec.dir}`);
}

// Every node's marks as the view takes them, from the top down, against a plain set of the same marks.
function shares(set: DecorationSource, plain: DecorationSource, node: PMNode, path: string, out: string[][]): void {
  let offset = 0;
  node.forEach((child, _at, i) => {
    const mine = set.forChild(offset, child);
    const theirs = plain.forChild(offset, child);
    const found = (source: DecorationSource) => {
      const held: string[] = [];
      source.forEachSet((s) => held.push(...s.find().map((deco) => `${deco.from}-${deco.to}:${deco.spec.dir}`)));
      return held.sort().join(" ");
    };
    out.push([`${path}/${i}`, found(mine), found(theirs)]);
    shares(mine, theirs, child, `${path}/${i}`, out);
    offset += child.nodeSize;
  });
}

describe("text direction", () => {
  it.each([
    ["an Arabic paragraph after an empty line", "\u00a0x\n\nمرحبا", ["paragraph:rtl"], "ltr"],
    ["a list and its items", "- שלום\n- hello", ["bulletList:rtl", "listItem:ltr"], "ltr"],
    ["a quote from its first letter", "> 1. مرحبا", ["blockquote:rtl"], "ltr"],
    ["an English item in a Hebrew quote's list", "> - שלום\n> - hello\n\nmore", ["blockquote:rtl", "listItem:ltr"], "ltr"],
    ["text without letters before a letter", "123\n\nabc", [], "ltr"],
    ["text without letters before a Hebrew letter", "123\n\nשלום", ["paragraph:rtl", "paragraph:rtl"], "ltr"],
    ["no letter anywhere", "123", [], "auto"],
  ])("marks %s where a block's direction differs from its container's", (_case, markdown, expected, editor) => {
    const state = EditorState.create({ doc: codec.read(markdown), plugins: [directionPlugin()] });
    expect(marks(state)).toEqual(expected);
    expect(state.plugins[0].getState(state).dir).toBe(editor);
  });

  it.each([
    ["a letter of the other script at the start", 1, "س", ["paragraph:rtl", "paragraph:rtl"]],
    ["a letter of the same script at the start", 1, "x", []],
    ["a letter in the middle", 3, "س", []],
  ])("follows %s typed", (_case, at, letter, expected) => {
    let state = EditorState.create({ doc: codec.read("hello\n\n123"), plugins: [directionPlugin()] });
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, at)).insertText(letter));
    expect(marks(state)).toEqual(expected);
    expect(marks(state)).toEqual(marks(EditorState.create({ doc: state.doc, plugins: [directionPlugin()] })));
  });
});

describe("the marks the view takes block by block", () => {
  const long = Array.from({ length: 180 }, (_, i) => (i % 3 === 0 ? `- שלום ${i}\n- item ${i}` : i % 3 === 1 ? `> quote ${i}` : `פסקה ${i}`)).join("\n\n");

  it.each([
    ["a list and its items", "- שלום\n- hello\n\n- مرحبا\n- two"],
    ["a quote around a numbered list", "> 1. مرحبا\n> 2. two\n\n> שלום\n>\n> two"],
    ["a long mixed document", long],
  ])("gives each block of %s the marks a plain set gives it", (_case, markdown) => {
    let state = EditorState.create({ doc: codec.read(markdown), plugins: [directionPlugin()] });
    // Letters that change the first block's direction, then one after its first letter that does not.
    for (const [letter, after] of [["x", 0], ["س", 0], ["y", 2]] as const) {
      const at = Selection.atStart(state.doc).from + after;
      state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, at)).insertText(letter));
      const held = state.plugins[0].getState(state).set as DecorationSet;
      const pairs: string[][] = [];
      shares(held, DecorationSet.create(state.doc, held.find()), state.doc, "", pairs);
      expect(pairs.filter(([, mine, theirs]) => mine !== theirs)).toEqual([]);
      expect(pairs.some(([, mine]) => mine.length > 0)).toBe(true);
    }
  });

  it("moves the marks after a key as the same drawings, so that the view knows each block's at once", () => {
    let state = EditorState.create({ doc: codec.read(long), plugins: [directionPlugin()] });
    const drawings = (held: DecorationSet) => (held as unknown as { local: { type: unknown }[] }).local.map((deco) => deco.type);
    const before = drawings(state.plugins[0].getState(state).set as DecorationSet);
    // A letter after the first block's first one, which changes no block's direction.
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, Selection.atStart(state.doc).from + 2)).insertText("y"));
    const after = drawings(state.plugins[0].getState(state).set as DecorationSet);
    expect(after.length).toBeGreaterThan(100);
    expect(after.filter((drawing, i) => drawing !== before[i])).toEqual([]);
  });

  it("looks at no other block's mark when the view asks for one block's", () => {
    let state = EditorState.create({ doc: codec.read(long), plugins: [directionPlugin()] });
    state = state.apply(state.tr.setSelection(Selection.atStart(state.doc)).insertText("x"));
    const held = state.plugins[0].getState(state).set as DecorationSet;
    // The marks the set holds at its own level, one per top-level block; if ProseMirror holds them
    // elsewhere, this fails rather than the speed going unseen.
    const top = (held as unknown as { local: Decoration[] }).local;
    let looks = 0;
    for (const deco of top) {
      const from = deco.from;
      Object.defineProperty(deco, "from", { get: () => (looks++, from) });
    }
    let offset = 0;
    state.doc.forEach((child) => {
      held.forChild(offset, child);
      offset += child.nodeSize;
    });
    expect(top.length).toBeGreaterThan(100);
    expect(looks).toBe(0);
  });
});

describe("the marks kept across edits", () => {
  // Runs of blocks without a letter between blocks of either script, in lists and quotes too.
  const start = "123\n\n456\n\nשלום\n\n789\n\n- 12\n- abc\n- 34\n\n> 55\n>\n> مرحبا\n\n000\n\nhello\n\n111";

  const held = (state: EditorState) =>
    (state.plugins[0].getState(state).set as DecorationSet)
      .find()
      .map((deco) => `${deco.from}-${deco.to}:${deco.spec.dir}`)
      .sort();
  const walked = walkedMarks;

  // Positions are found by text, so that the edits read as what a member does.
  const at = (doc: PMNode, text: string, offset = 0) => {
    let found = -1;
    doc.descendants((node, pos) => {
      if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text) + offset;
    });
    if (found < 0) throw new Error(`no ${text}`);
    return found;
  };
  type Edit = (state: EditorState) => Transaction;
  const type = (text: string, where: string, offset = 0): Edit => (s) => s.tr.insertText(text, at(s.doc, where, offset));
  const remove = (from: string, to: string, toOffset = 0): Edit => (s) => s.tr.delete(at(s.doc, from), at(s.doc, to, toOffset));
  const split = (where: string, offset = 0): Edit => (s) => s.tr.split(at(s.doc, where, offset));

  it.each<[string, Edit[]]>([
    ["letters typed into blocks without one, then taken out", [type("x", "123"), type("س", "789"), type("y", "000"), remove("x", "x", 1), remove("س", "س", 1)]],
    ["the first letter of the text changed", [type("ع", "123"), remove("ש", "ם", 1), type("a", "456", 3)]],
    ["the text's first letter taken out, then another typed after it", [remove("ש", "ם", 1), type("ق", "789")]],
    ["letters typed after blocks' first letters, at any depth", [type("z", "hello", 2), type("z", "abc", 1), type("z", "مرحبا", 2), type("z", "שלום", 1), type("zz", "55", 1), split("azbc", 2), remove("bc", "bc", 2)]],
    ["blocks split and joined", [split("שלום", 2), split("12", 1), remove("89", "12", 1), split("hello", 0), remove("00", "hel")]],
    ["text deleted across lists and quotes", [remove("bc", "55", 1), remove("4", "مر"), remove("12", "hello", 2)]],
    ["blocks put in and taken out", [
      (s) => s.tr.insert(0, s.schema.nodes.paragraph.create(null, s.schema.text("שם"))),
      (s) => s.tr.insert(s.doc.content.size, s.schema.nodes.paragraph.create(null, s.schema.text("42"))),
      (s) => s.tr.delete(0, s.doc.child(0).nodeSize),
      (s) => s.tr.replaceWith(at(s.doc, "456"), at(s.doc, "hello", 2), s.schema.text("ok")),
    ]],
    ["marks and a heading's level, which change no letter", [
      (s) => s.tr.addMark(at(s.doc, "abc"), at(s.doc, "abc", 3), s.schema.marks.bold.create()),
      (s) => s.tr.setBlockType(at(s.doc, "hello"), at(s.doc, "hello"), s.schema.nodes.heading, { level: 2 }),
      (s) => s.tr.setNodeMarkup(at(s.doc, "hello") - 1, undefined, { level: 3 }),
    ]],
  ])("match a walk over the whole text after each of %s", (_case, edits) => {
    let state = EditorState.create({ doc: codec.read(start), plugins: [directionPlugin()] });
    expect(held(state)).toEqual(walked(state.doc));
    for (const edit of edits) {
      state = state.apply(edit(state));
      expect(held(state)).toEqual(walked(state.doc));
      // Held as a set made afresh holds them, node by node as the view takes them.
      const set = state.plugins[0].getState(state).set as DecorationSet;
      const pairs: string[][] = [];
      shares(set, DecorationSet.create(state.doc, set.find()), state.doc, "", pairs);
      expect(pairs.filter(([, mine, theirs]) => mine !== theirs)).toEqual([]);
    }
  });

  it("looks only at the blocks a change can reach", () => {
    const doc = codec.read(Array.from({ length: 200 }, (_, i) => (i % 2 ? `para ${i}` : `שלום ${i}`)).join("\n\n"));
    const middle = doc.resolve(doc.content.size / 2).posAtIndex(100, 0) + 2;
    const { first, last } = reach(doc, middle, middle + 1);
    expect([first, last]).toEqual([99, 101]);
    // A block without a letter reaches back over others like it, and forward to the first with one.
    const letterless = codec.read("ab\n\n1\n\n2\n\n3\n\n4\n\ncd\n\nef");
    const three = letterless.resolve(0).posAtIndex(3, 0) + 1;
    expect(reach(letterless, three, three)).toMatchObject({ first: 1, last: 5, before: "ltr" });
  });
});
