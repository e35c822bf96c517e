import * as Y from "yjs";

// A JSON value kept in a shared map as nested maps, arrays and texts, so that two members editing
// different entries (or different words of one text) both keep their change.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

const text = (value: unknown) => JSON.stringify(value);

/** The shared form of a value: strings become texts, arrays arrays, objects maps. */
function shared(value: Json): unknown {
  if (typeof value === "string") return new Y.Text(value);
  if (Array.isArray(value)) {
    const array = new Y.Array<unknown>();
    array.insert(0, value.map(shared));
    return array;
  }
  if (value !== null && typeof value === "object") {
    const map = new Y.Map<unknown>();
    for (const [key, entry] of Object.entries(value)) map.set(key, shared(entry));
    return map;
  }
  return value;
}

/** The span of `before` that differs from `after`: the common prefix and suffix kept. */
export function changedSpan(before: string, after: string): { at: number; removed: number; inserted: string } {
  let start = 0;
  const shorter = Math.min(before.length, after.length);
  while (start < shorter && before[start] === after[start]) start++;
  let end = 0;
  while (end < shorter - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end++;
  return { at: start, removed: before.length - start - end, inserted: after.slice(start, after.length - end) };
}

export function spliceText(target: Y.Text, before: string, after: string): void {
  const { at, removed, inserted } = changedSpan(before, after);
  if (removed > 0) target.delete(at, removed);
  if (inserted.length > 0) target.insert(at, inserted);
}

function isObject(value: Json | undefined): value is { [key: string]: Json } {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

// A part the edit left as it was is the same object on both sides: its text need not be written.
function same(before: Json | undefined, after: Json): boolean {
  return before === after || text(before) === text(after);
}

function intoArray(target: Y.Array<unknown>, before: Json[], after: Json[]): void {
  let start = 0;
  const shorter = Math.min(before.length, after.length);
  while (start < shorter && same(before[start], after[start])) start++;
  let end = 0;
  while (end < shorter - start && same(before[before.length - 1 - end], after[after.length - 1 - end])) end++;
  const oldMiddle = before.slice(start, before.length - end);
  const newMiddle = after.slice(start, after.length - end);
  if (oldMiddle.length === newMiddle.length) {
    newMiddle.forEach((value, i) => {
      const at = start + i;
      const current = target.get(at);
      if (!intoExisting(current, oldMiddle[i], value)) {
        target.delete(at, 1);
        target.insert(at, [shared(value)]);
      }
    });
    return;
  }
  if (oldMiddle.length > 0) target.delete(start, oldMiddle.length);
  if (newMiddle.length > 0) target.insert(start, newMiddle.map(shared));
}

/** Changes a shared value in place when old and new are of its kind; answers false otherwise. */
function intoExisting(current: unknown, before: Json | undefined, after: Json): boolean {
  if (typeof after === "string" && current instanceof Y.Text) {
    spliceText(current, current.toString(), after);
    return true;
  }
  if (isObject(after) && current instanceof Y.Map) {
    intoMap(current, isObject(before) ? before : (current.toJSON() as { [key: string]: Json }), after);
    return true;
  }
  if (Array.isArray(after) && current instanceof Y.Array) {
    intoArray(current, Array.isArray(before) ? before : (current.toJSON() as Json[]), after);
    return true;
  }
  return false;
}

function intoMap(target: Y.Map<unknown>, before: { [key: string]: Json }, after: { [key: string]: Json }): void {
  for (const key of Object.keys(before)) if (!(key in after)) target.delete(key);
  for (const [key, value] of Object.entries(after)) {
    if (key in before && same(before[key], value) && target.has(key)) continue;
    if (!intoExisting(target.get(key), before[key], value)) target.set(key, shared(value));
  }
}

/**
 * Writes the difference between two values of a JSON object into the map: only what changed is
 * touched, in one transaction when the map belongs to a document.
 */
export function writeJson(target: Y.Map<unknown>, before: { [key: string]: Json }, after: { [key: string]: Json }): void {
  const write = () => intoMap(target, before, after);
  if (target.doc) target.doc.transact(write);
  else write();
}
