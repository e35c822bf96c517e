// Members sharing one document on this page, each with an editor and a shared document of its own,
// whose updates reach the others only when the script delivers them, in any order. The same script
// runs twice, through the page's binding (`sharedExtensions`) and through the stock one, and after
// each step the lab checks that every member's editor shows its own shared document, that members
// holding every update show the same, and, while the stock binding is sound, that both runs hold
// the same. `window.sharedLab` runs given scripts and seeded random ones.
import { Editor, type AnyExtension } from "@tiptap/core";
import Collaboration from "@tiptap/extension-collaboration";
import { Fragment, type Node as PMNode } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";
import { Transform } from "@tiptap/pm/transform";
import { ySyncPluginKey, yUndoPluginKey, type ProsemirrorBinding } from "@tiptap/y-tiptap";
import { Awareness } from "y-protocols/awareness";
import * as Y from "yjs";
import { direction } from "../../src/editor/direction";
import { pageExtensions, pageSchema } from "../../src/editor/extensions";
import { markdownCodec } from "../../src/editor/markdown";
import { sharedEditorOptions, sharedExtensions } from "../../src/editor/shared";
import { putText } from "../../src/editor/sharing/fragments";
import { seeded, type Random } from "../random";
import { madeText } from "./letters";

const FIELD = "page";
const WIRE = "wire";
const schema = pageSchema();
const codec = markdownCodec(schema);

/** A place in a member's document: a position, or where a text starts there (plus `offset`). */
export type At = number | { text: string; offset?: number };

/** One step of a script; `m` is the member who takes it. */
export type Step =
  | { m: number; kind: "type"; at: At; text: string }
  | { m: number; kind: "key"; key: string; from?: At; to?: At }
  | { m: number; kind: "paste"; from: At; to: At; html: string }
  | { m: number; kind: "copy"; first: number; last: number; at: number }
  | { m: number; kind: "outside"; markdown: string }
  | { kind: "deliver"; to: number; picks: number[] }
  | { kind: "sync" };

export type Script = { markdown: string; members: number; steps: Step[] };

type Member = { id: number; doc: Y.Doc; editor: Editor; element: HTMLElement; inbox: Uint8Array[]; errors: number; told: number; log: Uint8Array[] };
type World = { members: Member[]; stock: boolean };

function member(id: number, seed: Uint8Array, stock: boolean, world: World): Member {
  const doc = new Y.Doc();
  doc.clientID = id;
  Y.applyUpdate(doc, seed, WIRE);
  const element = document.createElement("div");
  document.getElementById("members")!.append(element);
  const m = { id, doc, element, inbox: [], errors: 0, told: 0, log: [seed] } as unknown as Member;
  const shared: AnyExtension[] = stock
    ? [Collaboration.configure({ document: doc, field: FIELD })]
    : sharedExtensions({ document: doc, awareness: new Awareness(doc), field: FIELD, ready: true, writer: { member: `m${id}`, name: `Member ${id}`, color: "#225588" } }, () => m.told++);
  m.editor = new Editor({
    element,
    extensions: [...pageExtensions({ undo: false }), ...shared, direction],
    // The stock run keeps the page's earlier answer: the editor goes on alone.
    ...(stock
      ? {
          enableContentCheck: true,
          onContentError: ({ disableCollaboration }: { disableCollaboration: () => void }) => {
            m.errors++;
            disableCollaboration();
          },
        }
      : {
          ...sharedEditorOptions,
          onContentError: (props: Parameters<typeof sharedEditorOptions.onContentError>[0]) => {
            m.errors++;
            sharedEditorOptions.onContentError(props);
          },
        }),
  });
  doc.on("update", (update: Uint8Array, origin: unknown) => {
    if (origin === WIRE) return;
    m.log.push(update);
    for (const other of world.members) if (other !== m) other.inbox.push(update);
  });
  return m;
}

function open(markdown: string, count: number, stock: boolean): World {
  const writer = new Y.Doc();
  writer.clientID = 100;
  putText(writer, FIELD, "page", markdown);
  const seed = Y.encodeStateAsUpdate(writer);
  const world: World = { members: [], stock };
  for (let i = 0; i < count; i++) world.members.push(member(i + 1, seed, stock, world));
  return world;
}

function close(world: World): void {
  for (const m of world.members) {
    m.editor.destroy();
    m.element.remove();
    m.doc.destroy();
  }
}

