// What the Activities page is narrowed to, kept on the computer, and the filter groups it is shown as.
import { z } from "zod";
import type { IconedGroup } from "../../components/filters";
import type { ActivitiesKind, Importance, ImportanceCounts, Lead, ToReview } from "../../ipc/generated";
import { leadName } from "../../lib/format";
import { rememberedGet, rememberedSet } from "../../lib/storage";

export type Shelf = "snoozed" | "archived";
export type FeedKind = "all" | "post" | "comment";

export type Narrowing = {
  feed: FeedKind;
  leadIds: string[];
  importance: Importance | null;
  shelf: Shelf | null;
};

export const EVERYTHING: Narrowing = { feed: "all", leadIds: [], importance: null, shelf: null };

const Stored = z.object({
  feed: z.enum(["all", "post", "comment"]),
  leadIds: z.array(z.string()),
  importance: z.enum(["high", "medium", "low"]).nullable(),
  shelf: z.enum(["snoozed", "archived"]).nullable(),
});

const KEY = "activity";

export function storedNarrowing(): Narrowing {
  return rememberedGet(KEY, Stored, EVERYTHING);
}

export function storeNarrowing(narrowing: Narrowing): void {
  rememberedSet(KEY, narrowing);
}

export type Change = { importance: Importance | null } | { shelf: Shelf | null } | { feed: FeedKind } | { leadIds: string[] };

/**
 * One change of the narrowing with the filters it clears: an importance clears the shelf and a
 * shelf the importance; the kind and the leads clear both.
 */
export function narrowed(now: Narrowing, change: Change): Narrowing {
  if ("importance" in change) return { ...now, importance: change.importance, shelf: change.importance === null ? now.shelf : null };
  if ("shelf" in change) return { ...now, shelf: change.shelf, importance: change.shelf === null ? now.importance : null };
  if ("feed" in change) return { ...now, feed: change.feed, importance: null, shelf: null };
  return { ...now, leadIds: change.leadIds, importance: null, shelf: null };
}

function importanceGroup(importance: Importance | null, counts: ImportanceCounts | null): IconedGroup {
  return {
    key: "importance",
    label: "Importance",
    icon: "alert",
    kind: "single",
    all: "all",
    value: importance ?? "all",
    options: [
      { value: "all", label: "Every level", count: counts ? counts.high + counts.medium + counts.low : null },
      { value: "high", label: "High", count: counts?.high ?? null },
      { value: "medium", label: "Medium", count: counts?.medium ?? null },
      { value: "low", label: "Low", count: counts?.low ?? null },
    ],
  };
}

/** To review's groups: the importance, with the counts of `status`, and the shelf. */
export function reviewGroups(narrowing: Narrowing, counts: ToReview | null): IconedGroup[] {
  return [
    importanceGroup(narrowing.importance, counts?.byImportance ?? null),
    {
      key: "shelf",
      label: "Shelf",
      icon: "calendar",
      kind: "single",
      all: "review",
      value: narrowing.shelf ?? "review",
      options: [
        { value: "review", label: "To review" },
        { value: "snoozed", label: "Snoozed", count: counts?.snoozed ?? null },
        { value: "archived", label: "Archived", count: counts?.archived ?? null },
      ],
    },
  ];
}

/** The Feed's groups: the kind, and the importance with the counts of `count_feed`. */
export function feedGroups(narrowing: Narrowing, counts: ImportanceCounts | null): IconedGroup[] {
  return [
    {
      key: "kind",
      label: "Kind",
      icon: "content",
      kind: "single",
      all: "all",
      value: narrowing.feed,
      options: [
        { value: "all", label: "Every kind" },
        { value: "post", label: "Posts" },
        { value: "comment", label: "Comments" },
      ],
    },
    importanceGroup(narrowing.importance, counts),
  ];
}

const IMPORTANCES: readonly string[] = ["high", "medium", "low"];

/** The change a filter group's new value asks for. */
export function changeOf(group: IconedGroup): Change | null {
  if (group.kind !== "single") return null;
  const value = group.value;
  if (group.key === "importance") return { importance: IMPORTANCES.includes(value) ? (value as Importance) : null };
  if (group.key === "shelf") return { shelf: value === "snoozed" || value === "archived" ? value : null };
  if (group.key === "kind") return { feed: value === "post" || value === "comment" ? value : "all" };
  return null;
}

/** The kind the feed is asked for: every kind travels as null. */
export function feedKind(narrowing: Narrowing): ActivitiesKind | null {
  return narrowing.feed === "all" ? null : narrowing.feed;
}

export function displayName(lead: Pick<Lead, "name" | "linkedinUrl">): string {
  return leadName(lead.name, lead.linkedinUrl);
}

/** The leads button: "Every lead", or the first chosen lead's name and "+{n}" for the others. */
export function leadsLabel(chosen: readonly string[], leads: readonly Lead[]): { name: string; more: string | null } {
  if (chosen.length === 0) return { name: "Every lead", more: null };
  const first = leads.find((lead) => lead.id === chosen[0]);
  return { name: first ? displayName(first) : chosen[0], more: chosen.length > 1 ? `+${chosen.length - 1}` : null };
}

/** The leads whose display name holds the typed text, in any case. */
export function matchingLeads(leads: readonly Lead[], typed: string): Lead[] {
  const wanted = typed.trim().toLowerCase();
  if (wanted.length === 0) return [...leads];
  return leads.filter((lead) => displayName(lead).toLowerCase().includes(wanted));
}

/** To review's empty line, by the importance it is narrowed to. */
export function reviewEmpty(importance: Importance | null): { title: string; line: string | null } {
  if (importance === null) return { title: "All caught up", line: "New activity shows up here once Quorvel has written its suggestion for it, after each run." };
  return { title: `Nothing of ${importance} importance to review.`, line: null };
}

export function feedEmpty(importance: Importance | null): { title: string; line: string } {
  if (importance === null) return { title: "Nothing yet", line: "Your leads' posts, comments and reactions show up here after the next run." };
  return { title: "Nothing here", line: `Nothing of ${importance} importance in the feed.` };
}
