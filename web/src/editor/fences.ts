// Code fences typed as text: a closing line of three backticks turns the lines since the opening one
// into a code block, and Enter after "```" and a language opens an empty one.
import { Extension } from "@tiptap/core";
import { Fragment, type Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";

const OPENING = /^```([A-Za-z0-9+#.-]*)$/;
const OPENING_WITH_LANGUAGE = /^```([A-Za-z0-9+#.-]+)$/;

type Line = { text: string; block: number; from: number; to: number };

// A paragraph's lines, split at its hard breaks, with their offsets inside it.
function linesOf(paragraph: PMNode, block: number): Line[] {
  const lines: Line[] = [];
  let from = 0;
  let text = "";
  paragraph.forEach((child, offset) => {
    if (child.type.name === "hardBreak") {
      lines.push({ text, block, from, to: offset });
      from = offset + child.nodeSize;
      text = "";
    } else text += child.text ?? "";
  });
  lines.push({ text, block, from, to: paragraph.content.size });
  return lines;
}

/** The change that turns a closed fence ending at the caret into a code block, or null. */
export function closeFence(state: EditorState): Transaction | null {
  const { selection, schema } = state;
  if (!(selection instanceof TextSelection) || !selection.empty) return null;
  const $at = selection.$from;
  const paragraph = $at.parent;
  if (paragraph.type.name !== "paragraph" || $at.parentOffset !== paragraph.content.size || !paragraph.textContent.endsWith("```")) return null;
  const parent = $at.node($at.depth - 1);
  const index = $at.index($at.depth - 1);
  const own = linesOf(paragraph, index);
  if (own[own.length - 1].text !== "```") return null;
  // The paragraphs before it in the same parent, back to the first block of another kind.
  let first = index;
  while (first > 0 && parent.child(first - 1).type.name === "paragraph") first--;
  const lines: Line[] = [];
  for (let i = first; i < index; i++) lines.push(...linesOf(parent.child(i), i));
  lines.push(...own.slice(0, -1));
  let open = -1;
  for (let i = lines.length - 1; i >= 0; i--) {
    if (OPENING.test(lines[i].text)) {
      open = i;
      break;
    }
  }
  if (open < 0) return null;
  const opening = lines[open];
  const language = OPENING.exec(opening.text)![1] || null;
  const code = lines
    .slice(open + 1)
    .map((line) => line.text)
    .join("\n");
  const start = $at.start($at.depth - 1);
  let from = start;
  for (let i = 0; i < opening.block; i++) from += parent.child(i).nodeSize;
  const to = $at.after();
  const openingParagraph = parent.child(opening.block);
  const kept: PMNode[] = [];
  // What comes before the opening line in its paragraph stays there, marks and all.
  if (opening.from > 0) kept.push(openingParagraph.copy(openingParagraph.content.cut(0, Math.max(0, opening.from - 1))));
  kept.push(schema.nodes.codeBlock.create({ language }, code ? schema.text(code) : null));
  const after = schema.nodes.paragraph.create();
  kept.push(after);
  const tr = state.tr.replaceWith(from, to, Fragment.from(kept));
  const caret = from + kept.slice(0, -1).reduce((size, node) => size + node.nodeSize, 0) + 1;
  return tr.setSelection(TextSelection.create(tr.doc, caret));
}

/** Enter at the end of a line "```" and a language opens an empty code block there, or null. */
export function openFence(state: EditorState): Transaction | null {
  const { selection, schema } = state;
  if (!(selection instanceof TextSelection) || !selection.empty) return null;
  const $at = selection.$from;
  const paragraph = $at.parent;
  if (paragraph.type.name !== "paragraph" || $at.parentOffset !== paragraph.content.size) return null;
  const lines = linesOf(paragraph, 0);
  const last = lines[lines.length - 1];
  const match = OPENING_WITH_LANGUAGE.exec(last.text);
  if (!match) return null;
  const block = schema.nodes.codeBlock.create({ language: match[1] });
  const kept = last.from > 0 ? [paragraph.copy(paragraph.content.cut(0, last.from - 1)), block] : [block];
  const from = $at.before();
  const tr = state.tr.replaceWith(from, $at.after(), Fragment.from(kept));
  const caret = from + kept.slice(0, -1).reduce((size, node) => size + node.nodeSize, 0) + 1;
  return tr.setSelection(TextSelection.create(tr.doc, caret));
}

export const fences = Extension.create({
  name: "fences",
  priority: 1000,
  addKeyboardShortcuts() {
    return {
      Enter: ({ editor }) => {
        const tr = openFence(editor.state);
        if (!tr) return false;
        editor.view.dispatch(tr);
        return true;
      },
    };
  },
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey("fences"),
        appendTransaction: (transactions, _old, state) => (transactions.some((tr) => tr.docChanged) ? closeFence(state) : null),
      }),
    ];
  },
});
