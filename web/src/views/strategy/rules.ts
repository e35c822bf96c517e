import type { Audience, Example, Pillar, Tone, Version } from "../../ipc/generated";

// The small rules of the strategy editor: what publishing leaves out, new items, the tone scales'
// words, which draft counts and the header's line.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

function isObject(value: Json): value is { [key: string]: Json } {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/**
 * Whether a value counts as empty: none, blank text, false, an empty array, or an object whose every
 * field is empty; an `id` does not count when the object has a `name` (a pillar or an audience).
 */
export function isEmpty(value: Json): boolean {
  if (value === null || value === false) return true;
  if (typeof value === "string") return value.trim().length === 0;
  if (Array.isArray(value)) return value.length === 0;
  if (isObject(value)) {
    const named = "name" in value;
    return Object.entries(value).every(([key, field]) => (named && key === "id") || isEmpty(field));
  }
  return false;
}

/** The value with every empty element of every array taken out, the deepest first. */
export function cleaned<T>(value: T): T {
  return clean(value as Json) as T;
}

function clean(value: Json): Json {
  if (Array.isArray(value)) return value.map(clean).filter((element) => !isEmpty(element));
  if (isObject(value)) return Object.fromEntries(Object.entries(value).map(([key, field]) => [key, clean(field)]));
  return value;
}

/** The first 8 characters of a random UUID. */
export function newId(): string {
  return crypto.randomUUID().slice(0, 8);
}

export function newPillar(): Pillar {
  return { id: newId(), name: "", about: null, audienceIds: [], goal: null, share: null, topics: [], formats: [] };
}

export function newAudience(first: boolean): Audience {
  return { id: newId(), name: "", roles: [], goals: [], pains: [], objections: [], primary: first };
}

export function newExample(): Example {
  return { refId: null, text: "", verdict: "good", pillarId: null, why: "" };
}

export type ToneKey = keyof Tone;

/** The four scales, each a first and a second word. */
export const TONE_SCALES: readonly { key: ToneKey; first: string; second: string }[] = [
  { key: "serious", first: "Serious", second: "Funny" },
  { key: "formal", first: "Formal", second: "Casual" },
  { key: "respectful", first: "Respectful", second: "Irreverent" },
  { key: "matterOfFact", first: "Matter-of-fact", second: "Enthusiastic" },
];

export function toneLabel(first: string, second: string): string {
  return `${first} or ${second.toLowerCase()}`;
}

/** The scale's five steps, from the second word's far end (-2) to the first's (2). */
export function toneSteps(first: string, second: string): { value: number; label: string }[] {
  return [
    { value: -2, label: `Very ${second.toLowerCase()}` },
    { value: -1, label: second },
    { value: 0, label: "Neither" },
    { value: 1, label: first },
    { value: 2, label: `Very ${first.toLowerCase()}` },
  ];
}

/** A draft counts only when it started from the version now published (both none counting as equal). */
export function draftCounts(basedOn: string | null, version: Version | null): boolean {
  return basedOn === (version?.id ?? null);
}

/** A word added to a list: none when blank or already there, whatever its case. */
export function withWord(words: readonly string[], typed: string): string[] | null {
  const word = typed.trim();
  if (word.length === 0) return null;
  const lower = word.toLowerCase();
  if (words.some((w) => w.toLowerCase() === lower)) return null;
  return [...words, word];
}

export type Whose = { kind: "org" } | { kind: "own" } | { kind: "member"; memberId: string };

/** The parts of the header's line under the strategy's name. */
export function headerParts(whose: Whose["kind"], version: Version | null, dirty: boolean, admin: boolean): string[] {
  const published = version ? `Version ${version.number}` : "Not published yet";
  if (whose === "org") return ["The org's strategy, above every member's", published, ...(dirty ? ["Unpublished changes"] : []), ...(admin ? [] : ["Its admins edit it"])];
  if (whose === "own") return ["Yours, on top of the org's", published, ...(dirty ? ["Unpublished changes"] : [])];
  return ["Theirs, on top of the org's", published, "Only they edit it"];
}

/**
 * The next value with every part equal to the previous one's taken from it, so that what did not
 * change keeps its identity and the sections drawing it are skipped.
 */
export function kept<T>(previous: T, next: T): T {
  return keep(previous as Json, next as Json) as T;
}

function keep(previous: Json, next: Json): Json {
  if (previous === next) return previous;
  if (Array.isArray(previous) && Array.isArray(next)) {
    const out = next.map((value, at) => (at < previous.length ? keep(previous[at], value) : value));
    return out.length === previous.length && out.every((value, at) => value === previous[at]) ? previous : out;
  }
  if (isObject(previous) && isObject(next)) {
    let same = Object.keys(previous).length === Object.keys(next).length;
    const out: { [key: string]: Json } = {};
    for (const [key, value] of Object.entries(next)) {
      out[key] = key in previous ? keep(previous[key], value) : value;
      if (out[key] !== previous[key]) same = false;
    }
    return same ? previous : out;
  }
  return next;
}

// What JSON text leaves out of an object.
const written = (value: unknown) => value !== undefined && typeof value !== "function" && typeof value !== "symbol";

const texts = new WeakMap<object, string>();

// A part's text, kept for the part while it is the same object: a published part is written out once.
function textOf(value: unknown): string {
  if (value === null || typeof value !== "object") return JSON.stringify(value) ?? "";
  let held = texts.get(value);
  if (held === undefined) {
    held = JSON.stringify(value);
    texts.set(value, held);
  }
  return held;
}

/**
 * Whether two values are written out as the same JSON text, without writing out the parts both hold
 * as one object: after an edit only the part edited is read, however long the rest.
 */
export function sameText(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  const [x, y] = [a as Json, b as Json];
  if (!isObject(x) || !isObject(y)) return textOf(x) === textOf(y);
  const keysX = Object.keys(x).filter((key) => written(x[key]));
  const keysY = Object.keys(y).filter((key) => written(y[key]));
  if (keysX.length !== keysY.length || keysX.some((key, at) => key !== keysY[at])) return false;
  return keysX.every((key) => x[key] === y[key] || textOf(x[key]) === textOf(y[key]));
}
