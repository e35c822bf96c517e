// The page's write of a document into the shared fragment beside the binding's own: over seeded
// random edits it writes the same updates, except where blocks were added or removed around a shared
// block, where it writes less text anew, and both leave the fragment holding the document.
import { describe, expect, it } from "vitest";
import { Fragment, Slice, type Node as PMNode } from "@tiptap/pm/model";
import { liftListItem, sinkListItem, wrapInList } from "@tiptap/pm/schema-list";
import { EditorState, TextSelection, type Command, type Transaction } from "@tiptap/pm/state";
import { canJoin, canSplit, findWrapping } from "@tiptap/pm/transform";
import { initProseMirrorDoc, prosemirrorToYXmlFragment, updateYFragment as stockUpdate, yXmlFragmentToProseMirrorRootNode } from "@tiptap/y-tiptap";
import * as Y from "yjs";
import { seeded, type Random } from "../../../tests/random";
import { madeText } from "../../../tests/shared-lab/letters";
import { pageSchema } from "../extensions";
import { markdownCodec } from "../markdown";
import { recorded, updateYFragment, writable } from "./reconcile";

const schema = pageSchema();
const codec = markdownCodec(schema);

const STARTS = [
  "one\n\ntwo\n\nthree",
  "para\n\n- one\n- two\n  - nested\n- three\n\nend",
  "# Head\n\n> quoted\n> - in a list\n\n1. first\n2. second\n\n- [ ] task\n- [x] done",
  "alpha **bold** and *it*\n\n```\ncode\n```\n\n---\n\nlast words",
  "only",
];


function run(state: EditorState, command: Command): Transaction | null {
  let made: Transaction | null = null;
  command(state, (tr) => (made = tr));
  return made;
}

// A member's edit as a transform: typing, deleting, Enter, joining, wrapping, sinking, lifting,
// marks, a pasted run of blocks and blocks copied in place, which puts the same nodes twice.
function edit(state: EditorState, random: Random): Transaction | null {
  const { doc } = state;
  const texts: number[] = [];
  doc.descendants((node, pos) => {
    if (node.isTextblock) for (let i = 0; i <= node.content.size; i++) texts.push(pos + 1 + i);
    return true;
  });
  const a = random.pick(texts);
  const b = random.pick(texts);
  const [from, to] = a <= b ? [a, b] : [b, a];
  const selected = state.apply(state.tr.setSelection(TextSelection.create(doc, from, to)));
  const $from = doc.resolve(from);
  switch (random.below(11)) {
    case 0:
      return state.tr.insertText(random.pick(["x", "yz", " ", "שׁ"]), from);
    case 1:
      return from < to ? state.tr.delete(from, to) : null;
    case 2:
      // Enter, at a block's start as often as elsewhere.
      return canSplit(doc, random.chance(0.5) ? $from.start() : from) ? state.tr.split(random.chance(0.5) ? $from.start() : from) : null;
    case 3: {
      const at = $from.before();
      return at > 0 && canJoin(doc, at) ? state.tr.join(at) : null;
    }
    case 4: {
      const range = $from.blockRange(doc.resolve(to));
      const wrapping = range && findWrapping(range, schema.nodes.blockquote);
      return range && wrapping ? state.tr.wrap(range, wrapping) : null;
    }
    case 5:
      return run(selected, wrapInList(schema.nodes.bulletList));
    case 6:
      return run(selected, sinkListItem(schema.nodes.listItem)) ?? run(selected, sinkListItem(schema.nodes.taskItem));
    case 7:
      return run(selected, liftListItem(schema.nodes.listItem)) ?? run(selected, liftListItem(schema.nodes.taskItem));
    case 8:
      return from < to ? state.tr.addMark(from, to, random.pick([schema.marks.bold, schema.marks.italic]).create()) : null;
    case 9: {
      const pasted = codec.read(random.pick(["p1\n\np2", "- i1\n- i2", "> q"]));
      return state.tr.replace(from, to, new Slice(pasted.content, random.below(2), random.below(2)));
    }
    default: {
      // Whole blocks copied after the last of them: the same node objects at two places.
      const first = random.below(doc.childCount);
      const last = Math.min(doc.childCount - 1, first + random.below(3));
      const blocks: PMNode[] = [];
      for (let i = first; i <= last; i++) blocks.push(doc.child(i));
      return state.tr.insert(doc.resolve(0).posAtIndex(last + 1), Fragment.from(blocks));
    }
  }
}

