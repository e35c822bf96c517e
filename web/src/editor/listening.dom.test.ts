// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { Plugin } from "@tiptap/pm/state";
import { QuietWhenBlurred } from "./listening";

const editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

function make(text: string): Editor {
  const element = document.createElement("div");
  document.body.append(element);
  const editor = new Editor({ element, extensions: [StarterKit, QuietWhenBlurred], content: `<p>${text}</p>` });
  editors.push(editor);
  return editor;
}

// The document's selection-change listeners, counted as they are added and removed.
function countListeners(): () => number {
  const listening = new Set<unknown>();
  const add = document.addEventListener.bind(document);
  const remove = document.removeEventListener.bind(document);
  vi.spyOn(document, "addEventListener").mockImplementation((type, listener, options) => {
    if (type === "selectionchange") listening.add(listener);
    add(type, listener, options);
  });
  vi.spyOn(document, "removeEventListener").mockImplementation((type, listener, options) => {
    if (type === "selectionchange") listening.delete(listener);
    remove(type, listener, options);
  });
  return () => listening.size;
}

const selectionChanged = () => document.dispatchEvent(new Event("selectionchange"));

function caretIn(editor: Editor, offset: number): void {
  const text = editor.view.dom.querySelector("p")!.firstChild!;
  document.getSelection()!.collapse(text, offset);
}

describe("the fields' hearing of selection changes", () => {
  it("stops for the fields without the focus and starts again for the one that takes it", () => {
    const listening = countListeners();
    const fields = Array.from({ length: 5 }, (_, i) => make(`field number ${i}`));
    expect(listening()).toBe(5);

    fields[2].view.focus();
    selectionChanged();
    expect(listening()).toBe(1);

    // The focused field still follows its caret.
    caretIn(fields[2], 3);
    selectionChanged();
    expect(fields[2].state.selection.from).toBe(4);

    // Another takes the focus: it follows its caret, and the one left stops hearing.
    fields[4].view.focus();
    caretIn(fields[4], 5);
    selectionChanged();
    expect(fields[4].state.selection.from).toBe(6);
    expect(listening()).toBe(1);
  });

  it("stops for a field whose plugins were made again", () => {
    const listening = countListeners();
    const [field, other] = [make("one"), make("two")];
    field.registerPlugin(new Plugin({}));
    other.view.focus();
    selectionChanged();
    expect(listening()).toBe(1);
  });

  it("stops hearing once a field is gone", () => {
    const listening = countListeners();
    const field = make("a line");
    field.view.focus();
    selectionChanged();
    field.destroy();
    expect(listening()).toBe(0);
  });
});
