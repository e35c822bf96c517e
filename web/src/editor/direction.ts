// Every block is laid out in the direction of its first letter: lists, quotes and list items from their
// whole text; a text block without a letter from the nearest block before it that has one, else after.
// A block is marked only where its direction differs from the one it takes from around it (the
// nearest container's, or the editor's, which is left to right once the text holds a letter): a long
// text in one direction then holds no mark for the view to go through on every key.
import { Extension } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { AddMarkStep, AddNodeMarkStep, AttrStep, RemoveMarkStep, RemoveNodeMarkStep, ReplaceAroundStep, ReplaceStep } from "@tiptap/pm/transform";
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

// The direction of the last block with a letter inside a node.
function lastDirection(node: PMNode): Dir | null {
  if (node.isTextblock) return firstDirection(node);
  for (let i = node.childCount - 1; i >= 0; i--) {
    const dir = lastDirection(node.child(i));
    if (dir) return dir;
  }
  return null;
}

type Found = { pos: number; dir: Dir };
// A block's direction and the one it takes from its container.
type Placed = Found & { around: Dir };

// The editor's own direction once its text holds a letter; before that it is the browser's `auto`.
const EDITOR_DIR: Dir = "ltr";

// The containers' directions and the text blocks' own, of `node` at `pos` and all inside it, where
// `around` is the direction the node takes from its container.
function collect(node: PMNode, pos: number, around: Dir, found: Placed[], blocks: { pos: number; dir: Dir | null; around: Dir }[]): void {
  if (node.isTextblock) {
    blocks.push({ pos, dir: firstDirection(node), around });
    return;
  }
  let inside = around;
  if (CONTAINERS.has(node.type.name)) {
    const dir = firstDirection(node);
    if (dir) {
      found.push({ pos, dir, around });
      inside = dir;
    }
  }
  node.forEach((child, offset) => collect(child, pos + 1 + offset, inside, found, blocks));
}

// The directions of the top-level blocks `first` to `last`, starting at `pos`, where `before` is the
// direction of the last text block with a letter before them. Beyond them, only text blocks without a
// letter that come before every letter would look, which the callers never leave outside.
function directionsOf(doc: PMNode, first: number, last: number, pos: number, before: Dir | null): Placed[] {
  const found: Placed[] = [];
  const blocks: { pos: number; dir: Dir | null; around: Dir }[] = [];
  for (let i = first; i <= last; i++) {
    collect(doc.child(i), pos, EDITOR_DIR, found, blocks);
    pos += doc.child(i).nodeSize;
  }
  const filled = blocks.map((block) => {
    if (block.dir) before = block.dir;
    return block.dir ?? before;
  });
  let after: Dir | null = null;
  for (let i = blocks.length - 1; i >= 0; i--) {
    if (blocks[i].dir) after = blocks[i].dir;
    const dir = filled[i] ?? after;
    if (dir) found.push({ pos: blocks[i].pos, dir, around: blocks[i].around });
  }
  return found.sort((a, b) => a.pos - b.pos);
}

// Those of the blocks that are marked: the ones whose direction differs from their container's.
function marked(found: Placed[]): Placed[] {
  return found.filter((block) => block.dir !== block.around);
}

// Every block of the document, placed.
function placedIn(doc: PMNode): Placed[] {
  return doc.childCount === 0 ? [] : directionsOf(doc, 0, doc.childCount - 1, 0, null);
}

/** Each block's position and direction, in document order. */
export function directions(doc: PMNode): Found[] {
  return placedIn(doc).map(({ pos, dir }) => ({ pos, dir }));
}

// The editor's `dir`: its own direction once the text holds a letter, else the browser's reading.
function editorDir(doc: PMNode): Dir | "auto" {
  return firstDirection(doc) === null ? "auto" : EDITOR_DIR;
}

/**
 * The top-level blocks whose directions may differ after a change of [from, to]: those it touched and
 * one on either side, the blocks without a letter before them, and those without a letter after them
 * up to and with the first that has one, whose leading text blocks take the direction from before.
 */
