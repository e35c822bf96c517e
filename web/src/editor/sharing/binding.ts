// The shared document's binding to the editor, at the cost of the change rather than of the document.
// The binding's own steps compare every block of the document with the shared fragment after each
// change, and find a caret's shared position by walking every block before it, several times a key
// (its capture before each shared change, the undo's, the binding's and the caret's published to
// the room). Here a change that keeps the number of blocks updates the changed blocks alone, and a
// position inside a block is found from that block, which gives the same position as the walk from
// the start: the walk only adds the blocks' sizes on its way. Any other change is written over the
// whole fragment, by the write of reconcile.ts, which keeps a split block's text where it stood.
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import { AddMarkStep, AddNodeMarkStep, AttrStep, RemoveMarkStep, RemoveNodeMarkStep, ReplaceAroundStep, ReplaceStep } from "@tiptap/pm/transform";
import {
  absolutePositionToRelativePosition,
  ySyncPluginKey,
  yUndoPluginKey,
  type ProsemirrorBinding,
  type RelativeSelection,
} from "@tiptap/y-tiptap";
import * as Y from "yjs";
import { recorded, updateYFragment } from "./reconcile";
import { keepSharing, noteMoves } from "./repair";

type Mapping = ProsemirrorBinding["mapping"];
type Shared = Y.XmlElement | Y.XmlText | Y.XmlHook | Y.XmlFragment;

// For each binding's mapping, the shared type each node was last matched with, and the nodes matched
// with more than one shared type still standing: a node the document holds at two places (a block
// copied whole, a node the editor already holds inserted again). An entry is used only while the
// mapping still matches that type with that node, and for a node of two places only at its own.
type Owners = { owner: WeakMap<object, Shared>; several: WeakSet<object> };
const owners = new WeakMap<Mapping, Owners>();

function standing(type: Shared): boolean {
  return type._item === null || !type._item.deleted;
}

/** Keeps, beside the binding's mapping of shared types to nodes, the way back from a node. */
export function trackOwners(mapping: Mapping): void {
  if (owners.has(mapping)) return;
  const held: Owners = { owner: new WeakMap(), several: new WeakSet() };
  const set = mapping.set.bind(mapping);
  mapping.set = (type, node) => {
    const before = held.owner.get(node);
    if (before !== undefined && before !== type && standing(before) && mapping.get(before) === node) held.several.add(node);
    held.owner.set(node, type as Shared);
    return set(type, node);
  };
  owners.set(mapping, held);
}

/** Whether the mapping matches the shared fragment with this document as a whole. */
export function inStep(binding: Pick<ProsemirrorBinding, "mapping" | "type">, doc: PMNode): boolean {
  return binding.mapping.get(binding.type) === doc;
}

// The shared type the document's block at `index` stands for, when the mapping still says so. A
// node the document holds at two places is matched with the shared block at that index.
function ownerOf(mapping: Mapping, fragment: Y.XmlFragment, node: PMNode, index: number): Y.XmlElement | null {
  const held = owners.get(mapping);
  let type = held?.owner.get(node);
  if (held?.several.has(node)) type = fragment.get(index) as Shared | undefined;
  if (!(type instanceof Y.XmlElement) || type._item === null || type._item.parent !== fragment || mapping.get(type) !== node) return null;
  return type;
}

function typeOf(item: Y.Item | null | undefined): Shared | null {
  return item && item.content instanceof Y.ContentType ? (item.content.type as Shared) : null;
}

function parentOf(item: Y.Item | null): Shared | null {
  return item === null ? null : (item.parent as Shared);
}

function atType(n: Shared): Y.RelativePosition {
  return new Y.RelativePosition(n._item === null ? null : n._item.id, n._item === null ? Y.findRootTypeKey(n) : null, null);
}

