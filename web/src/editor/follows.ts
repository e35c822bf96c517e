// How a text field tells its own echoes from outside changes, and takes an outside change in place.
import type { Node as PMNode } from "@tiptap/pm/model";
import type { EditorState, Transaction } from "@tiptap/pm/state";

/** Marks a transaction that brings in a value from outside: it is not reported as the member's change. */
export const OUTSIDE = "quorvelOutside";

/**
 * The values a field produced that its view has not given back yet, oldest first. A view gives
 * values back in the order they were produced, late or leaving some out, so a value given back is
 * the field's own when it is one of these, and gives back every one before it too; any other value
 * is an outside change, however many keys behind an echo comes.
 */
export class Echoes {
  private waiting: string[] = [];
  private last: string | null = null;

  produced(value: string): void {
    this.waiting.push(value);
    this.last = value;
  }

  /** Whether a value given back is one of the field's own; an empty one is when the last was blank. */
  heard(value: string): boolean {
    const at = this.waiting.indexOf(value);
    if (at >= 0) {
      // Kept itself, as the view may give it again.
      this.waiting.splice(0, at);
      return true;
    }
    return value.length === 0 && this.last !== null && this.last.trim().length === 0;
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
