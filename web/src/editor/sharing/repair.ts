// A shared document that no longer fits the editor's schema, made to fit again. Concurrent changes
// can leave a shape no editor makes: a list whose items all went, one by a member's delete and one
// moved under it by another's Tab, an item without its first paragraph. The editor then shows the
// shared document made to fit and writes that back, so that every member goes on sharing it: what
// holds no text goes, what is missing is filled in, a block of this member's own that their move
// (a Tab, a lift, a wrap) put where a concurrent change deleted comes back where it stood, and only
// what of theirs could still not be kept is told. Content of a kind this page does not know is left
// to the page that wrote it: the binding shows the rest and writes nothing until it fits again.
import { Fragment, Slice, type Node as PMNode, type NodeType, type Schema } from "@tiptap/pm/model";
import type { EditorState } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { ySyncPluginKey, type ProsemirrorBinding } from "@tiptap/y-tiptap";
import * as Y from "yjs";
import type { Moves } from "./reconcile";

/** A block this member moved: the shared block it left, the one it went into, and the node. */
export type Move = {
  from: Y.XmlElement;
  to: Y.XmlElement;
  node: PMNode;
  /** The shared types around `from`, innermost first, with the type and attributes of each. */
  around: { type: Y.XmlFragment; name: string; attrs: Record<string, unknown> }[];
};

function standing(type: Y.XmlFragment): boolean {
  return type._item === null || !type._item.deleted;
}

/** Whether a node holds any letter or any leaf block (a picture, a rule) of its own. */
function holdsSomething(node: PMNode): boolean {
  if (node.isText) return (node.text ?? "").length > 0;
  if (node.isLeaf) return true;
  let found = false;
  node.forEach((child) => {
    found ||= holdsSomething(child);
  });
  return found;
}

// A node's content made to fit its type: children that do not fit where they stand are wrapped
// into what fits, what the type requires is filled in, and a child that fits nowhere goes.
function fitContent(type: NodeType, children: PMNode[], dropped: PMNode[]): Fragment {
  let match = type.contentMatch;
  const out: PMNode[] = [];
  for (const child of children) {
    const direct = match.matchType(child.type);
    if (direct) {
      out.push(child);
      match = direct;
      continue;
    }
    const fill = match.fillBefore(Fragment.from(child));
    if (fill) {
      fill.forEach((node) => out.push(node));
      out.push(child);
      match = match.matchFragment(fill.append(Fragment.from(child)))!;
      continue;
    }
    const wrapping = match.findWrapping(child.type);
    const wrapped = wrapping?.reduceRight<PMNode | null>((inner, wrapper) => (inner ? wrapper.createAndFill(null, inner) : null), child);
    const next = wrapped && match.matchType(wrapped.type);
    if (wrapped && next) {
      out.push(wrapped);
      match = next;
      continue;
    }
    if (holdsSomething(child)) dropped.push(child);
  }
  const end = match.fillBefore(Fragment.empty, true);
  return Fragment.from(out).append(end ?? Fragment.empty);
}

// A node made to fit, or null where it is a container left with nothing in it.
function fitNode(node: PMNode, dropped: PMNode[], top: boolean): PMNode | null {
  if (node.isText || node.isLeaf) return node;
  const children: PMNode[] = [];
  let changed = false;
  node.forEach((child) => {
    const fitted = node.isTextblock ? child : fitNode(child, dropped, false);
    if (fitted !== child) changed = true;
    if (fitted) children.push(fitted);
  });
  if (node.type.validContent(Fragment.from(children))) return changed ? node.copy(Fragment.from(children)) : node;
  // A container without a letter in it goes rather than being filled in.
  if (!top && !node.isTextblock && !holdsSomething(node)) return null;
  return node.copy(fitContent(node.type, children, dropped));
}

/** The document made to fit its schema, and the nodes holding something that had to go. */
export function fitted(doc: PMNode): { doc: PMNode; dropped: PMNode[] } {
  const dropped: PMNode[] = [];
  const fit = fitNode(doc, dropped, true) ?? doc.type.createAndFill()!;
  return { doc: fit, dropped };
}

// The position where a node the mapping holds stands in the document, or null.
function positionOf(doc: PMNode, node: PMNode): number | null {
  if (node === doc) return -1;
  let found: number | null = null;
  doc.descendants((child, pos) => {
    if (found !== null) return false;
    if (child === node) found = pos;
    return found === null;
  });
  return found;
}

// How many standing children come before a child in its shared parent.
function standingBefore(type: Y.XmlFragment): number {
  let count = 0;
  for (let item = type._item?.left ?? null; item !== null; item = item.left) if (!item.deleted && item.countable) count++;
  return count;
}

