// When the whole content is replaced by one equal to it (a shared editor's binding draws its fragment
// again as its plugins are set up; a value from outside is read anew), the view keeps its drawn blocks
// and the old nodes they were drawn from, found equal one by one. From then on every keystroke finds
// its unchanged blocks by comparing each one's whole content rather than by identity, which in a long
// text costs more than the key itself. For one drawing after such a replacement every block carries a
// mark that draws nothing: the view then updates each drawn block to the new node instead of keeping
// the old one, and nothing on the page changes. The marks go with a transaction sent right after.
import { Extension } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet, type EditorView } from "@tiptap/pm/view";

type Renewal = { marks: DecorationSet | null; turn: boolean };

const key = new PluginKey<Renewal>("renewal");

/** Whether a step of the transaction replaced the whole content of the document it was made on. */
export function replacedWhole(tr: Transaction): boolean {
  if (!tr.docChanged) return false;
  return tr.steps.some((step, at) => {
    const size = tr.docs[at].content.size;
    let whole = false;
    step.getMap().forEach((from, to) => {
      if (from === 0 && to === size) whole = true;
    });
    return whole;
  });
}

// Two marks taking turns, each drawing nothing (an empty class adds none), so that a replacement made
// while the last one's mark is still held is told from it too.
const TURNS = [{}, { class: "" }];

function everyBlock(doc: PMNode, turn: boolean): DecorationSet {
  const marks: Decoration[] = [];
  const attrs = TURNS[turn ? 1 : 0];
  doc.descendants((node, pos) => {
    if (!node.isBlock) return false;
    marks.push(Decoration.node(pos, pos + node.nodeSize, attrs));
    return true;
  });
  return DecorationSet.create(doc, marks);
}

export function renewalPlugin(): Plugin<Renewal> {
  return new Plugin<Renewal>({
    key,
    state: {
      init: () => ({ marks: null, turn: false }),
      apply: (tr, held) => {
        if (replacedWhole(tr)) return { marks: everyBlock(tr.doc, !held.turn), turn: !held.turn };
        return held.marks ? { marks: null, turn: held.turn } : held;
      },
    },
    props: { decorations: (state) => key.getState(state)?.marks ?? undefined },
    // The marks go with a transaction of their own once this drawing is done. A replacement made as
    // the plugins' views are set up (a shared editor's binding) comes before this view exists.
    view: (first) => {
      let queued = false;
      let gone = false;
      const clear = (view: EditorView) => {
        if (queued || !key.getState(view.state)?.marks) return;
        queued = true;
        queueMicrotask(() => {
          queued = false;
          if (!gone && !view.isDestroyed && key.getState(view.state)?.marks) view.dispatch(view.state.tr);
        });
      };
      clear(first);
      return {
        update: clear,
        destroy: () => {
          gone = true;
        },
      };
    },
  });
}

export const renewal = Extension.create({
  name: "renewal",
  addProseMirrorPlugins() {
    return [renewalPlugin()];
  },
});
