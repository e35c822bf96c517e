import * as Y from "yjs";
import { spliceText } from "./json";

// A plain text area bound to the room's `plain` text: a local edit replaces only the span that
// changed, and another member's change moves the caret the way the text around it moved.

export type Delta = { retain?: number; insert?: unknown; delete?: number }[];

/** Where a position lands after a change: pushed by insertions before it, pulled by deletions. */
export function mapThrough(position: number, delta: Delta): number {
  let at = 0;
  let moved = position;
  for (const step of delta) {
    if (at > position) break;
    if (step.retain !== undefined) at += step.retain;
    else if (step.insert !== undefined) {
      const length = typeof step.insert === "string" ? step.insert.length : 1;
      // Text typed right at the caret stays behind it, as another member's typing should.
      if (at < position) moved += length;
      else break;
    } else if (step.delete !== undefined) {
      moved -= Math.max(0, Math.min(step.delete, position - at));
      at += step.delete;
    }
  }
  return moved;
}

export type Selection = { start: number; end: number };

export function mapSelection(selection: Selection, delta: Delta): Selection {
  return { start: mapThrough(selection.start, delta), end: mapThrough(selection.end, delta) };
}

/** The skill's text in the room: `plain`. */
export function plainOf(doc: Y.Doc): Y.Text {
  return doc.getText("plain");
}

/** Replaces the span between the common prefix and suffix of the old and the new text. */
export function writePlain(target: Y.Text, after: string): void {
  const before = target.toString();
  if (before === after) return;
  const run = () => spliceText(target, before, after);
  if (target.doc) target.doc.transact(run);
  else run();
}
