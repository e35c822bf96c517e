// The binding's write of a document into the shared fragment (`updateYFragment` of @tiptap/y-tiptap
// 3.3.1, step for step, so that it writes the same updates), with one rule changed: where blocks
// were added or removed around a shared block, the shared block goes on as the new block that keeps
// most of its text, not as the first one. The binding's own rule pairs blocks by their place: Enter
// at the start of "one" made its shared block the empty one before it and wrote "one" anew, so a
// member's concurrent typing in "one" landed in the empty block.
//
// It also tells who asks (`Moves`) which shared blocks it removed and made, so that a block moved by
// a sink, a lift or a wrap can be found again should a concurrent change delete the place it went to.
import type { Mark, Node as PMNode, Schema } from "@tiptap/pm/model";
import { updateYFragment as stockUpdate, ySyncPluginKey, type ProsemirrorBinding } from "@tiptap/y-tiptap";
import * as Y from "yjs";

type Mapping = ProsemirrorBinding["mapping"];
type Meta = { mapping: Mapping; isOMark: Map<unknown, boolean> };
type Source = { transact: (f: () => void, origin?: unknown) => unknown };
type Child = Y.XmlElement | Y.XmlText | Y.XmlHook;
type PChild = PMNode | PMNode[];

/** What a write removed and made, each shared element with the node it stood for. */
export type Moves = { removed: [Y.XmlElement, PMNode][]; made: [Y.XmlElement, PMNode][] };

let recording: Moves | null = null;

/** Runs a write, answering the shared elements it removed and made. */
export function recorded(write: () => void): Moves {
  const outer = recording;
  const moves: Moves = { removed: [], made: [] };
  recording = moves;
  try {
    write();
  } finally {
    recording = outer;
  }
  return moves;
}