/**
 * The document with each of this member's moved blocks whose new place went back where it stood:
 * into the nearest shared type around its old place that still stands and still fits, wrapped in the
 * types that stood between (or in what fits there). Answers the moves that found no place.
 */
export function restoreMoves(doc: PMNode, moves: Move[], nodeOf: (type: Y.XmlFragment) => PMNode | undefined): { doc: PMNode; lost: Move[] } {
  const lost: Move[] = [];
  for (const move of moves) {
    if (standing(move.to) || standing(move.from)) continue;
    let placed = false;
    // The moved node wrapped in the types it stood in, level by level out.
    let node: PMNode | null = move.node;
    let child: Y.XmlFragment = move.from;
    for (const level of move.around) {
      // The fragment itself is the document, whatever was put in it before.
      const target = !standing(level.type) ? null : level.type._item === null ? doc : (nodeOf(level.type) ?? null);
      const at = target && positionOf(doc, target);
      if (target && at !== null && target.type.validContent(target.content)) {
        const index = Math.min(standingBefore(child), target.childCount);
        const match = target.contentMatchAt(index);
        const wrapping = node && (match.matchType(node.type) ? [] : match.findWrapping(node.type));
        const put = node && wrapping ? wrapping.reduceRight<PMNode | null>((inner, wrapper) => (inner ? wrapper.createAndFill(null, inner) : null), node) : null;
        if (put && target.canReplace(index, index, Fragment.from(put))) {
          let pos = (at < 0 ? 0 : at + 1);
          for (let i = 0; i < index; i++) pos += target.child(i).nodeSize;
          doc = doc.replace(pos, pos, new Slice(Fragment.from(put), 0, 0));
          placed = true;
          break;
        }
      }
      node = node && (doc.type.schema.nodes[level.name]?.createAndFill(level.attrs, node) ?? null);
      child = level.type;
    }
    if (!placed) lost.push(move);
  }
  return { doc, lost };
}

/** Whether a shared type holds a letter this client wrote. */
export function writtenBy(type: Y.XmlFragment | Y.XmlText, client: number): boolean {
  for (let item = type._start; item !== null; item = item.right) {
    if (item.deleted) continue;
    if (item.content instanceof Y.ContentString && item.id.client === client) return true;
    if (item.content instanceof Y.ContentType) {
      const inner = item.content.type;
      if ((inner instanceof Y.XmlFragment || inner instanceof Y.XmlText) && writtenBy(inner, client)) return true;
    }
  }
  return false;
}

// What a binding keeps to go on sharing: this member's recent moves, whether the last shared change
// left content that does not fit, and how to tell the member what of theirs could not be kept.
type Sharing = { moves: Move[]; broken: boolean; tell: () => void };
const sharings = new WeakMap<ProsemirrorBinding, Sharing>();

// The moves kept: those whose new place still stands, the newest this many.
const MOVES_KEPT = 64;

function aroundOf(type: Y.XmlElement): Move["around"] {
  const around: Move["around"] = [];
  for (let parent = type._item?.parent as Y.XmlFragment | null; parent; parent = (parent._item?.parent as Y.XmlFragment | undefined) ?? null) {
    around.push({ type: parent, name: parent instanceof Y.XmlElement ? parent.nodeName : "doc", attrs: parent instanceof Y.XmlElement ? parent.getAttributes() : {} });
  }
  return around;
}

function sharingOf(binding: ProsemirrorBinding): Sharing {
  let sharing = sharings.get(binding);
  if (!sharing) sharings.set(binding, (sharing = { moves: [], broken: false, tell: () => {} }));
  return sharing;
}

/** Notes the blocks a write of this member's moved: a shared block it removed whose node it made anew. */
export function noteMoves(binding: ProsemirrorBinding, written: Moves): void {
  const sharing = sharings.get(binding);
  if (!sharing || written.removed.length === 0 || written.made.length === 0) return;
  const removed = new Map(written.removed.map(([type, node]) => [node, type]));
  for (const [to, node] of written.made) {
    const from = removed.get(node);
    if (from && holdsSomething(node)) sharing.moves.push({ from, to, node, around: aroundOf(from) });
  }
  if (sharing.moves.length > MOVES_KEPT) sharing.moves.splice(0, sharing.moves.length - MOVES_KEPT);
}

/** Tells the binding of an editor that the shared content it shows does not fit its schema. */
export function contentBroken(state: EditorState): void {
  const binding = ySyncPluginKey.getState(state)?.binding as ProsemirrorBinding | undefined;
  if (binding) sharingOf(binding).broken = true;
}

/**
 * The shared fragment read as it stands, each type as its node whether or not it fits, and whether
 * it holds a type or a mark the schema does not know (written by a newer page), which is left out.
 * Answers the nodes read for each type.
 */