// The binding's walk to a shared position, from the block `n` with `pos` counted from its start; null
// where the walk would have met something it does not expect.
function walkFrom(start: Shared, from: number, root: Y.XmlFragment, mapping: Mapping): Y.RelativePosition | null {
  let n: Shared | null = start;
  let pos = from;
  while (n !== null && n !== root) {
    if (n instanceof Y.XmlText) {
      if (n._length >= pos) return Y.createRelativePositionFromTypeIndex(n, pos, -1);
      pos -= n._length;
      if (n._item !== null && n._item.next !== null) n = typeOf(n._item.next);
      else {
        do {
          n = parentOf(n._item);
          pos--;
        } while (n !== root && n !== null && n._item !== null && n._item.next === null);
        if (n !== null && n !== root) n = n._item === null ? null : typeOf(n._item.next);
      }
    } else {
      const mapped = mapping.get(n);
      const size = mapped !== undefined && !Array.isArray(mapped) ? mapped.nodeSize : 0;
      if (n._first !== null && pos < size) {
        n = typeOf(n._first);
        pos--;
      } else {
        if (pos === 1 && n._length === 0 && size > 1) return atType(n);
        pos -= size;
        if (n._item !== null && n._item.next !== null) n = typeOf(n._item.next);
        else {
          if (pos === 0) {
            const parent: Shared | null = n._item === null ? n : parentOf(n._item);
            return parent === null ? null : atType(parent);
          }
          do {
            n = parentOf(n._item);
            if (n === null) return null;
            pos--;
          } while (n !== root && n._item?.next === null);
          if (n !== root) n = typeOf(n._item?.next);
        }
      }
    }
    if (n === null) return null;
    if (pos === 0 && n.constructor !== Y.XmlText && n !== root) {
      const item = n._item;
      const parent = parentOf(item);
      if (item === null || parent === null) return null;
      return new Y.RelativePosition(parent._item === null ? null : parent._item.id, parent._item === null ? Y.findRootTypeKey(parent) : null, item.id);
    }
  }
  return Y.createRelativePositionFromTypeIndex(root, root._length, -1);
}

/**
 * The shared position of `pos` in `doc`, as the binding's walk finds it: from the block that holds
 * it when the mapping is in step with `doc`, else by the walk.
 */
export function relativeAt(pos: number, root: Y.XmlFragment, mapping: Mapping, doc: PMNode): Y.RelativePosition {
  if (pos > 0 && pos < doc.content.size && mapping.get(root) === doc) {
    const $pos = doc.resolve(pos);
    if ($pos.depth > 0) {
      const block = ownerOf(mapping, root, $pos.node(1), $pos.index(0));
      const found = block && walkFrom(block, pos - $pos.before(1), root, mapping);
      if (found) return found;
    }
  }
  return absolutePositionToRelativePosition(pos, root, mapping);
}

/** The selection as the binding keeps it across shared changes. */
export function relativeSelection(binding: ProsemirrorBinding, state: EditorState): RelativeSelection {
  const selection = state.selection;
  const json: Record<string, unknown> = selection.toJSON();
  const type = typeof json.type === "string" ? json.type : "text";
  const depth = type === "nodeRange" && "depth" in selection && typeof selection.depth === "number" ? selection.depth : undefined;
  return {
    type,
    depth,
    anchor: relativeAt(selection.anchor, binding.type, binding.mapping, state.doc),
    head: relativeAt(selection.head, binding.type, binding.mapping, state.doc),
    absAnchor: selection.anchor,
    absHead: selection.head,
  };
}

// Where a document differs from the one the shared fragment was last made to match: nowhere outside
// [from, to] of the newer one, or unknown (base null).
type Changed = { base: PMNode | null; from: number; to: number };

const changedKey = new PluginKey<Changed>("sharedChanges");
const UNKNOWN: Changed = { base: null, from: 0, to: 0 };

