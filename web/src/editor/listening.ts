// Each editor's view hears every selection change of the whole document, to read the selection while
// it holds the focus. A view without the focus only forgets its selection on hearing one: past that
// it stops listening, and the library starts again as soon as it reads the selection, on its focus
// or a change in it. With hundreds of fields on a page (the strategy), each key no longer wakes them all.
import { Extension } from "@tiptap/core";
import { Plugin } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";

// The library's own selection reader: not part of its typed surface, so checked before use.
type SelectionReader = {
  onSelectionChange: () => void;
  ensureListener: () => void;
  currentDocument: Document | null;
};

function readerOf(view: EditorView): SelectionReader | null {
  const reader = (view as unknown as { domSel?: Partial<SelectionReader> }).domSel;
  if (!reader || typeof reader.onSelectionChange !== "function" || typeof reader.ensureListener !== "function" || !("currentDocument" in reader)) return null;
  return reader as SelectionReader;
}

// A view's plugins are made again when its state is reconfigured: its reader is changed once.
const quieted = new WeakSet<SelectionReader>();

/** Lets a view without the focus stop hearing the document's selection changes. */
export function quietWhenBlurred(view: EditorView): void {
  const reader = readerOf(view);
  if (!reader || quieted.has(reader)) return;
  quieted.add(reader);
  const heard = reader.onSelectionChange;
  const listening = reader.currentDocument;
  const hear = () => {
    heard();
    const doc = reader.currentDocument;
    if (!doc || !view.editable || view.hasFocus()) return;
    doc.removeEventListener("selectionchange", hear);
    reader.currentDocument = null;
  };
  listening?.removeEventListener("selectionchange", heard);
  reader.onSelectionChange = hear;
  if (listening) {
    reader.currentDocument = null;
    reader.ensureListener();
  }
}

export const QuietWhenBlurred = Extension.create({
  name: "quietWhenBlurred",
  addProseMirrorPlugins() {
    return [
      new Plugin({
        view(view) {
          quietWhenBlurred(view);
          return {};
        },
      }),
    ];
  },
});
