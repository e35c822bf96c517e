// A typed character goes into the document as the editor's own change, the way ProseMirror already
// takes one typed over a selection across blocks, rather than through the browser's editing of the
// page followed by a read of the changed page. The browser's editing and the read after it cost each
// key in proportion to the length of the text; the editor's own change costs what the change does.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";

const key = new PluginKey("typing");

/** Whether a key press types `text` that the editor can put in itself. */
function typedText(view: EditorView, event: KeyboardEvent): string | null {
  if (view.composing || event.isComposing || !event.charCode || event.ctrlKey || event.metaKey) return null;
  const text = String.fromCharCode(event.charCode);
  return /[\r\n]/.test(text) ? null : text;
}

export function typingPlugin(): Plugin {
  return new Plugin({
    key,
    props: {
      handleKeyPress: (view, event) => {
        const text = typedText(view, event);
        if (text === null) return false;
        const { from, to } = view.state.selection;
        const typed = () => view.state.tr.insertText(text).scrollIntoView();
        // Input rules (a fence, a list's mark, an autolink) read the text as it is typed.
        if (!view.someProp("handleTextInput", (f) => f(view, from, to, text, typed))) view.dispatch(typed());
        return true;
      },
    },
  });
}

export const typing = Extension.create({
  name: "typing",
  addProseMirrorPlugins() {
    return [typingPlugin()];
  },
});
