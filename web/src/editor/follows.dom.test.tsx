// @vitest-environment happy-dom
import { act, useState } from "react";
import type { Editor } from "@tiptap/core";
import { describe, expect, it } from "vitest";
import { useTestRoot } from "../lib/testing";
import TextField from "./TextField";

const { root, host } = useTestRoot();

// The editor behind the field's content element.
function editorIn(element: HTMLElement): Editor {
  const dom = element.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error("no editor");
  return dom.editor;
}

// A view that hands the field its values back late: `give` sets the value it shows.
function Late({ start, heard, give }: { start: string; heard: (text: string) => void; give: { current: (text: string) => void } }) {
  const [value, setValue] = useState(start);
  give.current = setValue;
  return <TextField label="The post" format="post" value={value} follows onChange={heard} />;
}

describe("a field's own echoes", () => {
  it.each([
    ["an echo held back behind 50 keys", 50],
    ["an echo held back behind 8 keys", 8],
    ["each echo at once", 0],
  ])("are never taken for an outside change: %s", (_case, behind) => {
    const produced: string[] = [];
    const give = { current: (_: string) => {} };
    act(() => root().render(<Late start="" heard={(text) => produced.push(text)} give={give} />));
    const editor = editorIn(host());
    act(() => {
      editor.view.focus();
      editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    });
    expect(editor.isFocused).toBe(true);
    const typed = "in minutes, with every key of a long line typed in turn".slice(0, 60);
    for (let i = 0; i < typed.length; i++) {
      act(() => editor.view.dispatch(editor.state.tr.insertText(typed[i])));
      // The view shows what the field produced `behind` keys ago.
      const late = produced[produced.length - 1 - behind];
      if (late !== undefined) act(() => give.current(late));
    }
    expect(editor.state.doc.textContent).toBe(typed);
    // An outside change is still merged in place.
    act(() => give.current(`Oh, ${typed}`));
    expect(editor.state.doc.textContent).toBe(`Oh, ${typed}`);
  });
});
