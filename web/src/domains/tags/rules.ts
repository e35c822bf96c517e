// The rules of the tag lists that need no screen.

export type TagLike = { id: string; name: string; description: string };

export const TAG_NAME_MAX = 40;

/** Whether a tag of the name is shown already, ignoring case and surrounding spaces. */
export function hasName(tags: readonly TagLike[], name: string): boolean {
  const wanted = name.trim().toLowerCase();
  return tags.some((tag) => tag.name.trim().toLowerCase() === wanted);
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
