// How a text field tells its own echoes from outside changes, and takes an outside change in place.
import type { Node as PMNode } from "@tiptap/pm/model";
import type { EditorState, Transaction } from "@tiptap/pm/state";

/** Marks a transaction that brings in a value from outside: it is not reported as the member's change. */
export const OUTSIDE = "quorvelOutside";

const KEPT = 8;

/** The last values a field produced itself. */
export class Echoes {
  private values: string[] = [];

  produced(value: string): void {
    this.values.push(value);
    if (this.values.length > KEPT) this.values.shift();
  }

  /** Whether a value given back is one of the field's own; an empty one is when the last was blank. */
  own(value: string): boolean {
    if (this.values.includes(value)) return true;
    const last = this.values[this.values.length - 1];
    return value.length === 0 && last !== undefined && last.trim().length === 0;
  }
}

/** Replaces only the range between the first and the last difference, so the caret stays where it was. */
export function mergeTransaction(state: EditorState, next: PMNode): Transaction | null {
  const { doc } = state;
  const start = doc.content.findDiffStart(next.content);
  if (start === null) return null;
  const end = doc.content.findDiffEnd(next.content);
  let endA = end?.a ?? doc.content.size;
  let endB = end?.b ?? next.content.size;
  // When the same text repeats around the change both ends can pass each other.
  const overlap = start - Math.min(endA, endB);
  if (overlap > 0) {
    endA += overlap;
    endB += overlap;
  }
  return state.tr.replace(start, endA, next.slice(start, endB)).setMeta("addToHistory", false).setMeta(OUTSIDE, true);
}

/** The whole content replaced by another document, neither reported nor undoable. */
export function replaceTransaction(state: EditorState, next: PMNode): Transaction {
  return state.tr.replaceWith(0, state.doc.content.size, next.content).setMeta("addToHistory", false).setMeta(OUTSIDE, true);
}
