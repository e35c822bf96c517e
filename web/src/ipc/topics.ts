export const TOPICS = [
  "leads", "companies", "tags", "activities", "proposals", "schedules", "engagements", "runs",
  "settings", "members", "strategy", "ideas", "content-tags", "publications", "refs", "assets",
  "channels", "chats", "knowledge", "skills", "issues", "issue-labels", "projects", "diffs",
  "annotations", "visits", "update", "everything",
] as const;

export type Topic = (typeof TOPICS)[number];

const known = new Set<string>(TOPICS);

/**
 * Whether a `monitor-changed` payload asks a view with the given topics to fetch again.
 * Anything the page cannot read as a list of names, an empty list, `everything` or a name it
 * does not know means "everything may have changed".
 */
export function matches(payload: unknown, topics: readonly Topic[]): boolean {
  if (!Array.isArray(payload) || payload.length === 0) return true;
  if (!payload.every((name) => typeof name === "string")) return true;
  return payload.some(
    (name: string) => name === "everything" || !known.has(name) || (topics as readonly string[]).includes(name),
  );
}
