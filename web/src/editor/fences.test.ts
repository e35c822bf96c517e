import { describe, expect, it } from "vitest";
import type { JSONContent } from "@tiptap/core";
import { Node as PMNode } from "@tiptap/pm/model";
import { EditorState, Selection, TextSelection } from "@tiptap/pm/state";
import { pageSchema } from "./extensions";
import { closeFence, openFence } from "./fences";
import { markdownCodec } from "./markdown";

const codec = markdownCodec(pageSchema());
const p = (...lines: string[]): JSONContent => ({
  type: "paragraph",
  content: lines.flatMap((text, i) => [...(i > 0 ? [{ type: "hardBreak" }] : []), ...(text ? [{ type: "text", text }] : [])]),
});

// The caret at the end of the last paragraph, as after typing there.
function typed(blocks: JSONContent[]): EditorState {
  const doc = PMNode.fromJSON(pageSchema(), { type: "doc", content: blocks });
  const state = EditorState.create({ doc });
  return state.apply(state.tr.setSelection(Selection.atEnd(doc)));
}

describe("code fences typed as text", () => {
  it.each([
    ["lines in paragraphs of their own", [p("```ts"), p("let a = 1;"), p("a += 1;"), p("```")], "```ts\nlet a = 1;\na += 1;\n```"],
    ["lines broken inside one paragraph", [p("```", "x", "```")], "```\nx\n```"],
    ["text kept before the opening line", [p("intro", "```py", "pass"), p("```")], "intro\n\n```py\npass\n```"],
    ["the nearest opening line", [p("```a"), p("```b"), p("code"), p("```")], "\\`\\`\\`a\n\n```b\ncode\n```"],
  ])("close %s into a code block with the caret in an empty paragraph after it", (_case, blocks, markdown) => {
    const state = typed(blocks);
    const tr = closeFence(state)!;
    const after = state.apply(tr);
    expect(codec.write(after.doc)).toBe(markdown);
    expect(after.selection.$from.parent.type.name).toBe("paragraph");
    expect(after.selection.$from.parent.content.size).toBe(0);
    expect(after.selection.$from.index(0)).toBe(after.doc.childCount - 1);
  });

  it.each([
    ["without an opening line", [p("text"), p("```")]],
    ["after a block of another kind", [p("```"), { type: "blockquote", content: [p("q")] }, p("```")]],
    ["while the line holds more than the fence", [p("```"), p("x ```")]],
  ])("leave the text alone %s", (_case, blocks) => {
    expect(closeFence(typed(blocks))).toBeNull();
  });

  it("does nothing with the caret before the end", () => {
    const state = typed([p("```"), p("x"), p("```")]);
    const before = state.apply(state.tr.setSelection(TextSelection.create(state.doc, state.doc.content.size - 2)));
    expect(closeFence(before)).toBeNull();
  });

  it.each([
    ["a line of its own", [p("```rust")], "```rust\n```", true],
    ["the last line of a paragraph", [p("see", "```c++")], "see\n\n```c++\n```", true],
    ["no language", [p("```")], null, false],
  ])("open on Enter after %s", (_case, blocks, markdown, opens) => {
    const state = typed(blocks);
    const tr = openFence(state);
    expect(tr !== null).toBe(opens);
    if (!tr) return;
    const after = state.apply(tr);
    expect(codec.write(after.doc)).toBe(markdown);
    expect(after.selection.$from.parent.type.name).toBe("codeBlock");
  });
});
