import { describe, expect, it } from "vitest";
import { Node as PMNode } from "@tiptap/pm/model";
import { EditorState, TextSelection } from "@tiptap/pm/state";
import { fieldSchema } from "./extensions";
import { formatCodec } from "./formats";
import { Echoes, mergeTransaction, OUTSIDE } from "./follows";

const post = formatCodec("post", fieldSchema("post"));
const line = formatCodec("line", fieldSchema("line"));

function blocks(doc: PMNode): string[] {
  const out: string[] = [];
  doc.forEach((block) => out.push(block.type.name === "orderedList" ? `orderedList from ${block.attrs.start} (${block.childCount})` : block.type.name === "bulletList" ? `bulletList (${block.childCount})` : `paragraph "${block.textContent}"`));
  return out;
}

describe("a post's lines", () => {
  it.each([
    ["numbered lines of both kinds in a row make one list from the first number", "1) a\n3. b", ["orderedList from 1 (2)"], "1. a\n2. b"],
    ["numbered lines apart make two lists, each from its own number", "1) a\n\n3. b", ["orderedList from 1 (1)", 'paragraph ""', "orderedList from 3 (1)"], "1. a\n\n3. b"],
    ["bullets of every kind join one list written with •", "• c\n- d\n* e", ["bulletList (3)"], "• c\n• d\n• e"],
    ["a bullet and a number do not join", "- d\n2. e", ["bulletList (1)", "orderedList from 2 (1)"], "• d\n2. e"],
    ["a marker without text is a paragraph", "-\n1.", ['paragraph "-"', 'paragraph "1."'], "-\n1."],
    ["a hyphen without its blank is a paragraph", "-d", ['paragraph "-d"'], "-d"],
    ["paragraphs and empty lines stay", "a\n\nb", ['paragraph "a"', 'paragraph ""', 'paragraph "b"'], "a\n\nb"],
    ["an empty value", "", ['paragraph ""'], ""],
  ])("%s", (_case, value, shape, written) => {
    const doc = post.read(value);
    expect(blocks(doc)).toEqual(shape);
    expect(post.write(doc)).toBe(written);
  });
});

describe("a line", () => {
  it.each([
    ["pasted lines", "one\ntwo\r\nthree", "one two three"],
    ["a plain line", "title", "title"],
  ])("%s read as one line with spaces", (_case, value, written) => {
    expect(line.write(line.read(value))).toBe(written);
  });
});

describe("the field's own echoes", () => {
  it("knows a value given back after 50 newer ones, and then none older than it", () => {
    const echoes = new Echoes();
    for (let i = 1; i <= 60; i++) echoes.produced(`v${i}`);
    expect(echoes.heard("v10")).toBe(true);
    expect(echoes.heard("v10")).toBe(true);
    expect(echoes.heard("v9")).toBe(false);
    expect(echoes.heard("v60")).toBe(true);
    expect(echoes.heard("v30")).toBe(false);
    expect(echoes.heard("other")).toBe(false);
  });

  it("takes a value produced twice as the newer echo once the older was given back", () => {
    const echoes = new Echoes();
    for (const value of ["a", "ab", "a", "abc"]) echoes.produced(value);
    expect(echoes.heard("ab")).toBe(true);
    expect(echoes.heard("a")).toBe(true);
    expect(echoes.heard("ab")).toBe(false);
    expect(echoes.heard("abc")).toBe(true);
  });

  it.each([
    ["after a blank value", ["a", "  "], true],
    ["after a written one", ["  ", "a"], false],
    ["before any value", [], false],
  ])("counts an empty value as its own %s", (_case, produced, own) => {
    const echoes = new Echoes();
    for (const value of produced) echoes.produced(value);
    expect(echoes.heard("")).toBe(own);
  });
});

describe("an outside change merged in place", () => {
  const at = (doc: PMNode, text: string) => {
    let found = -1;
    doc.descendants((node, pos) => {
      if (found < 0 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
    });
    return found;
  };

  it.each([
    ["a word added after the caret", "Hello world", "Hello brave new world"],
    ["a word added before the caret", "Hello world", "Oh, Hello world"],
    ["a repeated letter added", "aaa world", "aaaa world"],
    ["a line added below", "Hello world", "Hello world\n• more"],
  ])("keeps the caret in its text with %s, out of the history", (_case, before, after) => {
    const state0 = EditorState.create({ doc: post.read(before) });
    const caret = at(state0.doc, "world") + 2;
    const state = state0.apply(state0.tr.setSelection(TextSelection.create(state0.doc, caret)));
    const tr = mergeTransaction(state, post.read(after))!;
    const merged = state.apply(tr);
    expect(post.write(merged.doc)).toBe(after);
    expect(merged.selection.from).toBe(at(merged.doc, "world") + 2);
    expect(tr.getMeta("addToHistory")).toBe(false);
    expect(tr.getMeta(OUTSIDE)).toBe(true);
  });

  it("does nothing for the same text", () => {
    const state = EditorState.create({ doc: post.read("same") });
    expect(mergeTransaction(state, post.read("same"))).toBeNull();
  });
});
