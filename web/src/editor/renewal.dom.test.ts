// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { Editor } from "@tiptap/core";
import Collaboration from "@tiptap/extension-collaboration";
import StarterKit from "@tiptap/starter-kit";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import * as Y from "yjs";
import { putText } from "./sharing/fragments";
import { renewal, replacedWhole } from "./renewal";

const editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
});

const paragraphs = (n: number) => Array.from({ length: n }, (_, i) => `<p>block ${i}</p>`).join("");

function make(options: ConstructorParameters<typeof Editor>[0]): Editor {
  const editor = new Editor({ element: document.createElement("div"), ...options });
  editors.push(editor);
  return editor;
}

// The view's drawn blocks, each with the node it was drawn from: read from the view itself, since
// what goes wrong is nothing on the page but which node the view compares the next change against.
type Drawn = { node: unknown; dom: Node };
const drawn = (editor: Editor) => (editor.view as unknown as { docView: { children: Drawn[] } }).docView.children;

function drawnFromTheDocument(editor: Editor): boolean {
  const { doc } = editor.state;
  const blocks = drawn(editor);
  return blocks.length === doc.childCount && blocks.every((block, i) => block.node === doc.child(i));
}

const settled = () => new Promise<void>((done) => setTimeout(done, 0));

describe("a view after its content was replaced by an equal one", () => {
  it("draws each block from the new document, redrawing none of them", async () => {
    const editor = make({ extensions: [StarterKit, renewal], content: paragraphs(40) });
    const before = drawn(editor).map((block) => block.dom);
    editor.commands.setContent(paragraphs(40));
    await settled();
    expect(drawnFromTheDocument(editor)).toBe(true);
    expect(drawn(editor).map((block) => block.dom)).toEqual(before);
    expect(editor.view.dom.querySelectorAll("p")).toHaveLength(40);
    // The next key still finds the unchanged blocks as they are.
    editor.commands.insertContentAt(editor.state.doc.child(0).nodeSize + 2, "x");
    expect(drawnFromTheDocument(editor)).toBe(true);
    expect(editor.state.doc.child(1).textContent).toBe("bxlock 1");
  });

  it("holds for a shared editor whose binding draws its fragment again as a plugin is added", async () => {
    const document = new Y.Doc();
    putText(document, "page", "page", Array.from({ length: 40 }, (_, i) => `block ${i}`).join("\n\n"));
    const editor = make({ extensions: [StarterKit.configure({ undoRedo: false }), Collaboration.configure({ document, field: "page" }), renewal] });
    await settled();
    // As the editor's content area does once it is on the page.
    editor.registerPlugin(new Plugin({ key: new PluginKey("added") }));
    await settled();
    expect(editor.state.doc.childCount).toBe(40);
    expect(drawnFromTheDocument(editor)).toBe(true);
  });
});

describe("a content replaced as a whole", () => {
  const editor = () => make({ extensions: [StarterKit], content: paragraphs(3) });
  it.each([
    { case: "a key typed in a middle block", change: (e: Editor) => e.state.tr.insertText("x", e.state.doc.child(0).nodeSize + 2), whole: false },
    { case: "a key typed in the first block", change: (e: Editor) => e.state.tr.insertText("x", 2), whole: false },
    { case: "the whole content replaced", change: (e: Editor) => e.state.tr.replaceWith(0, e.state.doc.content.size, e.state.schema.nodeFromJSON(e.state.doc.toJSON()).content), whole: true },
    { case: "only the caret moved", change: (e: Editor) => e.state.tr.setMeta("moved", true), whole: false },
    { case: "a key typed in the one block there is", change: (e: Editor) => (e.commands.setContent("<p>one</p>"), e.state.tr.insertText("x", 2)), whole: false },
    { case: "everything deleted", change: (e: Editor) => e.state.tr.delete(0, e.state.doc.content.size), whole: true },
    { case: "a key typed after the whole content was replaced", change: (e: Editor) => e.state.tr.replaceWith(0, e.state.doc.content.size, e.state.schema.nodeFromJSON(e.state.doc.toJSON()).content).insertText("x", 2), whole: true },
  ])("$case: $whole", ({ change, whole }) => {
    expect(replacedWhole(change(editor()))).toBe(whole);
  });
});
