import { describe, expect, it } from "vitest";
import { EditorState, Selection, TextSelection } from "@tiptap/pm/state";
import type { Node as PMNode } from "@tiptap/pm/model";
import { DecorationSet, type Decoration, type DecorationSource } from "@tiptap/pm/view";
import { directionPlugin } from "./direction";
import { pageSchema } from "./extensions";
import { markdownCodec } from "./markdown";

const codec = markdownCodec(pageSchema());

function marks(state: EditorState): string[] {
  const held = state.plugins[0].getState(state) as DecorationSet;
  return held
    .find()
    .sort((a, b) => a.from - b.from)
    .map((deco) => `${state.doc.nodeAt(deco.from)!.type.name}:${deco.spec.dir}`);
}

describe("text direction", () => {
  it.each([
    ["an Arabic paragraph after an empty line", "\u00a0x\n\nمرحبا", ["paragraph:ltr", "paragraph:rtl"]],
    ["a list and its items", "- שלום\n- hello", ["bulletList:rtl", "listItem:rtl", "paragraph:rtl", "listItem:ltr", "paragraph:ltr"]],
    ["a quote from its first letter", "> 1. مرحبا", ["blockquote:rtl", "orderedList:rtl", "listItem:rtl", "paragraph:rtl"]],
    ["text without letters before a letter", "123\n\nabc", ["paragraph:ltr", "paragraph:ltr"]],
    ["no letter anywhere", "123", []],
  ])("marks %s", (_case, markdown, expected) => {
    const state = EditorState.create({ doc: codec.read(markdown), plugins: [directionPlugin()] });
    expect(marks(state)).toEqual(expected);
  });

  it.each([
    ["a letter of the other script at the start", 1, "س", ["paragraph:rtl", "paragraph:rtl"]],
    ["a letter of the same script at the start", 1, "x", ["paragraph:ltr", "paragraph:ltr"]],
    ["a letter in the middle", 3, "س", ["paragraph:ltr", "paragraph:ltr"]],
  ])("follows %s typed", (_case, at, letter, expected) => {
    let state = EditorState.create({ doc: codec.read("hello\n\n123"), plugins: [directionPlugin()] });
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, at)).insertText(letter));
    expect(marks(state)).toEqual(expected);
    expect(marks(state)).toEqual(marks(EditorState.create({ doc: state.doc, plugins: [directionPlugin()] })));
  });
});

describe("the marks the view takes block by block", () => {
  const long = Array.from({ length: 120 }, (_, i) => (i % 3 === 0 ? `- שלום ${i}\n- item ${i}` : i % 3 === 1 ? `> quote ${i}` : `paragraph ${i}`)).join("\n\n");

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

  it.each([
    ["a list and its items", "- שלום\n- hello"],
    ["a quote around a numbered list", "> 1. مرحبا\n> 2. two"],
    ["a long mixed document", long],
  ])("gives each block of %s the marks a plain set gives it", (_case, markdown) => {
    let state = EditorState.create({ doc: codec.read(markdown), plugins: [directionPlugin()] });
    // Letters that change the first block's direction, then one after its first letter that does not.
    for (const [letter, after] of [["x", 0], ["س", 0], ["y", 2]] as const) {
      const at = Selection.atStart(state.doc).from + after;
      state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, at)).insertText(letter));
      const held = state.plugins[0].getState(state) as DecorationSet;
      const pairs: string[][] = [];
      shares(held, DecorationSet.create(state.doc, held.find()), state.doc, "", pairs);
      expect(pairs.filter(([, mine, theirs]) => mine !== theirs)).toEqual([]);
      expect(pairs.some(([, mine]) => mine.length > 0)).toBe(true);
    }
  });

  it("looks at no other block's mark when the view asks for one block's", () => {
    let state = EditorState.create({ doc: codec.read(long), plugins: [directionPlugin()] });
    state = state.apply(state.tr.setSelection(Selection.atStart(state.doc)).insertText("x"));
    const held = state.plugins[0].getState(state) as DecorationSet;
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
