// The rules of the tag lists that need no screen: what a list shows while changes are on their
// way, and how the priority ranking changes.

export type TagLike = { id: string; name: string; description: string };

/** A tag as shown: `pending` while an added tag waits for the back end to confirm it. */
export type ShownTag = TagLike & { pending: boolean };

export type TagChange =
  | { kind: "add"; id: string; name: string; description: string }
  | { kind: "edit"; id: string; name: string; description: string }
  | { kind: "remove"; id: string };

export const TAG_NAME_MAX = 40;

function sameName(a: string, b: string): boolean {
  return a.trim().toLowerCase() === b.trim().toLowerCase();
}

/** The loaded tags with the changes not yet re-read laid over them, in the order they were made. */
export function shownTags(loaded: readonly TagLike[], changes: readonly TagChange[]): ShownTag[] {
  let shown: ShownTag[] = loaded.map(({ id, name, description }) => ({ id, name, description, pending: false }));
  for (const change of changes) {
    if (change.kind === "remove") shown = shown.filter((tag) => tag.id !== change.id);
    if (change.kind === "edit") {
      shown = shown.map((tag) =>
        tag.id === change.id ? { ...tag, name: change.name.trim(), description: change.description.trim() } : tag,
      );
    }
    // The back end refuses a second tag of the same name; showing one would only flicker.
    if (change.kind === "add" && !shown.some((tag) => sameName(tag.name, change.name))) {
      shown = [...shown, { id: change.id, name: change.name.trim(), description: change.description.trim(), pending: true }];
    }
  }
  return shown;
}

/** Whether a name and a description may be saved: neither empty once trimmed. */
export function fillable(name: string, description: string): boolean {
  return name.trim().length > 0 && description.trim().length > 0;
}

export type Ranked = { id: string; priority: number | null };

/** The ranked ids, highest first; unranked tags are left out. */
export function rankedIds(tags: readonly Ranked[]): string[] {
  return tags
    .filter((tag): tag is { id: string; priority: number } => tag.priority !== null)
    .sort((a, b) => a.priority - b.priority)
    .map((tag) => tag.id);
}

export type Rerank = "up" | "down" | "stop" | "rank";

/** The ranking after one change: moving swaps with the neighbour, stopping removes, ranking appends. */
export function reranked(ids: readonly string[], id: string, change: Rerank): string[] {
  const at = ids.indexOf(id);
  const next = [...ids];
  if (change === "rank") return at < 0 ? [...next, id] : next;
  if (at < 0) return next;
  if (change === "stop") return next.filter((other) => other !== id);
  const to = change === "up" ? at - 1 : at + 1;
  if (to < 0 || to >= next.length) return next;
  [next[at], next[to]] = [next[to], next[at]];
  return next;
}
