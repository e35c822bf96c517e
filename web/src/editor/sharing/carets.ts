import { Extension } from "@tiptap/core";
import type { EditorView } from "@tiptap/pm/view";
import {
  setMeta,
  yCursorPlugin,
  yCursorPluginKey,
  ySyncPluginKey,
  type CursorAwarenessLastSelection,
  type CursorAwarenessSelection,
  type CursorAwarenessState,
} from "@tiptap/y-tiptap";
import type { Awareness } from "y-protocols/awareness";
import * as Y from "yjs";
import { relativeAt } from "./binding";

// Other members' carets: a 2 px bar in their colour with their name above it for 3 s after their
// awareness last changed, and their selection tinted with 22 % of the colour.

export const LABEL_MS = 3000;

/** A colour the page draws: "#" and six hexadecimal digits, anything else transparent. */
export function caretColour(colour: unknown): string {
  return typeof colour === "string" && /^#[0-9a-fA-F]{6}$/.test(colour) ? colour : "transparent";
}

/** The selection's tint: the colour at 22 % (0x38 of 0xff). */
export function selectionTint(colour: unknown): string {
  const drawn = caretColour(colour);
  return drawn === "transparent" ? drawn : `${drawn}38`;
}

/**
 * When each client's awareness last changed. Decorations are rebuilt on every edit; the label's
 * animation is started that far into its 3 s so a rebuild does not show it again.
 */
export function changeClock(awareness: Awareness, now: () => number = () => performance.now()) {
  const changed = new Map<number, number>();
  const mark = ({ added, updated, removed }: { added: number[]; updated: number[]; removed: number[] }) => {
    for (const client of [...added, ...updated]) changed.set(client, now());
    for (const client of removed) changed.delete(client);
  };
  awareness.on("change", mark);
  return {
    age: (client: number) => now() - (changed.get(client) ?? -Infinity),
    stop: () => awareness.off("change", mark),
  };
}

export function caretElement(user: { name?: unknown; color?: unknown }, age: number): HTMLElement {
  const colour = caretColour(user.color);
  const caret = document.createElement("span");
  caret.className = "shared-caret";
  caret.style.borderColor = colour;
  caret.setAttribute("aria-hidden", "true");
  if (age < LABEL_MS) {
    const label = document.createElement("span");
    label.className = "shared-caret-label";
    label.style.backgroundColor = colour;
    label.style.animationDelay = `${-Math.max(0, age)}ms`;
    label.textContent = typeof user.name === "string" ? user.name : "";
    caret.append(label);
  }
  return caret;
}

type Changes = { added: number[]; updated: number[]; removed: number[] };
type Listener = (changes: Changes, origin: unknown) => void;

/**
 * The room's awareness as the carets' plugin sees it: a change of this member's own state alone (its
 * caret, moved on every key) says nothing, since only the others' carets are drawn and drawing them
 * again took a second pass over the whole document after each key. Everything else is the room's own.
 */
export function othersOnly(awareness: Awareness): Awareness {
  const wrapped = new Map<Listener, Listener>();
  const own = ({ added, updated, removed }: Changes) => [...added, ...updated, ...removed].every((client) => client === awareness.clientID);
  const seen = Object.create(awareness) as Awareness;
  seen.on = ((name: string, listener: Listener) => {
    if (name !== "change") return awareness.on(name as never, listener as never);
    const others: Listener = (changes, origin) => {
      if (!own(changes)) listener(changes, origin);
    };
    wrapped.set(listener, others);
    awareness.on("change", others);
  }) as Awareness["on"];
  seen.off = ((name: string, listener: Listener) => {
    if (name !== "change") return awareness.off(name as never, listener as never);
    const others = wrapped.get(listener);
    if (!others) return;
    wrapped.delete(listener);
    awareness.off("change", others);
  }) as Awareness["off"];
  return seen;
}

function sameSelection(cursor: CursorAwarenessSelection | null | undefined, selection: CursorAwarenessSelection): boolean {
  const same = (a: CursorAwarenessSelection["anchor"], b: CursorAwarenessSelection["anchor"]) =>
    Y.compareRelativePositions(Y.createRelativePositionFromJSON(a), Y.createRelativePositionFromJSON(b));
  return cursor != null && same(cursor.anchor, selection.anchor) && same(cursor.head, selection.head);
}