function normalize(node: PMNode): PChild[] {
  const out: PChild[] = [];
  const children = node.content.content;
  for (let i = 0; i < children.length; i++) {
    if (children[i].isText) {
      const run: PMNode[] = [];
      while (i < children.length && children[i].isText) run.push(children[i++]);
      i--;
      out.push(run);
    } else out.push(children[i]);
  }
  return out;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function equalAttrs(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = Object.keys(a).filter((key) => a[key] !== null);
  let eq = keys.length === Object.keys(b).filter((key) => b[key] !== null).length;
  for (let i = 0; i < keys.length && eq; i++) {
    const key = keys[i];
    const l = a[key];
    const r = b[key];
    eq = key === "ychange" || l === r || (isObject(l) && isObject(r) && equalAttrs(l, r));
  }
  return eq;
}

function mappedIdentity(mapped: PMNode | PMNode[] | undefined, p: PChild): boolean {
  return mapped === p || (Array.isArray(mapped) && Array.isArray(p) && mapped.length === p.length && mapped.every((a, i) => p[i] === a));
}

function matchName(y: Y.XmlElement, p: PChild): p is PMNode {
  return !Array.isArray(p) && y.nodeName === p.type.name;
}

// The marks' attributes as the shared text holds them; every mark of these schemas excludes its
// own kind, so each is held under its name.
function marksToAttributes(marks: readonly Mark[], meta: Meta): Record<string, unknown> {
  const attrs: Record<string, unknown> = {};
  for (const mark of marks) {
    if (mark.type.name === "ychange") continue;
    if (!meta.isOMark.has(mark.type)) meta.isOMark.set(mark.type, !mark.type.excludes(mark.type));
    attrs[mark.type.name] = mark.attrs;
  }
  return attrs;
}

/** Whether a schema's marks can all be written here: none may overlap one of its own kind. */
export function writable(schema: Schema): boolean {
  return Object.values(schema.marks).every((mark) => mark.excludes(mark));
}

function equalText(y: Y.XmlText, p: PMNode[]): boolean {
  const delta = y.toDelta() as { insert: unknown; attributes?: Record<string, unknown> }[];
  return (
    delta.length === p.length &&
    delta.every(
      (d, i) =>
        d.insert === p[i].text &&
        Object.keys(d.attributes ?? {}).length === p[i].marks.length &&
        Object.entries(d.attributes ?? {}).every(([name, attr]) => {
          const mark = p[i].marks.find((m) => m.type.name === name);
          return mark !== undefined && equalAttrs(attr as Record<string, unknown>, mark.attrs);
        }),
    )
  );
}

function equalTypeNode(y: Child, p: PChild, mapping?: Mapping): boolean {
  if (y instanceof Y.XmlElement && matchName(y, p)) {
    const content = normalize(p);
    return (
      y._length === content.length &&
      equalAttrs(y.getAttributes(), p.attrs) &&
      y.toArray().every((child, i) => mappedIdentity(mapping?.get(child), content[i]) || equalTypeNode(child, content[i], mapping))
    );
  }
  return y instanceof Y.XmlText && Array.isArray(p) && equalText(y, p);
}

function childEquality(y: Y.XmlElement, p: PMNode, meta: Meta): { factor: number; mapped: boolean } {
  const ys = y.toArray();
  const ps = normalize(p);
  const min = Math.min(ys.length, ps.length);
  let left = 0;
  let right = 0;
  let mapped = false;
  for (; left < min; left++) {
    if (mappedIdentity(meta.mapping.get(ys[left]), ps[left])) mapped = true;
    else if (!equalTypeNode(ys[left], ps[left], meta.mapping)) break;
  }
  for (; left + right < min; right++) {
    const ry = ys[ys.length - right - 1];
    const rp = ps[ps.length - right - 1];
    if (mappedIdentity(meta.mapping.get(ry), rp)) mapped = true;
    else if (!equalTypeNode(ry, rp, meta.mapping)) break;
  }
  return { factor: left + right, mapped };
}

function deleteMapping(meta: Meta, type: unknown): void {
  if (type instanceof Y.XmlFragment || type instanceof Y.Text || type instanceof Y.XmlHook) meta.mapping.delete(type as never);
}

function createText(nodes: PMNode[], meta: Meta): Y.XmlText {
  const type = new Y.XmlText();
  type.applyDelta(nodes.map((node) => ({ insert: node.text ?? "", attributes: marksToAttributes(node.marks, meta) })));
  meta.mapping.set(type, nodes);
  return type;
}

function createElement(node: PMNode, meta: Meta): Y.XmlElement {
  const type = new Y.XmlElement(node.type.name);
  for (const key in node.attrs) {
    const value = node.attrs[key];
    if (value !== null && key !== "ychange") type.setAttribute(key, value);
  }
  type.insert(0, normalize(node).map((child) => createType(child, meta)));
  meta.mapping.set(type, node);
  recording?.made.push([type, node]);
  return type;
}

function createType(p: PChild, meta: Meta): Y.XmlElement | Y.XmlText {
  return Array.isArray(p) ? createText(p, meta) : createElement(p, meta);
}

// The text as the shared type holds it, after the binding's marks' attributes are cleared.
function textOf(y: Y.XmlText): { str: string; nAttrs: Record<string, null> } {
  let str = "";
  const nAttrs: Record<string, null> = {};
  for (let n = y._start; n !== null; n = n.right) {
    if (n.deleted) continue;
    if (n.countable && n.content instanceof Y.ContentString) str += n.content.str;
    else if (n.content instanceof Y.ContentFormat) nAttrs[n.content.key] = null;
  }
  return { str, nAttrs };
}

const HIGH = /[\uD800-\uDBFF]/;
const LOW = /[\uDC00-\uDFFF]/;

// The common start and end of two texts, never splitting a surrogate pair.
function simpleDiff(a: string, b: string): { index: number; remove: number; insert: string } {
  let left = 0;
  let right = 0;
  while (left < a.length && left < b.length && a[left] === b[left]) left++;
  if (left > 0 && HIGH.test(a[left - 1])) left--;
  while (right + left < a.length && right + left < b.length && a[a.length - right - 1] === b[b.length - right - 1]) right++;
  if (right > 0 && LOW.test(a[a.length - right])) right--;
  return { index: left, remove: a.length - left - right, insert: b.slice(left, b.length - right) };
}

function updateText(y: Y.XmlText, nodes: PMNode[], meta: Meta): void {
  meta.mapping.set(y, nodes);
  const { nAttrs, str } = textOf(y);
  const content = nodes.map((p) => ({ insert: p.text ?? "", attributes: Object.assign({}, nAttrs, marksToAttributes(p.marks, meta)) }));
  const { insert, remove, index } = simpleDiff(str, content.map((c) => c.insert).join(""));
  y.delete(index, remove);
  y.insert(index, insert);
  y.applyDelta(content.map((c) => ({ retain: c.insert.length, attributes: c.attributes })));
}

function deleteChildren(parent: Y.XmlFragment, index: number, length: number, meta: Meta): void {
  if (length <= 0) return;
  for (const type of parent.slice(index, index + length)) {
    if (type instanceof Y.XmlElement) {
      const node = meta.mapping.get(type);
      if (node !== undefined && !Array.isArray(node)) recording?.removed.push([type, node]);
    }
    deleteMapping(meta, type);
  }
  parent.delete(index, length);
}

function insertChildren(parent: Y.XmlFragment, index: number, ps: PChild[], start: number, end: number, meta: Meta): void {
  if (start >= end) return;
  const children = [];
  for (let i = start; i < end; i++) children.push(createType(ps[i], meta));
  parent.insert(index, children);
}

function updateMatching(y: Source, child: Child, p: PChild, meta: Meta): boolean {
  if (child instanceof Y.XmlText && Array.isArray(p)) {
    if (equalText(child, p)) meta.mapping.set(child, p);
    else updateText(child, p, meta);
    return true;
  }
  if (child instanceof Y.XmlElement && matchName(child, p)) {
    if (equalTypeNode(child, p, meta.mapping)) meta.mapping.set(child, p);
    else update(y, child, p, meta);
    return true;
  }
  return false;
}

type Anchor = { yIndex: number; pIndex: number; yChild: Child };

function anchorsOf(ys: Child[], ps: PChild[], meta: Meta): Anchor[] {
  const indices = new Map<PChild, number>();
  ps.forEach((p, i) => {
    if (!indices.has(p)) indices.set(p, i);
  });
  const candidates: Anchor[] = [];
  ys.forEach((yChild, yIndex) => {
    const mapped = meta.mapping.get(yChild);
    const pIndex = mapped === undefined ? undefined : indices.get(mapped);
    if (pIndex !== undefined && mappedIdentity(mapped, ps[pIndex])) candidates.push({ yIndex, pIndex, yChild });
  });
  if (candidates.length === 0) return [];
  // The longest increasing run keeps the most mapped children in their shared order.
  const predecessors: number[] = [];
  const tails: number[] = [];
  for (let i = 0; i < candidates.length; i++) {
    let low = 0;
    let high = tails.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (candidates[tails[middle]].pIndex < candidates[i].pIndex) low = middle + 1;
      else high = middle;
    }
    predecessors[i] = low > 0 ? tails[low - 1] : -1;
    tails[low] = i;
  }
  const anchors: Anchor[] = [];
  for (let i = tails[tails.length - 1]; i !== -1; i = predecessors[i]) anchors.push(candidates[i]);
  return anchors.reverse();
}

