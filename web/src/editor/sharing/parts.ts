import * as Y from "yjs";
import type { z } from "zod";

// What a room's parts keep beside the text: the texts saved from the room, and the newest saved
// record, so that a keeper tells its own and the others' saves from a change made elsewhere.

const KEPT_SAVES = 20;

export function savesOf(doc: Y.Doc, field: string): Y.Array<string> {
  return doc.getArray<string>(`saves:${field}`);
}

/** Records a text about to be saved, keeping the last 20. */
export function pushSave(doc: Y.Doc, field: string, text: string): void {
  const saves = savesOf(doc, field);
  doc.transact(() => {
    saves.push([text]);
    if (saves.length > KEPT_SAVES) saves.delete(0, saves.length - KEPT_SAVES);
  });
}

/**
 * Whether a saved text came from outside the room: it is not what this editor produced last and
 * not among the room's recent saves, as saved or as the editor would write it back.
 */
export function cameFromOutside(saved: string, produced: string | null, saves: readonly string[], rewritten: (text: string) => string = (t) => t): boolean {
  if (saved === produced) return false;
  if (saves.includes(saved)) return false;
  return !saves.includes(rewritten(saved));
}

type Dated = { id: string; updatedAt: number };

/**
 * The newer of the fetched record and the one another page saved into the room; a record of
 * another id, or one that is not valid JSON or fails the schema, does not count.
 */
export function newestRecord<T extends Dated>(fetched: T, latest: unknown, schema: z.ZodType<T>): T {
  if (typeof latest !== "string") return fetched;
  let value: unknown;
  try {
    value = JSON.parse(latest);
  } catch {
    return fetched;
  }
  const parsed = schema.safeParse(value);
  if (!parsed.success || parsed.data.id !== fetched.id) return fetched;
  return parsed.data.updatedAt > fetched.updatedAt ? parsed.data : fetched;
}

/** Writes a saved record to the room unless the room holds a newer one. */
export function offerRecord<T extends Dated>(doc: Y.Doc, saved: T, schema: z.ZodType<T>): void {
  const item = doc.getMap<string>("item");
  const current = newestRecord(saved, item.get("latest"), schema);
  if (current !== saved && current.updatedAt > saved.updatedAt) return;
  item.set("latest", JSON.stringify(saved));
}
