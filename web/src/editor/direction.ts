// Every block is laid out in the direction of its first letter: lists, quotes and list items from their
// whole text; a text block without a letter from the nearest block before it that has one, else after.
import { Extension } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import { letterDirection } from "../lib/direction";

const CONTAINERS = new Set(["bulletList", "orderedList", "taskList", "listItem", "taskItem", "blockquote"]);

type Dir = "rtl" | "ltr";

/** Each block's position and direction, in document order. */
export function directions(doc: PMNode): { pos: number; dir: Dir }[] {
  const found: { pos: number; dir: Dir }[] = [];
  const blocks: { pos: number; dir: Dir | null }[] = [];
  doc.descendants((node, pos) => {
    if (node.isTextblock) {
      blocks.push({ pos, dir: letterDirection(node.textContent) });
      return false;
    }
    if (CONTAINERS.has(node.type.name)) {
      const dir = letterDirection(node.textContent);
      if (dir) found.push({ pos, dir });
    }
    return true;
  });
  let before: Dir | null = null;
  const filled = blocks.map((block) => {
    if (block.dir) before = block.dir;
    return block.dir ?? before;
  });
  let after: Dir | null = null;
  for (let i = blocks.length - 1; i >= 0; i--) {
    if (blocks[i].dir) after = blocks[i].dir;
    const dir = filled[i] ?? after;
    if (dir) found.push({ pos: blocks[i].pos, dir });
  }
  return found.sort((a, b) => a.pos - b.pos);
}

function decorate(doc: PMNode): DecorationSet {
  return DecorationSet.create(
    doc,
    directions(doc).map(({ pos, dir }) => Decoration.node(pos, pos + doc.nodeAt(pos)!.nodeSize, { "data-dir": dir, dir })),
  );
}

const key = new PluginKey<DecorationSet>("direction");

export const direction = Extension.create({
  name: "direction",
  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key,
        state: {
          init: (_config, state) => decorate(state.doc),
          apply: (tr, set) => (tr.docChanged ? decorate(tr.doc) : set),
        },
        props: { decorations: (state) => key.getState(state) },
      }),
    ];
  },
});
