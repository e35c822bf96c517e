// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { TextSelection } from "@tiptap/pm/state";
import { typing } from "./typing";

const editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.innerHTML = "";
});

function make(html: string): Editor {
  const element = document.createElement("div");
  document.body.append(element);
  const editor = new Editor({ element, extensions: [StarterKit, typing], content: html });
  editors.push(editor);
  return editor;
}

// A key press as the browser sends it before it would edit the page itself; answers whether the
// page was left to the browser.
function press(editor: Editor, char: string, init: KeyboardEventInit = {}): boolean {
  const event = new KeyboardEvent("keypress", { key: char, bubbles: true, cancelable: true, ...init });
  // The test's document leaves out the old character code that browsers still send.
  Object.defineProperty(event, "charCode", { value: char.charCodeAt(0) });
  editor.view.dom.dispatchEvent(event);
  return !event.defaultPrevented;
}

function caret(editor: Editor, from: number, to = from) {
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)));
}

describe("typing", () => {
  it.each([
    { what: "at the caret", html: "<p>ab</p>", from: 2, to: 2, keys: "x", text: "axb" },
    { what: "over a selection in a block", html: "<p>abcd</p>", from: 2, to: 4, keys: "x", text: "axd" },
    { what: "one key after another", html: "<p></p>", from: 1, to: 1, keys: "hello", text: "hello" },
  ])("puts a typed character in itself $what", ({ html, from, to, keys, text }) => {
    const editor = make(html);
    caret(editor, from, to);
    for (const key of keys) expect(press(editor, key)).toBe(false);
    expect(editor.state.doc.textContent).toBe(text);
    expect(editor.state.selection.from).toBe(from + keys.length);
  });

  it("runs the input rules on what is typed, and types in the marks held for the next character", () => {
    const editor = make("<p></p>");
    caret(editor, 1);
    for (const key of "## ") press(editor, key);
    expect(editor.state.doc.firstChild?.type.name).toBe("heading");
    editor.commands.toggleBold();
    press(editor, "b");
    expect(editor.getHTML()).toMatch(/^<h2><strong>b<\/strong><\/h2>/);
  });

  it.each([
    { what: "a shortcut", init: { ctrlKey: true } },
    { what: "a command key", init: { metaKey: true } },
    { what: "a key of a composition", init: { isComposing: true } },
  ])("leaves $what to the browser", ({ init }) => {
    const editor = make("<p>ab</p>");
    caret(editor, 2);
    expect(press(editor, "x", init)).toBe(true);
    expect(editor.state.doc.textContent).toBe("ab");
  });

  it("leaves Enter to the editor's keys", () => {
    const editor = make("<p>ab</p>");
    caret(editor, 2);
    expect(press(editor, "\r")).toBe(true);
    expect(editor.state.doc.textContent).toBe("ab");
  });
});
