// @vitest-environment happy-dom
import { act } from "react";
import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useTestRoot } from "../../lib/testing";
import MarkdownEditor from "../../editor/MarkdownEditor";
import { SAVE_AFTER_MS, useSharedText } from "./sharedText";

const { root, host } = useTestRoot();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
});
afterEach(() => {
  vi.useRealTimers();
});

function editorIn(element: HTMLElement): Editor {
  const dom = element.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error("no editor");
  return dom.editor;
}

// An item's description edited alone, out of any room, as an issue's page holds it.
function Description({ saved, save, drawn }: { saved: string; save: (text: string) => Promise<unknown>; drawn: () => void }) {
  drawn();
  const description = useSharedText({ room: null, ready: true, keeps: false, writer: null, field: "page", format: "page", saved, blankSaves: true, save });
  return <MarkdownEditor label="The issue's description" value={description.value} onEdit={description.onChange} shared={description.shared} />;
}

describe("a description edited alone", () => {
  it("draws its page again and saves only once the keys pause, with every key's text", async () => {
    const saves: string[] = [];
    let drawings = 0;
    const long = Array.from({ length: 200 }, (_, i) => `Paragraph ${i} of a long description.`).join("\n\n");
    act(() =>
      root().render(
        <Description
          saved={long}
          save={async (text) => saves.push(text)}
          drawn={() => {
            drawings += 1;
          }}
        />,
      ),
    );
    const editor = editorIn(host());
    act(() => {
      editor.view.focus();
      editor.commands.setTextSelection(1);
    });
    const before = drawings;
    for (const key of "typed in turn") {
      act(() => editor.view.dispatch(editor.state.tr.insertText(key)));
      // The frame after the key, and the report after it.
      act(() => void vi.advanceTimersByTime(20));
    }
    expect(drawings).toBe(before);
    expect(saves).toEqual([]);
    act(() => void vi.advanceTimersByTime(SAVE_AFTER_MS));
    expect(saves).toEqual([`typed in turnParagraph 0 of a long description.\n\n${long.slice(long.indexOf("Paragraph 1 "))}`]);
    // The page holds the saved text as its value from then on, and the editor keeps what was typed.
    expect(drawings).toBe(before + 1);
    expect(editor.state.doc.firstChild?.textContent).toBe("typed in turnParagraph 0 of a long description.");
  });

  it("leaves nothing to run after a key but the frame's report", () => {
    act(() => root().render(<Description saved={"A short description."} save={async () => undefined} drawn={() => undefined} />));
    const editor = editorIn(host());
    act(() => {
      editor.view.focus();
      editor.commands.setTextSelection(1);
    });
    act(() => void vi.advanceTimersByTime(20));
    expect(vi.getTimerCount()).toBe(0);
    act(() => editor.view.dispatch(editor.state.tr.insertText("x")));
    // The report's frame and the timer that stands in for a frame that never comes.
    expect(vi.getTimerCount()).toBe(2);
    // Then the save alone waits.
    act(() => void vi.advanceTimersByTime(20));
    expect(vi.getTimerCount()).toBe(1);
  });
});
