// The order of an activity feed: the thing's events and its threads of comments in one timeline.

export type FeedEventKind = "created" | "started" | "completed" | "canceled";

export type FeedEvent = { kind: FeedEventKind; at: number; by?: string | null };

export type FeedThread = { id: string; createdAt: number };

export type FeedEntry<T extends FeedThread> = { event: FeedEvent; thread?: undefined } | { thread: T; event?: undefined };

/**
 * Events and threads by time, an event before a thread of the same moment. While more threads
 * remain to load, events after the last loaded thread wait: they would stand above threads not yet
 * shown.
 */
export function feedEntries<T extends FeedThread>(events: readonly FeedEvent[], threads: readonly T[], more: boolean): FeedEntry<T>[] {
  const last = threads.reduce((latest, thread) => Math.max(latest, thread.createdAt), Number.NEGATIVE_INFINITY);
  const shown = more ? events.filter((event) => event.at <= last) : events;
  const entries: { at: number; rank: number; entry: FeedEntry<T> }[] = [
    ...shown.map((event) => ({ at: event.at, rank: 0, entry: { event } })),
    ...threads.map((thread) => ({ at: thread.createdAt, rank: 1, entry: { thread } })),
  ];
  // A stable sort keeps the given order of equal entries.
  return entries.sort((a, b) => a.at - b.at || a.rank - b.rank).map(({ entry }) => entry);
}