// The range a step changed, in the document after it; null for a step of a kind not known here.
function stepRange(step: unknown): [number, number] | null {
  if (step instanceof ReplaceStep || step instanceof ReplaceAroundStep) {
    let from = Infinity;
    let to = -Infinity;
    step.getMap().forEach((_a, _b, start, end) => {
      from = Math.min(from, start);
      to = Math.max(to, end);
    });
    // A step that moves nothing still changed what it replaced.
    return from <= to ? [from, to] : [step.from, step.from];
  }
  if (step instanceof AddMarkStep || step instanceof RemoveMarkStep) return [step.from, step.to];
  if (step instanceof AttrStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep) return [step.pos, step.pos + 1];
  return null;
}

function changedBy(tr: Transaction, held: Changed, synced: unknown): Changed {
  let from = Infinity;
  let to = -Infinity;
  let base: PMNode;
  if (synced === tr.before) base = tr.before;
  else if (held.base !== null && held.base === synced) {
    base = held.base;
    from = tr.mapping.map(held.from, -1);
    to = tr.mapping.map(held.to, 1);
  } else return UNKNOWN;
  for (let i = 0; i < tr.steps.length; i++) {
    const range = stepRange(tr.steps[i]);
    if (!range) return UNKNOWN;
    const rest = tr.mapping.slice(i + 1);
    from = Math.min(from, rest.map(range[0], -1));
    to = Math.max(to, rest.map(range[1], 1));
  }
  return { base, from, to };
}

/** The plugin that follows where the document changed since the shared fragment last matched it. */
export function changesPlugin(): Plugin<Changed> {
  return new Plugin<Changed>({
    key: changedKey,
    state: {
      init: () => UNKNOWN,
      apply: (tr, held, before) => {
        if (!tr.docChanged) return held;
        const binding = ySyncPluginKey.getState(before)?.binding as ProsemirrorBinding | undefined;
        return binding ? changedBy(tr, held, binding.mapping.get(binding.type)) : UNKNOWN;
      },
    },
  });
}

// The index of the block that holds `pos`, or of the one before it when `pos` is between two.
function blockAt(doc: PMNode, pos: number, side: -1 | 1): number {
  const $pos = doc.resolve(Math.max(0, Math.min(pos, doc.content.size)));
  const index = $pos.index(0);
  if ($pos.depth === 0 && side < 0) return Math.max(0, index - 1);
  return Math.min(index, doc.childCount - 1);
}

/**
 * Brings the shared fragment up to `doc` by updating the blocks that changed since `base`, the
 * document it last matched; false, having changed nothing, where the blocks are not one for one.
 */
export function updateChanged(binding: ProsemirrorBinding, doc: PMNode, changed: Changed): boolean {
  const base = changed.base;
  if (base === null || !inStep(binding, base) || doc.childCount === 0 || base.childCount === 0 || changed.from > changed.to) return false;
  const first = blockAt(doc, changed.from, -1);
  const last = blockAt(doc, changed.to, 1);
  const after = doc.childCount - 1 - last;
  if (last < first || base.childCount - after - first !== last - first + 1) return false;
  // The blocks around the change are the base's own.
  if (first > 0 && base.child(first - 1) !== doc.child(first - 1)) return false;
  if (after > 0 && base.child(base.childCount - after) !== doc.child(last + 1)) return false;
  const pairs: [Y.XmlElement, PMNode][] = [];
  for (let i = first; i <= last; i++) {
    const was = base.child(i);
    const now = doc.child(i);
    if (was === now) continue;
    const type = ownerOf(binding.mapping, binding.type, was, i);
    if (!type || type.nodeName !== now.type.name) return false;
    pairs.push([type, now]);
  }
  binding.doc.transact(() => {
    for (const [type, node] of pairs) updateYFragment(binding.doc, type, node, binding);
    binding.mapping.set(binding.type, doc);
  }, ySyncPluginKey);
  return true;
}

/** Brings the whole shared fragment up to `doc`, keeping each shared block's text where it stands. */
export function updateWhole(binding: ProsemirrorBinding, doc: PMNode): void {
  binding.doc.transact(() => updateYFragment(binding.doc, binding.type, doc, binding), ySyncPluginKey);
}

