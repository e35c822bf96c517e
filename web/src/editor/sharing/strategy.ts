import type * as Y from "yjs";
import type { z } from "zod";
import { writeJson, type Json } from "./json";
import { pushSave, savesOf } from "./parts";

// The strategy draft in the room's `strategy` map: read back through the schema, written as a
// difference, and a draft from the server put in by the keeper when no page of the room saved it.

export type JsonObject = { [key: string]: Json };

export const strategyOf = (doc: Y.Doc) => doc.getMap<unknown>("strategy");

/** The map's value when it fits the schema; null otherwise. */
export function readStrategy<T>(doc: Y.Doc, schema: z.ZodType<T>): T | null {
  const parsed = schema.safeParse(strategyOf(doc).toJSON());
  return parsed.success ? parsed.data : null;
}

export function savingStrategy(doc: Y.Doc, value: JsonObject): void {
  pushSave(doc, "strategy", JSON.stringify(value));
}

/**
 * A draft that arrived from the server: written into the map as its difference from the last value
 * saved (or from the map's value when none was), unless a page of the room saved it. Answers
 * whether it was written.
 */
export function takeStrategy(doc: Y.Doc, value: JsonObject, lastSaved: JsonObject | null): boolean {
  const text = JSON.stringify(value);
  if (savesOf(doc, "strategy").toArray().includes(text)) return false;
  const map = strategyOf(doc);
  const before = lastSaved ?? (map.toJSON() as JsonObject);
  if (JSON.stringify(map.toJSON()) === text) return false;
  writeJson(map, before, value);
  return true;
}
