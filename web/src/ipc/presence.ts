import { useSyncExternalStore } from "react";
import { z } from "zod";
import { listen } from "./bridge";
import { call } from "./call";
import { PresencesAnswer, Standing } from "./generated";

// Who has what open now: one list for the window, replaced whole by each `monitor-presence` event.

export const Presence = z.strictObject({
  member: z.string().min(1),
  email: z.string(),
  item: z.strictObject({ kind: z.string().min(1), id: z.string().min(1) }),
});
export type Presence = z.output<typeof Presence>;

const Presences = z.array(Presence);

let presences: Presence[] = [];
let heard = false;
const watchers = new Set<() => void>();

/** Replaces the list; a payload that is not a list of presences is ignored. */
export function receivePresences(payload: unknown): void {
  const parsed = Presences.safeParse(payload);
  if (!parsed.success) return;
  heard = true;
  replace(parsed.data);
}

function replace(list: Presence[]): void {
  presences = [...list];
  for (const watcher of watchers) watcher();
}

export function currentPresences(): readonly Presence[] {
  return presences;
}

if (typeof window !== "undefined") listen("monitor-presence", receivePresences);

// The list is fetched once, with who is signed in, when the first view asks for it; from then on
// each `monitor-presence` list replaces it. It stops when the last view leaves.
let users = 0;
let me: string | null = null;
let started = 0;

async function start(run: number): Promise<void> {
  heard = false;
  const [list, account] = await Promise.allSettled([call(PresencesAnswer, "presences"), call(Standing, "account")]);
  if (run !== started) return;
  if (account.status === "fulfilled" && account.value.state === "signed-in") me = account.value.user.id;
  // A list that arrived by event while the fetch ran is newer than the fetched one.
  if (list.status === "fulfilled" && !heard) receivePresences(list.value);
  // Who is signed in changes what the list shows, so the views draw it again.
  else replace(presences);
}

/** Holds the list for one view; answers the function that lets it go. */
export function holdPresences(): () => void {
  users += 1;
  if (users === 1) void start(++started);
  return () => {
    users -= 1;
    if (users === 0) {
      started += 1;
      me = null;
    }
  };
}

export function signedInMember(): string | null {
  return me;
}

/** The other members who have the item open: the signed-in member left out, each once, in order. */
export function othersOn(list: readonly Presence[], item: { kind: string; id: string }, self: string | null): string[] {
  const others: string[] = [];
  for (const entry of list) {
    if (entry.item.kind !== item.kind || entry.item.id !== item.id) continue;
    if (entry.member === self || others.includes(entry.member)) continue;
    others.push(entry.member);
  }
  return others;
}

/** The members' names, "someone" for one the org's list does not know. */
export function presenceNames(ids: readonly string[], members: readonly { userId: string; name: string }[]): string[] {
  return ids.map((id) => members.find((member) => member.userId === id)?.name ?? "someone");
}

/** What a screen reader hears of the faces on an item. */
export function presenceSentence(names: readonly string[]): string {
  if (names.length === 0) return "";
  if (names.length === 1) return `${names[0]} has it open`;
  if (names.length <= 3) return `${names.slice(0, -1).join(", ")} and ${names[names.length - 1]} have it open`;
  return `${names.slice(0, 3).join(", ")} and ${names.length - 3} more have it open`;
}

/** Calls back with each new list; answers the function that stops. */
export function watchPresences(watcher: () => void): () => void {
  watchers.add(watcher);
  return () => watchers.delete(watcher);
}

export function usePresences(): readonly Presence[] {
  return useSyncExternalStore(watchPresences, () => presences);
}