export function readShared(fragment: Y.XmlFragment, schema: Schema): { doc: PMNode; nodes: Map<Y.XmlFragment, PMNode>; unknown: boolean } {
  const nodes = new Map<Y.XmlFragment, PMNode>();
  let unknown = false;
  const read = (type: Y.XmlElement | Y.XmlText | Y.XmlHook): PMNode[] => {
    if (type instanceof Y.XmlText) {
      const delta = type.toDelta() as { insert: unknown; attributes?: Record<string, Record<string, unknown>> }[];
      return delta.flatMap(({ insert, attributes }) => {
        if (typeof insert !== "string") unknown = true;
        if (typeof insert !== "string" || insert.length === 0) return [];
        const marks = Object.entries(attributes ?? {}).flatMap(([name, attrs]) => {
          if (schema.marks[name]) return [schema.marks[name].create(attrs)];
          unknown = true;
          return [];
        });
        return [schema.text(insert, marks)];
      });
    }
    if (!(type instanceof Y.XmlElement) || !schema.nodes[type.nodeName]) {
      unknown = true;
      return [];
    }
    try {
      const node = schema.nodes[type.nodeName].create(type.getAttributes(), type.toArray().flatMap(read));
      nodes.set(type, node);
      return [node];
    } catch {
      unknown = true;
      return [];
    }
  };
  const doc = schema.topNodeType.create(null, fragment.toArray().flatMap(read));
  nodes.set(fragment, doc);
  return { doc, nodes, unknown };
}

// A document put in place of what the editor shows, as a change of the binding's own that no undo
// takes back; dispatched even where the editor already shows it, so that the binding writes it.
function put(view: EditorView, doc: PMNode): void {
  const { state } = view;
  const tr = state.tr.setMeta("addToHistory", false);
  const start = state.doc.content.findDiffStart(doc.content);
  if (start !== null) {
    const end = state.doc.content.findDiffEnd(doc.content)!;
    let endA = end.a;
    let endB = end.b;
    const overlap = start - Math.min(endA, endB);
    if (overlap > 0) {
      endA += overlap;
      endB += overlap;
    }
    tr.replace(start, endA, doc.slice(start, endB));
  }
  view.dispatch(tr);
}

// The shared document made to fit, then this member's moved blocks that lost their place put back,
// each written in turn: the blocks come back in shared types of their own, which another member's
// repair of the same content, removing what holds nothing, cannot take with it. The member is told
// where something of theirs had to go.
function repair(binding: ProsemirrorBinding, view: EditorView, sharing: Sharing, transaction: Y.Transaction | null): void {
  const died = sharing.moves.filter((move) => transaction !== null && move.to._item !== null && Y.isDeleted(transaction.deleteSet, move.to._item.id));
  const shared = readShared(binding.type, view.state.schema);
  // What this page cannot read is another page's to keep: the binding shows the rest and writes
  // nothing until the content fits again, hearing the others all along.
  if (shared.unknown) return;
  const { doc, dropped } = fitted(shared.doc);
  // The binding, which stopped writing at content it could not show, writes again.
  const paused = binding as unknown as { _invalidContentError: Error | null };
  paused._invalidContentError = null;
  put(view, doc);
  let lost: Move[] = [];
  if (died.length > 0) {
    const held = binding.mapping;
    const restored = restoreMoves(view.state.doc, died, (type) => {
      const node = held.get(type as never);
      return Array.isArray(node) ? undefined : node;
    });
    lost = restored.lost;
    const again = fitted(restored.doc);
    dropped.push(...again.dropped);
    if (restored.doc !== view.state.doc) put(view, again.doc);
  }
  const typeOf = new Map([...shared.nodes].map(([type, node]) => [node, type]));
  const client = binding.doc.clientID;
  if (lost.length > 0 || dropped.some((node) => { const type = typeOf.get(node); return type !== undefined && writtenBy(type, client); })) sharing.tell();
}

/**
 * Keeps an editor's binding sharing through content that does not fit: after each shared change
 * (or the first drawing) that left such content, the editor is taken to the shared document made to
 * fit, which it writes back. Answers what undoes it.
 */
export function keepSharing(binding: ProsemirrorBinding, view: EditorView, tell: () => void): () => void {
  const sharing = sharingOf(binding);
  sharing.tell = tell;
  const after = (transaction: Y.Transaction | null) => {
    if (sharing.broken && binding.prosemirrorView !== null) {
      sharing.broken = false;
      repair(binding, view, sharing, transaction);
    }
    sharing.moves = sharing.moves.filter((move) => standing(move.to));
  };
  const heard = binding._observeFunction;
  const observe: typeof heard = (events, transaction) => {
    heard(events, transaction);
    after(transaction);
  };
  binding.type.unobserveDeep(heard);
  binding.type.observeDeep(observe);
  after(null);
  return () => {
    binding.type.unobserveDeep(observe);
    sharings.delete(binding);
  };
}