function plainOfNode(p: PChild): string {
  return Array.isArray(p) ? p.map((n) => n.text ?? "").join("") : p.textContent;
}

// What two texts share at their start and at their end: the letters of `a` an update to `b` keeps.
function kept(a: string, b: string): number {
  return a.length - simpleDiff(a, b).remove;
}

// How many letters of a shared child an update to `p` keeps in place, pairing their children by
// place as the update does: a run of text keeps what it shares with the new one at both ends, a
// block that already holds `p` all its letters. -1 where the two cannot be paired at all.
function keeps(y: Child, p: PChild, meta: Meta): number {
  if (y instanceof Y.XmlText && Array.isArray(p)) return kept(textOf(y).str, plainOfNode(p));
  if (!(y instanceof Y.XmlElement) || !matchName(y, p)) return -1;
  if (equalTypeNode(y, p, meta.mapping)) return p.textContent.length;
  const inner = y.toArray() as Child[];
  const content = normalize(p);
  let sum = 0;
  for (let i = 0; i < Math.min(inner.length, content.length); i++) sum += Math.max(0, keeps(inner[i], content[i], meta));
  return sum;
}

// The letters a shared child holds.
function lettersOf(y: Child): number {
  if (y instanceof Y.XmlText) return textOf(y).str.length;
  return y instanceof Y.XmlElement ? y.toArray().reduce((sum, child) => sum + lettersOf(child as Child), 0) : 0;
}

// Whether updating a shared child to `p` keeps every letter it holds in place.
function keepsAll(y: Child, p: PChild, meta: Meta): boolean {
  const letters = lettersOf(y);
  return letters > 0 && keeps(y, p, meta) === letters;
}

