// Every block is laid out in the direction of its first letter: lists, quotes and list items from their
// whole text; a text block without a letter from the nearest block before it that has one, else after.
import { Extension } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import { letterDirection } from "../lib/direction";

const CONTAINERS = new Set(["bulletList", "orderedList", "taskList", "listItem", "taskItem", "blockquote"]);

type Dir = "rtl" | "ltr";

// The direction of the first letter inside a node, looking no further than that letter.
function firstDirection(node: PMNode): Dir | null {
  if (node.isText) return letterDirection(node.text ?? "");
  for (let i = 0; i < node.childCount; i++) {
    const dir = firstDirection(node.child(i));
    if (dir) return dir;
  }
  return null;
}

/** Each block's position and direction, in document order. */
export function directions(doc: PMNode): { pos: number; dir: Dir }[] {
  const found: { pos: number; dir: Dir }[] = [];
  const blocks: { pos: number; dir: Dir | null }[] = [];
  doc.descendants((node, pos) => {
    if (node.isTextblock) {
      blocks.push({ pos, dir: firstDirection(node) });
      return false;
    }
    if (CONTAINERS.has(node.type.name)) {
      const dir = firstDirection(node);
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

function decoration(doc: PMNode, pos: number, dir: Dir): Decoration {
  return Decoration.node(pos, pos + doc.nodeAt(pos)!.nodeSize, { "data-dir": dir, dir }, { dir });
}

function decorate(doc: PMNode): DecorationSet {
  return DecorationSet.create(
    doc,
    directions(doc).map(({ pos, dir }) => decoration(doc, pos, dir)),
  );
}

// The held marks moved with the change and only those that differ replaced, so that the view redraws
// the blocks that changed direction and not every block of a long text on every keystroke.
function redecorate(set: DecorationSet, tr: Transaction): DecorationSet {
  const mapped = set.map(tr.mapping, tr.doc);
  const held = new Map(mapped.find().map((deco) => [deco.from, deco]));
  const stale = new Set(held.values());
  const added: Decoration[] = [];
  for (const { pos, dir } of directions(tr.doc)) {
    const deco = held.get(pos);
    if (deco && deco.spec.dir === dir && deco.to === pos + tr.doc.nodeAt(pos)!.nodeSize) stale.delete(deco);
    else added.push(decoration(tr.doc, pos, dir));
  }
  return mapped.remove([...stale]).add(tr.doc, added);
}

// A change inside one text block that keeps its first letter's direction changes no block's direction.
function keepsDirections(tr: Transaction, before: PMNode): boolean {
  if (tr.steps.length !== 1) return false;
  let keeps = true;
  tr.mapping.maps[0].forEach((oldStart, oldEnd, newStart, newEnd) => {
    const $a = before.resolve(oldStart);
    const $b = before.resolve(oldEnd);
    const $c = tr.doc.resolve(newStart);
    const $d = tr.doc.resolve(newEnd);
    if (!$a.sameParent($b) || !$c.sameParent($d) || !$a.parent.isTextblock || !$c.parent.isTextblock) {
      keeps = false;
      return;
    }
    const was = firstDirection($a.parent);
    if (was === null || was !== firstDirection($c.parent)) keeps = false;
  });
  return keeps;
}

// The view asks the set for each block's marks in turn, and DecorationSet.forChild looks through every
// mark held at that level for inline marks reaching into the block: with a mark on every block, each
// keystroke cost the square of the number of blocks. These marks are node marks only, so that search
// runs on a view of the set showing none at its own level. The set itself is unchanged, and should
// ProseMirror name its fields otherwise, the search is only as slow as before.
const asking = new WeakSet<DecorationSet>();

function askedByChild(set: DecorationSet): DecorationSet {
  if (set === DecorationSet.empty || asking.has(set)) return set;
  const bare = Object.create(set, { local: { value: [] } }) as DecorationSet;
  const asked = Object.create(set) as DecorationSet;
  asked.forChild = (offset, node) => DecorationSet.prototype.forChild.call(bare, offset, node);
  asking.add(asked);
  return asked;
}

const key = new PluginKey<DecorationSet>("direction");

/** The plugin that keeps every block's `data-dir`. */
export function directionPlugin(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key,
    state: {
      init: (_config, state) => askedByChild(decorate(state.doc)),
      apply: (tr, set, before) => (!tr.docChanged ? set : askedByChild(keepsDirections(tr, before.doc) ? set.map(tr.mapping, tr.doc) : redecorate(set, tr))),
    },
    props: { decorations: (state) => key.getState(state) },
  });
}

export const direction = Extension.create({
  name: "direction",
  addProseMirrorPlugins() {
    return [directionPlugin()];
  },
});