type Held = { hasSharedContent: boolean };

/**
 * Makes the binding's per-change steps cost what the change does: its update of the fragment and the
 * selections it keeps, before each shared change and with its own. `writing` tells while the binding
 * writes this editor's own change, whose selection it keeps after the change.
 */
export function quicken(binding: ProsemirrorBinding, view: { state: EditorState }, writing: () => boolean): () => void {
  const held = binding as unknown as Held;
  trackOwners(binding.mapping);
  const whole = binding._prosemirrorChanged.bind(binding);
  binding._prosemirrorChanged = (doc: PMNode) => {
    const sync = ySyncPluginKey.getState(view.state);
    if (binding.invalidContentError !== null || sync?.snapshot != null || sync?.prevSnapshot != null) return whole(doc);
    const changed = changedKey.getState(view.state) ?? UNKNOWN;
    let done = false;
    // In a transaction of its own, as the binding's is, so that the selection kept is cleared with it.
    const written = recorded(() =>
      binding.doc.transact(() => {
        if (!inStep(binding, doc) && !updateChanged(binding, doc, changed)) updateWhole(binding, doc);
        held.hasSharedContent ||= binding.type.length > 0;
        binding.beforeTransactionSelection = relativeSelection(binding, view.state);
        done = true;
      }, ySyncPluginKey),
    );
    noteMoves(binding, written);
    if (!done) whole(doc);
  };
  // The selection before a shared change, taken as the change starts, against the mapping as it is
  // then. While this editor's own change is written, the selection taken is the one after it.
  const before = () => {
    if (writing() || binding.invalidContentError !== null || binding.beforeTransactionSelection !== null || binding.prosemirrorView == null) return;
    binding.beforeTransactionSelection = relativeSelection(binding, view.state);
  };
  binding.doc.off("beforeAllTransactions", binding.beforeAllTransactions);
  binding.doc.on("beforeAllTransactions", before);
  return () => binding.doc.off("beforeAllTransactions", before);
}

/** The undo plugin's state with the selection before each change kept by `relativeSelection`. */
function quickenUndo(plugin: Plugin): void {
  const field = plugin.spec.state;
  if (!field) return;
  field.apply = (_tr, value, before, state) => {
    const binding = ySyncPluginKey.getState(state)?.binding as ProsemirrorBinding | undefined;
    const mappable = binding && binding.invalidContentError === null;
    return {
      ...value,
      prevSel: mappable ? relativeSelection(binding, before) : value.prevSel,
      hasUndoOps: value.undoManager.undoStack.length > 0,
      hasRedoOps: value.undoManager.redoStack.length > 0,
    };
  };
}

/**
 * The shared editing's plugins, with the binding's per-change steps made to cost what the change
 * does, and sharing kept through content that does not fit (repair.ts); `tell` says to the member
 * that something of theirs could not be kept.
 */
export function quickenedPlugins(plugins: Plugin[], tell: () => void): Plugin[] {
  const sync = plugins.find((plugin) => plugin.spec.key === ySyncPluginKey);
  if (!sync?.spec.view) return plugins;
  for (const plugin of plugins) if (plugin.spec.key === yUndoPluginKey) quickenUndo(plugin);
  const view = sync.spec.view;
  sync.spec.view = (editorView) => {
    const binding = ySyncPluginKey.getState(editorView.state)?.binding as ProsemirrorBinding | undefined;
    if (binding) trackOwners(binding.mapping);
    const inner = view(editorView);
    let writing = false;
    const quick = binding ? quicken(binding, editorView, () => writing) : () => {};
    const kept = binding ? keepSharing(binding, editorView, tell) : () => {};
    const release = () => {
      kept();
      quick();
    };
    return {
      update: (v, prev) => {
        writing = true;
        try {
          inner.update?.(v, prev);
        } finally {
          writing = false;
        }
      },
      destroy: () => {
        release();
        inner.destroy?.();
      },
    };
  };
  return [changesPlugin(), ...plugins];
}