/**
 * Where one shared child stands among several new nodes (a split, a paste) or several shared
 * children among one node (a join), the pair in which the shared child keeps every letter in place,
 * when that keeps more letters than the pair by place, the first with the first; else null.
 */
function pairKeepingText(ys: Child[], yStart: number, yEnd: number, ps: PChild[], pStart: number, pEnd: number, meta: Meta): [number, number] | null {
  const m = yEnd - yStart;
  const n = pEnd - pStart;
  if (m === n || Math.min(m, n) !== 1 || keepsAll(ys[yStart], ps[pStart], meta)) return null;
  let best: [number, number] | null = null;
  let most = Math.max(0, keeps(ys[yStart], ps[pStart], meta));
  for (let k = 1; k < Math.max(m, n); k++) {
    const [i, j] = m === 1 ? [yStart, pStart + k] : [yStart + k, pStart];
    if (!keepsAll(ys[i], ps[j], meta)) continue;
    const letters = lettersOf(ys[i]);
    if (letters > most) {
      most = letters;
      best = [i, j];
    }
  }
  return best;
}

function reconcileUnanchored(y: Source, parent: Y.XmlFragment, ps: PChild[], ys: Child[], yStart: number, yEnd: number, pStart: number, pEnd: number, meta: Meta): void {
  const pair = pairKeepingText(ys, yStart, yEnd, ps, pStart, pEnd, meta);
  if (pair) {
    // The children before the pair and after it go or are made, the pair is updated.
    const [i, j] = pair;
    deleteChildren(parent, pStart, i - yStart, meta);
    insertChildren(parent, pStart, ps, pStart, j, meta);
    updateMatching(y, ys[i], ps[j], meta);
    deleteChildren(parent, j + 1, yEnd - i - 1, meta);
    insertChildren(parent, j + 1, ps, j + 1, pEnd, meta);
    return;
  }
  const matching = Math.min(yEnd - yStart, pEnd - pStart);
  for (let i = 0; i < matching; i++) {
    if (!updateMatching(y, ys[yStart + i], ps[pStart + i], meta)) {
      deleteChildren(parent, pStart + i, 1, meta);
      insertChildren(parent, pStart + i, ps, pStart + i, pStart + i + 1, meta);
    }
  }
  deleteChildren(parent, pStart + matching, yEnd - yStart - matching, meta);
  insertChildren(parent, pStart + matching, ps, pStart + matching, pEnd, meta);
}

function reconcileMapped(y: Source, parent: Y.XmlFragment, ps: PChild[], ys: Child[], meta: Meta): boolean {
  const anchors = anchorsOf(ys, ps, meta);
  if (
    anchors.length < 2 ||
    !anchors.some((a) => a.yIndex !== a.pIndex) ||
    anchors.some((a) => {
      const p = ps[a.pIndex];
      return !((a.yChild instanceof Y.XmlText && Array.isArray(p)) || (a.yChild instanceof Y.XmlElement && !Array.isArray(p)));
    })
  )
    return false;
  let yIndex = 0;
  let pIndex = 0;
  for (const anchor of anchors) {
    reconcileUnanchored(y, parent, ps, ys, yIndex, anchor.yIndex, pIndex, anchor.pIndex, meta);
    updateMatching(y, anchor.yChild, ps[anchor.pIndex], meta);
    yIndex = anchor.yIndex + 1;
    pIndex = anchor.pIndex + 1;
  }
  reconcileUnanchored(y, parent, ps, ys, yIndex, ys.length, pIndex, ps.length, meta);
  return true;
}

const writables = new WeakMap<Schema, boolean>();

/**
 * Updates a shared fragment to match a node, keeping its mapped children; through the binding's own
 * write for a schema with marks that overlap their own kind, which this one does not hold apart.
 */
export function updateYFragment(y: Source, fragment: Y.XmlFragment, pNode: PMNode, meta: Meta): void {
  const schema = pNode.type.schema;
  let known = writables.get(schema);
  if (known === undefined) writables.set(schema, (known = writable(schema)));
  if (known) update(y, fragment, pNode, meta);
  else stockUpdate(y, fragment, pNode, meta as never);
}