describe("the page's write of a document into the shared fragment", () => {
  it("can write every mark of the page editor", () => {
    expect(writable(schema)).toBe(true);
  });

  // Where a text starts in a document.
  const startOf = (doc: PMNode, text: string) => {
    let found = -1;
    doc.descendants((node, pos) => {
      if (found < 0 && node.isText && node.text!.startsWith(text)) found = pos;
    });
    return found;
  };

  it.each([
    ["at the start of a block among others", "one\n\nx\n\ny"],
    ["at the start of the last block", "x\n\none"],
    ["at the start of the only block", "one"],
    ["at the start of a list's middle item", "- a\n- one\n- c"],
    ["at the start of the only item of a list", "para\n\n- one"],
    ["at the start of a quoted block", "> x\n>\n> one\n\ny"],
  ])("keeps a block's shared text in the block that keeps it after Enter %s", (_case, markdown) => {
    const shared = new Y.Doc();
    prosemirrorToYXmlFragment(codec.read(markdown), shared.getXmlFragment("page"));
    const fragment = shared.getXmlFragment("page");
    const { doc, meta } = initProseMirrorDoc(fragment, schema);
    const at = startOf(doc, "one");
    const $at = doc.resolve(at);
    const inItem = $at.node($at.depth - 1).type === schema.nodes.listItem;
    const split = EditorState.create({ doc }).tr.split(at, inItem ? 2 : 1).doc;
    const before = Y.decodeStateVector(Y.encodeStateVector(shared));
    updateYFragment(shared, fragment, split, meta);
    expect(yXmlFragmentToProseMirrorRootNode(fragment, schema).toJSON()).toEqual(split.toJSON());
    expect(madeText(shared, before)).toBe(0);
  });

  const SEEDS = Number(process.env.RECONCILE_SEEDS ?? 1500);
  it(`writes the binding's updates but where it keeps more text, over ${SEEDS} seeded edits`, () => {
    const differing: string[] = [];
    let kept = 0;
    for (let seed = 1; seed <= SEEDS; seed++) {
      const random = seeded(seed);
      const base = new Y.Doc();
      base.clientID = 7;
      prosemirrorToYXmlFragment(codec.read(random.pick(STARTS)), base.getXmlFragment("page"));
      // A few edits in turn, each written both ways from the same state.
      let { doc, meta } = initProseMirrorDoc(base.getXmlFragment("page"), schema);
      for (let step = 0; step < 6; step++) {
        let tr: Transaction | null = null;
        try {
          tr = edit(EditorState.create({ doc }), random);
        } catch (error) {
          if (!(error instanceof Error && error.name === "TransformError")) throw error;
        }
        if (!tr || !tr.docChanged) continue;
        const next = tr.doc;
        const update = Y.encodeStateAsUpdate(base);
        const before = Y.decodeStateVector(Y.encodeStateVector(base));
        const copies = [0, 1].map(() => {
          // A client the updates hold nothing of, else Yjs takes another at random.
          const copy = new Y.Doc();
          copy.clientID = 100 + step;
          Y.applyUpdate(copy, update);
          return copy;
        });
        // Each copy's fragment holds types of its own: the mapping is rebuilt against it, node for node.
        const metas = copies.map((copy) => {
          const mapping = new Map();
          const walk = (y: Y.XmlFragment | Y.XmlElement, original: Y.XmlFragment | Y.XmlElement) => {
            const mine = y.toArray();
            original.toArray().forEach((child, i) => {
              const node = meta.mapping.get(child);
              if (node !== undefined) mapping.set(mine[i], node);
              if (child instanceof Y.XmlElement) walk(mine[i] as Y.XmlElement, child);
            });
          };
          const node = meta.mapping.get(base.getXmlFragment("page"));
          if (node !== undefined) mapping.set(copy.getXmlFragment("page"), node);
          walk(copy.getXmlFragment("page"), base.getXmlFragment("page"));
          return { mapping, isOMark: new Map() };
        });
        stockUpdate(copies[0], copies[0].getXmlFragment("page"), next, metas[0] as never);
        recorded(() => updateYFragment(copies[1], copies[1].getXmlFragment("page"), next, metas[1]));
        for (const copy of copies) expect(yXmlFragmentToProseMirrorRootNode(copy.getXmlFragment("page"), schema).toJSON()).toEqual(next.toJSON());
        const same = Y.encodeStateAsUpdate(copies[0]).join() === Y.encodeStateAsUpdate(copies[1]).join();
        if (!same) {
          const stock = madeText(copies[0], before);
          const mine = madeText(copies[1], before);
          if (mine < stock) kept++;
          else differing.push(`seed ${seed} step ${step}: made ${mine} letters anew, the binding ${stock}; ${codec.write(doc).replace(/\n/g, "⏎")} → ${codec.write(next).replace(/\n/g, "⏎")}`);
        }
        // Go on from the page's write.
        Y.applyUpdate(base, Y.encodeStateAsUpdate(copies[1]));
        ({ doc, meta } = initProseMirrorDoc(base.getXmlFragment("page"), schema));
      }
    }
    expect(differing.slice(0, 5)).toEqual([]);
    expect(kept).toBeGreaterThan(0);
  }, 600_000);
});
