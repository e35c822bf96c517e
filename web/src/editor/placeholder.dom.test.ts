// @vitest-environment happy-dom
// The placeholder's marks beside the library's on the same texts and carets, and a key in a long
// text that looks at the caret's block alone.
import { afterEach, describe, expect, it } from "vitest";
import { Editor, type AnyExtension } from "@tiptap/core";
import { Placeholder as LibraryPlaceholder } from "@tiptap/extensions";
import { Fragment } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";
import type { DecorationSet } from "@tiptap/pm/view";
import { pageExtensions } from "./extensions";
import { Placeholder } from "./placeholder";

const editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
  document.body.innerHTML = "";
});

function open(placeholder: AnyExtension, content: string, editable = true): Editor {
  const element = document.createElement("div");
  document.body.append(element);
  const editor = new Editor({ element, extensions: [...pageExtensions({ undo: true }), placeholder], content, editable });
  editors.push(editor);
  return editor;
}

// What the placeholder plugin marks, at the caret's place `at` (the text's end when negative).
function marks(placeholder: AnyExtension, content: string, at: number, editable = true): string[] {
  const editor = open(placeholder, content, editable);
  const { doc } = editor.state;
  const pos = at < 0 ? doc.content.size + 1 + at : at;
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.near(doc.resolve(pos))));
  const plugin = editor.state.plugins.find((p) => (p as unknown as { key: string }).key.startsWith("tiptap__placeholder"))!;
  const set = plugin.props.decorations!.call(plugin, editor.state) as DecorationSet | null;
  return (set?.find() ?? []).map((deco) => `${deco.from}-${deco.to} ${JSON.stringify((deco as unknown as { type: { attrs: object } }).type.attrs)}`);
}

describe("the placeholder", () => {
  const configured = (ext: AnyExtension) => ext.configure({ placeholder: "Write the description" });
  it.each([
    ["an empty text", "", 1],
    ["two empty paragraphs", "<p></p><p></p>", -1],
    ["an empty paragraph after text", "<p>Payroll</p><p></p>", -1],
    ["an empty paragraph before text", "<p></p><p>Payroll</p>", 1],
    ["the caret in text", "<p>Payroll</p><p></p>", 3],
    ["an empty list item", "<ul><li><p></p></li></ul>", 3],
    ["an empty paragraph after a rule", "<hr><p></p>", -1],
    ["an empty paragraph after a break", "<p><br></p><p></p>", -1],
    ["an empty heading", "<h2></h2>", 1],
  ])("marks %s as the library does", (_name, content, at) => {
    expect(marks(configured(Placeholder), content, at)).toEqual(marks(configured(LibraryPlaceholder), content, at));
  });

  it("marks the empty editor for its own class, and nothing while not editable", () => {
    expect(marks(configured(Placeholder), "", 1)).toEqual(['0-2 {"class":"is-empty is-editor-empty","data-placeholder":"Write the description"}']);
    expect(marks(configured(Placeholder), "", 1, false)).toEqual([]);
  });

  it("looks at the caret's block alone while the caret is in a long text", () => {
    const content = Array.from({ length: 2000 }, (_, i) => `<p>Block ${i} of the description</p>`).join("");
    const editor = open(configured(Placeholder), content);
    editor.commands.setTextSelection(5);
    const plugin = editor.state.plugins.find((p) => (p as unknown as { key: string }).key.startsWith("tiptap__placeholder"))!;
    // Every child a fragment hands out while the marks are made.
    let visited = 0;
    const { forEach, child } = Fragment.prototype;
    Fragment.prototype.forEach = function (f, ...rest) {
      return forEach.call(this, (...args) => {
        visited++;
        return f(...args);
      }, ...rest);
    };
    Fragment.prototype.child = function (index) {
      visited++;
      return child.call(this, index);
    };
    try {
      plugin.props.decorations!.call(plugin, editor.state);
    } finally {
      Fragment.prototype.forEach = forEach;
      Fragment.prototype.child = child;
    }
    expect(visited).toBeLessThan(10);
  });
});