function update(y: Source, fragment: Y.XmlFragment, pNode: PMNode, meta: Meta): void {
  if (fragment instanceof Y.XmlElement && fragment.nodeName !== pNode.type.name) throw new Error("node name mismatch!");
  meta.mapping.set(fragment, pNode);
  if (fragment instanceof Y.XmlElement) {
    const yAttrs = fragment.getAttributes();
    const pAttrs = pNode.attrs;
    for (const key in pAttrs) {
      if (pAttrs[key] === null) {
        fragment.removeAttribute(key);
        continue;
      }
      if (yAttrs[key] !== pAttrs[key] && key !== "ychange") fragment.setAttribute(key, pAttrs[key]);
    }
    for (const key in yAttrs) if (pAttrs[key] === undefined) fragment.removeAttribute(key);
  }
  const ps = normalize(pNode);
  const pCount = ps.length;
  const ys = fragment.toArray() as Child[];
  const yCount = ys.length;
  const min = Math.min(pCount, yCount);
  let reconciled = false;
  y.transact(() => {
    reconciled = reconcileMapped(y, fragment, ps, ys, meta);
  }, ySyncPluginKey);
  if (reconciled) return;
  let left = 0;
  let right = 0;
  for (; left < min; left++) {
    if (mappedIdentity(meta.mapping.get(ys[left]), ps[left])) continue;
    if (!equalTypeNode(ys[left], ps[left], meta.mapping)) break;
    meta.mapping.set(ys[left], ps[left]);
  }
  for (; right + left + 1 < min; right++) {
    const ry = ys[yCount - right - 1];
    const rp = ps[pCount - right - 1];
    if (mappedIdentity(meta.mapping.get(ry), rp)) continue;
    if (!equalTypeNode(ry, rp, meta.mapping)) break;
    meta.mapping.set(ry, rp);
  }
  y.transact(() => {
    while (yCount - left - right > 0 && pCount - left - right > 0) {
      const leftY = ys[left];
      const leftP = ps[left];
      const rightY = ys[yCount - right - 1];
      const rightP = ps[pCount - right - 1];
      if (leftY instanceof Y.XmlText && Array.isArray(leftP)) {
        if (!equalText(leftY, leftP)) updateText(leftY, leftP, meta);
        left += 1;
        continue;
      }
      let updateLeft = leftY instanceof Y.XmlElement && matchName(leftY, leftP);
      let updateRight = rightY instanceof Y.XmlElement && matchName(rightY, rightP);
      if (updateLeft && updateRight && leftY instanceof Y.XmlElement && rightY instanceof Y.XmlElement && !Array.isArray(leftP) && !Array.isArray(rightP)) {
        const l = childEquality(leftY, leftP, meta);
        const r = childEquality(rightY, rightP, meta);
        // Mapped child identity is stronger evidence than equal content when choosing a side.
        if (l.mapped && !r.mapped) updateRight = false;
        else if (!l.mapped && r.mapped) updateLeft = false;
        else if (l.factor < r.factor) updateLeft = false;
        // Alike by both, where one shared child is left for several nodes or several for one, the
        // side that keeps every letter of its shared child in place when the other does not and that
        // keeps more.
        else if (l.factor === r.factor && (leftY === rightY || leftP === rightP) && keepsAll(rightY, rightP, meta) && !keepsAll(leftY, leftP, meta) && keeps(rightY, rightP, meta) > keeps(leftY, leftP, meta)) updateLeft = false;
        else updateRight = false;
      }
      if (updateLeft && leftY instanceof Y.XmlElement && !Array.isArray(leftP)) {
        update(y, leftY, leftP, meta);
        left += 1;
        continue;
      }
      if (updateRight && rightY instanceof Y.XmlElement && !Array.isArray(rightP)) {
        update(y, rightY, rightP, meta);
        right += 1;
        continue;
      }
      deleteChildren(fragment, left, 1, meta);
      fragment.insert(left, [createType(leftP, meta)]);
      left += 1;
    }
    const deleted = yCount - left - right;
    if (yCount === 1 && pCount === 0 && ys[0] instanceof Y.XmlText) {
      // The text type is kept, so that an empty block's positions still resolve.
      deleteMapping(meta, ys[0]);
      ys[0].delete(0, ys[0].length);
    } else if (deleted > 0) deleteChildren(fragment, left, deleted, meta);
    if (left + right >= pCount) return;
    insertChildren(fragment, left, ps, left, pCount - right, meta);
  }, ySyncPluginKey);
}
