// Two page editors on this page, each bound to a shared document of its own with another member's copy
// beside it: one through the page's binding (`sharedExtensions`), one through the stock binding
// alone. The test drives both alike through `window.bindingLab` and compares what they hold: the shared
// documents' bytes, the editors' documents, selections and drawn blocks, and the carets published.
import { Editor, Extension, type AnyExtension } from "@tiptap/core";
import Collaboration from "@tiptap/extension-collaboration";
import { TextSelection } from "@tiptap/pm/state";
import { absolutePositionToRelativePosition, yCursorPlugin, ySyncPluginKey, type ProsemirrorBinding } from "@tiptap/y-tiptap";
import { Awareness } from "y-protocols/awareness";
import * as Y from "yjs";
import { direction } from "../../src/editor/direction";
import { pageExtensions } from "../../src/editor/extensions";
import { markdownCodec } from "../../src/editor/markdown";
import { pageSchema } from "../../src/editor/extensions";
import { sharedExtensions } from "../../src/editor/shared";
import { relativeAt } from "../../src/editor/sharing/binding";
import { putText } from "../../src/editor/sharing/fragments";

const FIELD = "page";
const ME = 1;
const OTHER = 2;

type Side = { editor: Editor; doc: Y.Doc; other: Y.Doc; awareness: Awareness; lookups: number };

function stockExtensions(doc: Y.Doc, awareness: Awareness): AnyExtension[] {
  return [
    Collaboration.configure({ document: doc, field: FIELD }),
    Extension.create({ name: "stockCarets", addProseMirrorPlugins: () => [yCursorPlugin(awareness)] }),
  ];
}

function side(element: HTMLElement, markdown: string, quick: boolean): Side {
  const doc = new Y.Doc();
  doc.clientID = ME;
  const other = new Y.Doc();
  other.clientID = OTHER;
  // The other member wrote the document; both copies hear each other's changes at once.
  putText(other, FIELD, "page", markdown);
  Y.applyUpdate(doc, Y.encodeStateAsUpdate(other));
  doc.on("update", (update: Uint8Array, origin: unknown) => origin !== "wire" && Y.applyUpdate(other, update, "wire"));
  other.on("update", (update: Uint8Array, origin: unknown) => origin !== "wire" && Y.applyUpdate(doc, update, "wire"));
  const awareness = new Awareness(doc);
  awareness.setLocalStateField("user", { name: "Ada", color: "#225588" });
  const shared = quick
    ? sharedExtensions({ document: doc, awareness, field: FIELD, ready: true, writer: { id: "u-ada", name: "Ada" } } as never)
    : stockExtensions(doc, awareness);
  const editor = new Editor({ element, extensions: [...pageExtensions({ undo: false }), ...shared, direction] });
  const held: Side = { editor, doc, other, awareness, lookups: 0 };
  const binding = ySyncPluginKey.getState(editor.state)!.binding as ProsemirrorBinding;
  const get = binding.mapping.get.bind(binding.mapping);
  binding.mapping.get = (type) => {
    held.lookups++;
    return get(type);
  };
  return held;
}

// One change, made alike on either side.
export type Change =
  | { type: string; at?: number }
  | { del: [number, number] }
  | { bold: [number, number] }
  | { enter: number }
  | { select: [number, number] }
  | { undo: true }
  | { other: { block: number; offset: number; text: string } }
  | { otherDelete: { block: number; offset: number; length: number } };

function apply(s: Side, change: Change): void {
  const { editor } = s;
  if ("type" in change) {
    if (change.at !== undefined) editor.commands.setTextSelection(change.at);
    for (const ch of change.type) editor.view.dispatch(editor.state.tr.insertText(ch));
  } else if ("del" in change) editor.view.dispatch(editor.state.tr.delete(change.del[0], change.del[1]));
  else if ("bold" in change) editor.chain().setTextSelection({ from: change.bold[0], to: change.bold[1] }).toggleBold().run();
  else if ("enter" in change) editor.chain().setTextSelection(change.enter).splitBlock().run();
  else if ("select" in change) editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, change.select[0], change.select[1])));
  else if ("undo" in change) editor.commands.undo();
  else if ("other" in change) {
    const block = s.other.getXmlFragment(FIELD).get(change.other.block) as Y.XmlElement;
    const text = block.toArray().find((child) => child instanceof Y.XmlText) as Y.XmlText;
    text.insert(change.other.offset, change.other.text);
  } else {
    const { block, offset, length } = change.otherDelete;
    const element = s.other.getXmlFragment(FIELD).get(block) as Y.XmlElement;
    const text = element.toArray().find((child) => child instanceof Y.XmlText) as Y.XmlText;
    text.delete(offset, length);
  }
}

function held(s: Side) {
  const { state } = s.editor;
  const binding = ySyncPluginKey.getState(state)!.binding as ProsemirrorBinding;
  return {
    shared: Array.from(Y.encodeStateAsUpdate(s.doc)).join(","),
    fragment: s.doc.getXmlFragment(FIELD).toJSON(),
    doc: JSON.stringify(state.doc.toJSON()),
    selection: [state.selection.anchor, state.selection.head],
    markdown: markdownCodec(pageSchema()).write(state.doc),
    drawn: s.editor.view.dom.innerHTML,
    caret: JSON.stringify(s.awareness.getLocalState()?.cursor ?? null),
    synced: binding.mapping.get(binding.type) === state.doc,
  };
}

let quick: Side | null = null;
let stock: Side | null = null;

declare global {
  interface Window {
    bindingLab: {
      open: (markdown: string) => void;
      run: (changes: Change[]) => { quick: ReturnType<typeof held>; stock: ReturnType<typeof held> };
      lookupsPerKey: (keys: number) => number;
      positions: () => { checked: number; differing: number[] };
      size: () => number;
    };
  }
}

window.bindingLab = {
  open: (markdown) => {
    quick?.editor.destroy();
    stock?.editor.destroy();
    quick = side(document.getElementById("quick")!, markdown, true);
    stock = side(document.getElementById("stock")!, markdown, false);
  },
  // Each side in turn, holding the focus, as only the focused editor publishes its caret.
  run: (changes) => {
    const made = (s: Side) => {
      s.editor.view.focus();
      for (const change of changes) apply(s, change);
      return held(s);
    };
    return { quick: made(quick!), stock: made(stock!) };
  },
  // How many times the quick binding's mapping is read for a key typed at the document's end.
  lookupsPerKey: (keys) => {
    const s = quick!;
    s.editor.view.focus();
    s.editor.commands.setTextSelection(s.editor.state.doc.content.size - 1);
    s.lookups = 0;
    for (let i = 0; i < keys; i++) s.editor.view.dispatch(s.editor.state.tr.insertText("x"));
    return s.lookups / keys;
  },
  // Every position of the quick editor's document, found from its block and by the stock walk.
  positions: () => {
    const { state } = quick!.editor;
    const binding = ySyncPluginKey.getState(state)!.binding as ProsemirrorBinding;
    const differing: number[] = [];
    for (let pos = 0; pos <= state.doc.content.size; pos++) {
      const found = relativeAt(pos, binding.type, binding.mapping, state.doc);
      const walked = absolutePositionToRelativePosition(pos, binding.type, binding.mapping);
      if (!Y.compareRelativePositions(found, walked)) differing.push(pos);
    }
    return { checked: state.doc.content.size + 1, differing };
  },
  size: () => quick!.editor.state.doc.content.size,
};
