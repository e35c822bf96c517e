// What a reader sees of an editor's text directions, from a walk that gives every block its own: each
// block shows its own direction, or takes its container's; the editor's is left to right once the
// text holds a letter. A block needs a mark only where its direction differs from its container's.
import type { Node as PMNode } from "@tiptap/pm/model";
import { directions } from "../src/editor/direction";

type Dir = "ltr" | "rtl";

/** Each node's position, with the direction it shows (null where the browser reads it) and whether it needs a mark. */
export function shown(doc: PMNode): { pos: number; dir: Dir | null; marked: boolean }[] {
  const own = new Map(directions(doc).map(({ pos, dir }) => [pos, dir]));
  const out: { pos: number; dir: Dir | null; marked: boolean }[] = [];
  const visit = (node: PMNode, start: number, around: Dir | null) =>
    node.forEach((child, offset) => {
      if (child.isInline) return;
      const pos = start + offset;
      const dir = own.get(pos) ?? null;
      out.push({ pos, dir: dir ?? around, marked: dir !== null && dir !== around });
      visit(child, pos + 1, dir ?? around);
    });
  visit(doc, 0, own.size > 0 ? "ltr" : null);
  return out;
}

/** The marks a walk gives, as `from-to:dir`, sorted. */
export function walkedMarks(doc: PMNode): string[] {
  return shown(doc)
    .filter((block) => block.marked)
    .map(({ pos, dir }) => `${pos}-${pos + doc.nodeAt(pos)!.nodeSize}:${dir}`)
    .sort();
}