function resolve(doc: PMNode, at: At): number {
  if (typeof at === "number") return Math.max(0, Math.min(at, doc.content.size));
  let found = -1;
  doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(at.text)) found = pos + node.text!.indexOf(at.text) + (at.offset ?? 0);
  });
  if (found < 0) throw new Error(`no "${at.text}" in ${codec.write(doc)}`);
  return found;
}

const CODES: Record<string, number> = { Enter: 13, Backspace: 8, Tab: 9, Delete: 46 };

// A key as the browser hands it to the editor's keymaps; whether one took it.
function press(editor: Editor, key: string): boolean {
  const parts = key.split("-");
  const name = parts.pop()!;
  const event = new KeyboardEvent("keydown", {
    key: name,
    code: name.length === 1 ? `Key${name.toUpperCase()}` : name,
    keyCode: CODES[name] ?? name.toUpperCase().charCodeAt(0),
    ctrlKey: parts.includes("Mod"),
    shiftKey: parts.includes("Shift"),
    bubbles: true,
    cancelable: true,
  });
  return editor.view.someProp("handleKeyDown", (handle) => handle(editor.view, event)) ?? false;
}

function select(editor: Editor, from: number, to = from): void {
  const { doc } = editor.state;
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.between(doc.resolve(from), doc.resolve(to))));
}

// An update taken in by a member, kept in its log.
function take(m: Member, update: Uint8Array): void {
  m.log.push(update);
  Y.applyUpdate(m.doc, update, WIRE);
}

// Whether a member's shared document is the one its log of updates (the first text, what it sent
// and what it took in) makes. Yjs's undo can leave it otherwise: an item it puts back lands where
// the same update puts it elsewhere, so the others, given that update, hold another text.
function madeByItsLog(m: Member): boolean {
  const again = new Y.Doc();
  again.clientID = 999;
  for (const update of m.log) Y.applyUpdate(again, update);
  const same = JSON.stringify(again.getXmlFragment(FIELD).toJSON()) === JSON.stringify(m.doc.getXmlFragment(FIELD).toJSON());
  again.destroy();
  return same;
}

function apply(world: World, step: Step): void {
  applyStep(world, step);
  // Each step its own entry of the undo history, whatever time it took: the shared undo joins the
  // changes of half a second, which would join steps by how fast the machine took them.
  if ("m" in step) yUndoPluginKey.getState(world.members[step.m].editor.state)?.undoManager.stopCapturing();
}

function applyStep(world: World, step: Step): void {
  if (step.kind === "sync") {
    for (let round = 0; world.members.some((m) => m.inbox.length > 0); round++) {
      if (round > 50) throw new Error("the members never settled");
      for (const m of world.members) for (const update of m.inbox.splice(0)) take(m, update);
    }
    return;
  }
  if (step.kind === "deliver") {
    const m = world.members[step.to];
    for (const pick of step.picks) {
      if (m.inbox.length === 0) break;
      const [update] = m.inbox.splice(pick % m.inbox.length, 1);
      take(m, update);
    }
    return;
  }
  const { editor, doc } = world.members[step.m];
  if (!editor.isEditable && step.kind !== "outside") return;
  const pm = editor.state.doc;
  switch (step.kind) {
    case "type": {
      select(editor, resolve(pm, step.at));
      for (const ch of step.text) editor.view.dispatch(editor.state.tr.insertText(ch));
      return;
    }
    case "key":
      if (step.from !== undefined) select(editor, resolve(pm, step.from), step.to === undefined ? undefined : resolve(pm, step.to));
      press(editor, step.key);
      return;
    case "paste":
      select(editor, resolve(pm, step.from), resolve(pm, step.to));
      editor.view.pasteHTML(step.html);
      return;
    case "copy": {
      // Whole blocks put again further on, as a copy dragged there puts the same nodes.
      const first = Math.min(step.first, pm.childCount - 1);
      const last = Math.min(Math.max(first, step.last), pm.childCount - 1);
      const blocks: PMNode[] = [];
      for (let i = first; i <= last; i++) blocks.push(pm.child(i));
      const at = pm.resolve(0).posAtIndex(Math.min(step.at, pm.childCount));
      editor.view.dispatch(editor.state.tr.insert(at, Fragment.from(blocks)));
      return;
    }
    case "outside":
      // The keeper puts in a text saved from outside the room.
      putText(doc, FIELD, "page", step.markdown);
      return;
  }
}