export function reach(doc: PMNode, from: number, to: number): { first: number; last: number; start: number; end: number; before: Dir | null } {
  const count = doc.childCount;
  const $from = doc.resolve(Math.max(0, Math.min(from, doc.content.size)));
  let first = Math.max(0, Math.min($from.index(0), count - 1) - 1);
  let last = Math.max(first, Math.min(count - 1, doc.resolve(Math.max(0, Math.min(to, doc.content.size))).index(0)));
  let start = $from.posAtIndex(first, 0);
  while (first > 0 && firstDirection(doc.child(first - 1)) === null) {
    first--;
    start -= doc.child(first).nodeSize;
  }
  while (last + 1 < count && firstDirection(doc.child(last + 1)) === null) last++;
  if (last + 1 < count) last++;
  let end = start;
  for (let i = first; i <= last; i++) end += doc.child(i).nodeSize;
  let before: Dir | null = null;
  for (let i = first - 1; i >= 0 && before === null; i--) before = lastDirection(doc.child(i));
  return { first, last, start, end, before };
}

function decoration(doc: PMNode, pos: number, dir: Dir): Decoration {
  return Decoration.node(pos, pos + doc.nodeAt(pos)!.nodeSize, { "data-dir": dir, dir }, { dir });
}

function decorate(doc: PMNode): DecorationSet {
  return DecorationSet.create(
    doc,
    marked(placedIn(doc)).map(({ pos, dir }) => decoration(doc, pos, dir)),
  );
}

// Where the transaction changed its document's text or blocks, in the document after it: null for a
// step of a kind not known here, an empty range (from > to) where only marks or attributes changed.
export function changedRange(tr: Transaction): { from: number; to: number } | null {
  let from = Infinity;
  let to = -Infinity;
  for (let i = 0; i < tr.steps.length; i++) {
    const step = tr.steps[i];
    if (step instanceof AddMarkStep || step instanceof RemoveMarkStep || step instanceof AttrStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep) continue;
    if (!(step instanceof ReplaceStep || step instanceof ReplaceAroundStep)) return null;
    const rest = tr.mapping.slice(i + 1);
    step.getMap().forEach((_oldStart, _oldEnd, start, end) => {
      from = Math.min(from, rest.map(start, -1));
      to = Math.max(to, rest.map(end, 1));
    });
    // A step that moves nothing still changed where it stands.
    from = Math.min(from, rest.map(step.from, -1));
    to = Math.max(to, rest.map(step.from, 1));
  }
  return { from, to };
}

