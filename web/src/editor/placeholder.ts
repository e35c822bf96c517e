// The editors' placeholder: the empty block holding the caret is marked, and marked as the empty
// editor's when nothing else holds anything. The library's own plugin asks whether the whole text is
// empty on every drawing, visiting every block of a long text on each key even when the caret's block
// holds text; here that is asked only for an empty caret's block, and stops at the first block that
// holds something, which draws the same marks.
import type { Editor } from "@tiptap/core";
import { PLUGIN_KEY, Placeholder as LibraryPlaceholder, preparePlaceholderAttribute, type PlaceholderOptions } from "@tiptap/extensions";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, type EditorState } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";

/** Whether nothing inside the node holds text, a leaf or an atom: the library's `isNodeEmpty`, stopping at the first that does. */
export function holdsNothing(node: PMNode): boolean {
  if (node.isText) return !node.text;
  if (node.isAtom || node.isLeaf) return false;
  for (let i = 0; i < node.childCount; i++) if (!holdsNothing(node.child(i))) return false;
  return true;
}

/** The marks of the caret's block, when it is an empty text block: the library's for its default reach. */
export function placeholderMarks(editor: Editor, options: PlaceholderOptions, state: Pick<EditorState, "doc" | "selection">): DecorationSet {
  if (options.showOnlyWhenEditable && !editor.isEditable) return DecorationSet.empty;
  const { doc, selection } = state;
  const { anchor } = selection;
  const resolved = doc.resolve(anchor);
  const node = resolved.depth > 0 ? resolved.node(1) : resolved.nodeAfter;
  const pos = resolved.depth > 0 ? resolved.before(1) : anchor;
  if (!node || !node.type.isTextblock || !holdsNothing(node)) return DecorationSet.empty;
  const hasAnchor = anchor >= pos && anchor <= pos + node.nodeSize;
  const emptyNode = typeof options.emptyNodeClass === "function" ? options.emptyNodeClass({ editor, node, pos, hasAnchor }) : options.emptyNodeClass;
  const classes = holdsNothing(doc) ? [emptyNode, options.emptyEditorClass] : [emptyNode];
  const attribute = options.dataAttribute ? `data-${preparePlaceholderAttribute(options.dataAttribute)}` : "data-placeholder";
  const text = typeof options.placeholder === "function" ? options.placeholder({ editor, node, pos, hasAnchor }) : options.placeholder;
  return DecorationSet.create(doc, [Decoration.node(pos, pos + node.nodeSize, { class: classes.join(" "), [attribute]: text })]);
}

/** The library's placeholder, drawn at the cost of the caret's block where it marks that block alone. */
export const Placeholder = LibraryPlaceholder.extend({
  addProseMirrorPlugins() {
    const { editor, options } = this;
    if (!options.showOnlyCurrent || options.includeChildren) return this.parent?.() ?? [];
    return [new Plugin({ key: PLUGIN_KEY, props: { decorations: (state) => placeholderMarks(editor, options, state) } })];
  },
});