// A shared fragment read as it stands, fitting the schema or not, the way the lab compares it.
function sharedDocument(fragment: Y.XmlFragment): PMNode {
  const read = (type: unknown): PMNode[] => {
    if (type instanceof Y.XmlText) {
      const delta = type.toDelta() as { insert: unknown; attributes?: Record<string, Record<string, unknown>> }[];
      return delta.flatMap(({ insert, attributes }) =>
        typeof insert === "string" && insert.length > 0 ? [schema.text(insert, Object.entries(attributes ?? {}).map(([name, attrs]) => schema.marks[name].create(attrs)))] : [],
      );
    }
    if (!(type instanceof Y.XmlElement)) return [];
    return [schema.nodes[type.nodeName].create(type.getAttributes(), type.toArray().flatMap(read))];
  };
  return schema.topNodeType.create(null, fragment.toArray().flatMap(read));
}

// Whether the editor shows its shared document. What the editor's own plugins add to a shared change
// as it comes in, the trailing paragraph after a last block of another kind and the link made of a
// typed address, reaches the shared document with the member's next change of their own (as through
// the stock binding), so neither counts here; nor do marks on a line break, which draw nothing and
// which neither binding keeps in the shared document.
function sameShown(editor: string, shared: string): boolean {
  if (editor === shared) return true;
  const unlinked = (json: string) => {
    const doc = schema.nodeFromJSON(JSON.parse(json));
    const tr = new Transform(doc).removeMark(0, doc.content.size, schema.marks.link);
    tr.doc.descendants((node, pos) => {
      if (node.type === schema.nodes.hardBreak) for (const mark of node.marks) tr.removeNodeMark(pos, mark);
    });
    return JSON.stringify(tr.doc.toJSON());
  };
  const doc = JSON.parse(shared) as { content?: unknown[] };
  const trailing = JSON.stringify({ ...doc, content: [...(doc.content ?? []), { type: "paragraph" }] });
  const shown = unlinked(editor);
  return [shared, trailing].some((held) => unlinked(held) === shown);
}

// Where two texts part, with a little around.
function apart(a: string, b: string): string {
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) at++;
  return `…${a.slice(Math.max(0, at - 120), at + 160)}… beside …${b.slice(Math.max(0, at - 120), at + 160)}…`;
}

// What a member holds, as compared.
function held(m: Member) {
  const { state } = m.editor;
  const binding = ySyncPluginKey.getState(state)?.binding as ProsemirrorBinding | undefined;
  const undo = yUndoPluginKey.getState(state)?.undoManager;
  return {
    doc: JSON.stringify(state.doc.toJSON()),
    shared: JSON.stringify(sharedDocument(m.doc.getXmlFragment(FIELD)).toJSON()),
    fragment: JSON.stringify(m.doc.getXmlFragment(FIELD).toJSON()),
    bytes: Array.from(Y.encodeStateAsUpdate(m.doc)).join(","),
    selection: `${state.selection.anchor}-${state.selection.head}`,
    undo: `${undo?.undoStack.length ?? -1}/${undo?.redoStack.length ?? -1}`,
    sharing: !!binding && binding.prosemirrorView !== null && !m.doc.isDestroyed,
    markdown: codec.write(state.doc),
  };
}


function describe(step: Step): string {
  return JSON.stringify(step);
}

export type Outcome = {
  steps: number;
  script: Script;
  /** The step at which Yjs's undo left a member's shared document unlike its updates, if it did. */
  yjsUndo: number | null;
  failures: string[];
  /** Steps compared with the stock binding; the step at which it stopped being sound, and why. */
  compared: number;
  unsound: { at: number; why: string } | null;
  errors: number;
  told: number;
  stockErrors: number;
  blocks: number;
  final: string;
};

/**
 * Runs a script through both bindings, checking after each step: the steps given, or those `next`
 * makes from the page's run until it answers null.
 */
