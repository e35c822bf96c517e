import { describe, expect, it } from "vitest";
import { EditorState, TextSelection } from "@tiptap/pm/state";
import type { DecorationSet } from "@tiptap/pm/view";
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
