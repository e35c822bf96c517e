import { useSyncExternalStore } from "react";
import { z } from "zod";
import { listen } from "./bridge";

// Who has what open now: one list for the window, replaced whole by each `monitor-presence` event.

export const Presence = z.strictObject({
  member: z.string().min(1),
  email: z.string(),
  item: z.strictObject({ kind: z.string().min(1), id: z.string().min(1) }),
});
export type Presence = z.output<typeof Presence>;

const Presences = z.array(Presence);

let presences: Presence[] = [];
const watchers = new Set<() => void>();

/** Replaces the list; a payload that is not a list of presences is ignored. */
export function receivePresences(payload: unknown): void {
  const parsed = Presences.safeParse(payload);
  if (!parsed.success) return;
  presences = parsed.data;
  for (const watcher of watchers) watcher();
}

export function currentPresences(): readonly Presence[] {
  return presences;
}

if (typeof window !== "undefined") listen("monitor-presence", receivePresences);

export function usePresences(): readonly Presence[] {
  return useSyncExternalStore(
    (watcher) => {
      watchers.add(watcher);
      return () => watchers.delete(watcher);
    },
    () => presences,
  );
}