export function runScript(script: Script, options: { stock?: boolean; next?: (page: World, i: number) => Step | null } = {}): Outcome {
  const page = open(script.markdown, script.members, false);
  const stock = options.stock === false ? null : open(script.markdown, script.members, true);
  const failures: string[] = [];
  let compared = 0;
  let unsound: Outcome["unsound"] = null;
  // The step where an undo left a member's shared document as no update makes it: the members can no
  // longer hold the same, through either binding.
  let yjsUndo: number | null = null;
  const fail = (i: number, what: string) => failures.push(`step ${i} ${describe(script.steps[i])}: ${what}`);
  try {
    for (let i = 0; failures.length === 0; i++) {
      const made = i < script.steps.length ? script.steps[i] : (options.next?.(page, i) ?? null);
      if (made === null) break;
      if (i >= script.steps.length) script.steps.push(made);
      const step = made;
      const before = page.members.map((m) => Y.decodeStateVector(Y.encodeStateVector(m.doc)));
      apply(page, step);
      if (stock && !unsound) apply(stock, step);
      const mine = page.members.map(held);
      mine.forEach((h, k) => {
        if (!h.sharing) fail(i, `member ${k + 1} no longer shares`);
        else if (!sameShown(h.doc, h.shared)) fail(i, `member ${k + 1}'s editor and shared document part: ${apart(h.doc, h.shared)}`);
      });
      if (yjsUndo === null && "m" in step && step.kind === "key" && /-z$/.test(step.key) && !madeByItsLog(page.members[step.m])) yjsUndo = i;
      if (yjsUndo === null && page.members.every((m) => m.inbox.length === 0)) {
        const first = mine[0];
        mine.forEach((h, k) => {
          if (h.fragment !== first.fragment) fail(i, `once synced, member ${k + 1}'s shared document parts from member 1's: ${apart(h.fragment, first.fragment)}`);
        });
      }
      if (!stock || unsound || failures.length > 0) continue;
      if (stock.members.some((m) => m.errors > 0)) {
        unsound = { at: i, why: "the stock binding met content that does not fit" };
        continue;
      }
      const theirs = stock.members.map(held);
      if (mine.every((h, k) => h.bytes === theirs[k].bytes)) {
        compared++;
        mine.forEach((h, k) => {
          const t = theirs[k];
          if (h.doc !== t.doc) fail(i, `member ${k + 1} shows ${h.markdown} through the page's binding, ${t.markdown} through the stock one`);
          else if (h.selection !== t.selection) fail(i, `member ${k + 1}'s selection is ${h.selection} through the page's binding, ${t.selection} through the stock one`);
          else if (h.undo !== t.undo) fail(i, `member ${k + 1}'s undo and redo hold ${h.undo} through the page's binding, ${t.undo} through the stock one`);
        });
        continue;
      }
      // The bindings wrote apart: the same document, and no more letters anew through the page's.
      // From here on the two runs may part as concurrent changes meet what each wrote.
      const acting = "m" in step ? step.m : -1;
      const madeMine = acting >= 0 ? madeText(page.members[acting].doc, before[acting]) : 0;
      const madeTheirs = acting >= 0 ? madeText(stock.members[acting].doc, before[acting]) : 0;
      if (acting < 0 || mine[acting].doc !== theirs[acting].doc || madeMine > madeTheirs)
        fail(i, `the bindings wrote apart: the page's made ${madeMine} letters anew, the stock one ${madeTheirs}; ${mine.map((h) => h.markdown).join(" / ")} beside ${theirs.map((h) => h.markdown).join(" / ")}`);
      else if (madeMine < madeTheirs) unsound = { at: i, why: `the stock binding wrote ${madeTheirs} letters anew where the page's wrote ${madeMine}` };
      else unsound = { at: i, why: "the bindings wrote the same document in another order" };
    }
    return {
      steps: script.steps.length,
      script,
      yjsUndo,
      failures,
      compared,
      unsound,
      errors: page.members.reduce((sum, m) => sum + m.errors, 0),
      told: page.members.reduce((sum, m) => sum + m.told, 0),
      stockErrors: stock ? stock.members.reduce((sum, m) => sum + m.errors, 0) : 0,
      blocks: Math.max(...page.members.map((m) => m.editor.state.doc.childCount)),
      final: page.members.map((m) => codec.write(m.editor.state.doc)).join("\n⁂\n"),
    };
  } finally {
    close(page);
    if (stock) close(stock);
  }
}

// Texts of blocks of every kind, lists nested and tasks among them.
const STARTS = [
  "alpha\n\nbeta\n\ngamma",
  "para\n\n- one\n- two\n  - nested\n- three\n\nend",
  "# Title\n\nA paragraph with **bold** and *italic* words.\n\n> a quote\n> - in a list\n\n1. first\n2. second\n\n- [ ] a task\n- [x] done\n\n```\ncode\n```\n\nlast",
  "one",
  "- a\n- b\n- c\n\n- [ ] t1\n- [ ] t2",
  // A long text, where a change updates the blocks it touched alone.
  Array.from({ length: 200 }, (_, i) => [`## Part ${i}`, `Words of **part** ${i}.`, `- one of ${i}\n- two of ${i}\n  - nested ${i}`, `> quote ${i}`][i % 4]).join("\n\n"),
];