/**
 * The carets plugin's publishing of this member's caret to the room, as the plugin has it, with the
 * caret's shared position found from its block (`relativeAt`) rather than by a walk over every block
 * before it on every key.
 */
export function caretPublisher(awareness: Awareness) {
  return (view: EditorView) => {
    const syncType = ySyncPluginKey.getState(view.state)?.type;
    // Only a root fragment has a name the room can address.
    const field = syncType && syncType._item === null ? Y.findRootTypeKey(syncType) : undefined;
    // What this view published, so that only its owner clears it.
    let published: CursorAwarenessSelection | null = null;
    let entry: CursorAwarenessLastSelection | null = null;
    const mappable = (state: EditorView["state"]) => {
      const sync = ySyncPluginKey.getState(state);
      return sync?.binding && sync.binding.invalidContentError === null ? sync : null;
    };
    const heard = () => {
      if (!view.isDestroyed) setMeta(view, yCursorPluginKey, { awarenessUpdated: true });
    };
    // The caret and its field's entry in one update.
    const publish = (current: CursorAwarenessState, selection: CursorAwarenessSelection, focused: boolean, cursor: CursorAwarenessSelection | null | undefined) => {
      if (field === undefined || typeof awareness.setLocalState !== "function") {
        if (cursor !== current.cursor) awareness.setLocalStateField("cursor", cursor);
        return;
      }
      entry = { ...selection, time: Date.now(), focused };
      awareness.setLocalState({ ...current, cursor, lastSelection: { ...current.lastSelection, [field]: entry } });
    };
    const release = (current: CursorAwarenessState) => {
      if (published === null) return;
      const cursor = current.cursor;
      const ownsCursor = cursor === published;
      const ownsEntry = field !== undefined && current.lastSelection?.[field] === entry;
      if (ownsEntry) publish(current, published, false, ownsCursor ? null : cursor);
      else if (ownsCursor) awareness.setLocalStateField("cursor", null);
      published = null;
      entry = null;
    };
    const update = (editorView: EditorView) => {
      const sync = mappable(editorView.state);
      const current: CursorAwarenessState | null = awareness.getLocalState();
      // Presence turned off by the page.
      if (current === null) return;
      // The room should not see a caret this member can no longer move.
      if (!sync || !editorView.hasFocus()) return release(current);
      const { anchor, head } = editorView.state.selection;
      const { doc } = editorView.state;
      const selection = {
        anchor: relativeAt(anchor, sync.type, sync.binding.mapping, doc),
        head: relativeAt(head, sync.type, sync.binding.mapping, doc),
      } as unknown as CursorAwarenessSelection;
      if (current.cursor === published && sameSelection(current.cursor, selection)) return;
      published = selection;
      publish(current, selection, true, selection);
    };
    const focusChanged = () => update(view);
    awareness.on("change", heard);
    view.dom.addEventListener("focusin", focusChanged);
    view.dom.addEventListener("focusout", focusChanged);
    return {
      update,
      destroy: () => {
        view.dom.removeEventListener("focusin", focusChanged);
        view.dom.removeEventListener("focusout", focusChanged);
        awareness.off("change", heard);
        if (published === null) return;
        const current: CursorAwarenessState | null = awareness.getLocalState();
        if (current !== null) release(current);
      },
    };
  };
}

export const SharedCarets = Extension.create<{ awareness: Awareness | null }>({
  name: "sharedCarets",
  addOptions: () => ({ awareness: null }),
  addProseMirrorPlugins() {
    const awareness = this.options.awareness;
    if (!awareness) return [];
    const clock = changeClock(awareness);
    this.editor.on("destroy", clock.stop);
    const seen = othersOnly(awareness);
    const carets = yCursorPlugin(seen, {
      cursorBuilder: (user, client) => caretElement(user, clock.age(client)),
      selectionBuilder: (user) => ({ style: `background-color: ${selectionTint(user.color)}`, class: "shared-selection" }),
    });
    carets.spec.view = caretPublisher(seen);
    return [carets];
  },
});