// The held marks moved with the change, and only the blocks the change can reach looked at again: the
// marks of those that differ are replaced, so that the view redraws the blocks that changed direction
// and not every block of a long text on every keystroke.
function redecorate(set: DecorationSet, tr: Transaction): DecorationSet {
  // ProseMirror's mapping keeps the marks of a node a change did not touch at the place the node
  // had in the tree, which after a wrap, a lift or a sink (steps that move content without
  // replacing it) is no longer where the view looks for them: those marks are made anew. A mark
  // made anew equals the one it replaces, so the view redraws only the blocks that changed.
  if (tr.steps.some((step) => step instanceof ReplaceAroundStep)) return decorate(tr.doc);
  const mapped = set.map(tr.mapping, tr.doc);
  const range = changedRange(tr);
  if (range !== null && range.from > range.to) return mapped;
  const doc = tr.doc;
  if (doc.childCount === 0) return DecorationSet.empty;
  const { first, last, start, end, before } = range === null ? { first: 0, last: doc.childCount - 1, start: 0, end: doc.content.size, before: null } : reach(doc, range.from, range.to);
  const inside = mapped.find(start, end).filter((deco) => deco.from < end && deco.to > start);
  const held = new Map(inside.map((deco) => [deco.from, deco]));
  const stale = new Set(inside);
  const added: Decoration[] = [];
  for (const { pos, dir } of marked(directionsOf(doc, first, last, start, before))) {
    const deco = held.get(pos);
    if (deco && stale.has(deco) && deco.spec.dir === dir && deco.to === pos + doc.nodeAt(pos)!.nodeSize) stale.delete(deco);
    else added.push(decoration(doc, pos, dir));
  }
  return mapped.remove([...stale]).add(doc, added);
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

// A set's own fields: its marks at its level and, for each node below with marks of its own, that
// node's range and set, positions counted from the start of the level's content.
type Inner = { local: readonly Decoration[]; children: readonly (number | DecorationSet)[] };
type Made = new (local: Decoration[], children: (number | DecorationSet)[]) => DecorationSet;

function markAt(from: number, to: number, dir: Dir): Decoration {
  return Decoration.node(from, to, { "data-dir": dir, dir }, { dir });
}

// The mark moved to [from, to], sharing what it draws with the mark it was: the view then sees at once
// that a block's mark is the one it drew, rather than comparing the attributes of every block's.
function movedMark(deco: Decoration, from: number, to: number, dir: Dir): Decoration {
  const copy = (deco as unknown as { copy?: (from: number, to: number) => Decoration }).copy;
  return typeof copy === "function" ? copy.call(deco, from, to) : markAt(from, to, dir);
}

// The set with text of `delta` characters put in place of [from, to] inside one text block: the marks
// before it are kept as they are, the marks around it grow and those after it move. ProseMirror's own
// mapping checks every mark against the document from its start, which costs each key the square of
// the number of blocks. Null where the set is not held as expected here.
function shifted(set: DecorationSet, from: number, to: number, delta: number): DecorationSet | null {
  const { local, children } = set as unknown as Partial<Inner>;
  if (!Array.isArray(local) || !Array.isArray(children)) return null;
  const marks: Decoration[] = [];
  for (const deco of local) {
    const dir = (deco.spec as { dir?: Dir }).dir;
    if (deco.to <= from) marks.push(deco);
    else if (!dir) return null;
    else if (deco.from >= to) marks.push(movedMark(deco, deco.from + delta, deco.to + delta, dir));
    else if (deco.from < from && deco.to > to) marks.push(movedMark(deco, deco.from, deco.to + delta, dir));
    else return null;
  }
  const below: (number | DecorationSet)[] = [];
  for (let i = 0; i < children.length; i += 3) {
    const start = children[i] as number;
    const end = children[i + 1] as number;
    const inner = children[i + 2] as DecorationSet;
    if (end <= from) below.push(start, end, inner);
    else if (start >= to) below.push(start + delta, end + delta, inner);
    else if (start < from && end > to) {
      const moved = shifted(inner, from - start - 1, to - start - 1, delta);
      if (!moved) return null;
      below.push(start, end + delta, moved);
    } else return null;
  }
  return marks.length === 0 && below.length === 0 ? DecorationSet.empty : new (DecorationSet as unknown as Made)(marks, below);
}

// The marks moved by a change inside one text block, at the cost of the blocks after it.
function moved(set: DecorationSet, tr: Transaction): DecorationSet {
  let range: [number, number, number] | null = null;
  tr.mapping.maps[0].forEach((oldStart, oldEnd, newStart, newEnd) => {
    range = range === null ? [oldStart, oldEnd, newEnd - newStart - (oldEnd - oldStart)] : null;
  });
  const found: [number, number, number] | null = range;
  return (found && shifted(set, found[0], found[1], found[2])) ?? set.map(tr.mapping, tr.doc);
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

/** The plugin's state: the blocks' marks, and the editor's own `dir`. */
export type Directions = { set: DecorationSet; dir: Dir | "auto" };

const key = new PluginKey<Directions>("direction");
const editorAttributes = { ltr: { dir: "ltr" }, rtl: { dir: "rtl" }, auto: { dir: "auto" } };

/** The plugin that keeps the `dir` of the editor and of every block whose direction differs from its container's. */
export function directionPlugin(): Plugin<Directions> {
  return new Plugin<Directions>({
    key,
    state: {
      init: (_config, state) => ({ set: askedByChild(decorate(state.doc)), dir: editorDir(state.doc) }),
      apply: (tr, held, before) => {
        if (!tr.docChanged) return held;
        // A block that keeps its first letter keeps the text's letter, and so the editor's direction.
        if (keepsDirections(tr, before.doc)) return { set: askedByChild(moved(held.set, tr)), dir: held.dir };
        return { set: askedByChild(redecorate(held.set, tr)), dir: editorDir(tr.doc) };
      },
    },
    props: {
      decorations: (state) => key.getState(state)?.set,
      attributes: (state): Record<string, string> => editorAttributes[key.getState(state)?.dir ?? "auto"],
    },
  });
}

export const direction = Extension.create({
  name: "direction",
  addProseMirrorPlugins() {
    return [directionPlugin()];
  },
});