const PASTES = ["<p>p1</p><p>p2</p>", "<ul><li><p>i1</p></li><li><p>i2</p></li></ul>", "<blockquote><p>q1</p></blockquote><p>after</p>", "<h2>h</h2><p>x</p>", "<p>word</p>"];

// Letters of both scripts, taken in turn, so that what went where can be read.
function text(random: Random, letters: { next: number }): string {
  const out: string[] = [];
  for (let n = random.between(1, 3); n > 0; n--) out.push(random.chance(0.1) ? "שׁלום"[letters.next++ % 5] : String.fromCharCode(97 + (letters.next++ % 26)));
  return out.join("");
}

function positions(doc: PMNode, where: "text" | "edge" | "item"): number[] {
  const out: number[] = [];
  doc.descendants((node, pos, parent) => {
    if (!node.isTextblock) return true;
    if (where === "edge") out.push(pos + 1, pos + 1 + node.content.size);
    else if (where === "item") {
      if (parent && (parent.type.name === "listItem" || parent.type.name === "taskItem")) out.push(pos + 1 + Math.floor(node.content.size / 2));
    } else for (let i = 0; i <= node.content.size; i++) out.push(pos + 1 + i);
    return false;
  });
  return out;
}

// One random step, from the state of the page's run.
function randomStep(world: World, random: Random, letters: { next: number }): Step {
  const m = random.below(world.members.length);
  const doc = world.members[m].editor.state.doc;
  const texts = positions(doc, "text");
  const anywhere = () => (texts.length > 0 ? random.pick(texts) : 1);
  const roll = random.below(100);
  if (roll < 18) return { m, kind: "type", at: anywhere(), text: text(random, letters) };
  if (roll < 26) return { m, kind: "key", key: "Backspace", from: anywhere(), to: anywhere() };
  if (roll < 36) {
    const edges = positions(doc, "edge");
    return { m, kind: "key", key: "Enter", from: random.chance(0.6) && edges.length > 0 ? random.pick(edges) : anywhere() };
  }
  if (roll < 43) {
    const starts = positions(doc, "edge").filter((_, i) => i % 2 === 0);
    return { m, kind: "key", key: "Backspace", from: starts.length > 0 ? random.pick(starts) : anywhere() };
  }
  if (roll < 47) return { m, kind: "paste", from: anywhere(), to: anywhere(), html: random.pick(PASTES) };
  if (roll < 50) {
    const first = random.below(doc.childCount);
    return { m, kind: "copy", first, last: first + random.below(3), at: random.between(0, doc.childCount) };
  }
  if (roll < 54) return { m, kind: "key", key: random.pick(["Mod-b", "Mod-i"]), from: anywhere(), to: anywhere() };
  if (roll < 62) {
    const items = positions(doc, "item");
    return { m, kind: "key", key: random.chance(0.6) ? "Tab" : "Shift-Tab", from: items.length > 0 ? random.pick(items) : anywhere() };
  }
  if (roll < 68) return { m, kind: "key", key: "Mod-z" };
  if (roll < 71) return { m, kind: "key", key: "Mod-Shift-z" };
  if (roll < 73) {
    const markdown = codec.write(world.members[0].editor.state.doc);
    return { m: 0, kind: "outside", markdown: random.chance(0.5) ? `${markdown}\n\nsaved elsewhere` : markdown.replace(/\w+/, "changed") };
  }
  if (roll < 95) {
    const to = random.below(world.members.length);
    return { kind: "deliver", to, picks: Array.from({ length: random.between(1, 4) }, () => random.below(1000)) };
  }
  return { kind: "sync" };
}

/** A seeded random script of `length` steps for `members` members, made against the page's run as it goes, then all delivered. */
export function runRandom(seed: number, members: number, length: number): Outcome {
  const random = seeded(seed);
  const script: Script = { markdown: random.pick(STARTS), members, steps: [] };
  const letters = { next: 0 };
  return runScript(script, { next: (page, i) => (i < length ? randomStep(page, random, letters) : i === length ? { kind: "sync" } : null) });
}

declare global {
  interface Window {
    sharedLab: {
      run: (script: Script, options?: { stock?: boolean }) => Outcome;
      random: (seed: number, members: number, length: number) => Outcome;
      held: (script: Script) => ReturnType<typeof held>[];
    };
  }
}

window.sharedLab = {
  run: (script, options) => runScript(script, options),
  random: runRandom,
  // What each member of the page's run holds at the end of a script.
  held: (script) => {
    const world = open(script.markdown, script.members, false);
    try {
      for (const step of script.steps) apply(world, step);
      return world.members.map(held);
    } finally {
      close(world);
    }
  },
};
