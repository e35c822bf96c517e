import { Extension } from "@tiptap/core";
import { yCursorPlugin } from "@tiptap/y-tiptap";
import type { Awareness } from "y-protocols/awareness";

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

export const SharedCarets = Extension.create<{ awareness: Awareness | null }>({
  name: "sharedCarets",
  addOptions: () => ({ awareness: null }),
  addProseMirrorPlugins() {
    const awareness = this.options.awareness;
    if (!awareness) return [];
    const clock = changeClock(awareness);
    this.editor.on("destroy", clock.stop);
    return [
      yCursorPlugin(othersOnly(awareness), {
        cursorBuilder: (user, client) => caretElement(user, clock.age(client)),
        selectionBuilder: (user) => ({ style: `background-color: ${selectionTint(user.color)}`, class: "shared-selection" }),
      }),
    ];
  },
});
