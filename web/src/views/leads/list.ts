// The lead list's filters, kept on the computer, and the sentences and counts drawn from them.
import { z } from "zod";
import { Band, Stage, Tier, type Counts, type Query } from "../../ipc/generated";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import { BAND_WORDS, BANDS, TIER_WORDS, TIERS } from "../../domains/leads/words";

export type LeadFilters = {
  tiers: Tier[];
  importance: Band[];
  owners: string[];
  leadTags: string[];
  companyTags: string[];
  stages: Stage[];
};

export const NO_FILTERS: LeadFilters = { tiers: [], importance: [], owners: [], leadTags: [], companyTags: [], stages: [] };

// A value stored before the stage filter existed has no `stages`.
const Stored = z.object({
  tiers: z.array(Tier),
  importance: z.array(Band),
  owners: z.array(z.string()),
  leadTags: z.array(z.string()),
  companyTags: z.array(z.string()),
  stages: z.array(Stage).default([]),
});

const KEY = "lead-filters";

export function storedFilters(): LeadFilters {
  return rememberedGet(KEY, Stored, NO_FILTERS);
}

export function storeFilters(filters: LeadFilters): void {
  rememberedSet(KEY, filters);
}

/** The list's query for one page, in the order a run checks leads. */
export function leadQuery(filters: LeadFilters, search: string, cursor: string | null, limit: number | null = 50): Query {
  return {
    profiles: null,
    search: search.length > 0 ? search : null,
    regex: null,
    ...filters,
    order: "run",
    cursor,
    limit,
  };
}

/** Whether the filters say more than one tier and one band. */
function beyondOneTierAndBand(filters: LeadFilters): boolean {
  return filters.owners.length > 0 || filters.leadTags.length > 0 || filters.companyTags.length > 0 || filters.stages.length > 0 || filters.tiers.length > 1 || filters.importance.length > 1;
}

/** The header's line for the filters: what the leads shown have in common. */
export function filterDescription(filters: LeadFilters): string {
  if (beyondOneTierAndBand(filters)) return "Matching the filters.";
  const tier = filters.tiers[0];
  const band = filters.importance[0];
  const start = tier ? TIER_WORDS[tier].detail : "Every lead";
  return band ? `${start}, with ${BAND_WORDS[band].detail}.` : `${start}.`;
}

/** The line that stands for an empty list. */
export function emptyLine(filters: LeadFilters, search: string, archived: boolean): string {
  if (archived) return search ? `No archived leads match “${search}”.` : "No archived leads.";
  if (beyondOneTierAndBand(filters)) return search ? `No leads match “${search}” and the filters.` : "No leads match the filters.";
  const tier = filters.tiers[0];
  const band = filters.importance[0];
  if (!search && !tier && !band) return "No leads yet.";
  const kind = `${tier ? `${tier} leads` : "leads"}${band ? ` ${BAND_WORDS[band].phrase}` : ""}`;
  return search ? `No ${kind} match “${search}”.` : `No ${kind}.`;
}

/** Each band's count over the chosen tiers (every tier when none): fresh and dormant leads count as Other. */
export function bandCounts(counts: Counts, tiers: readonly Tier[]): Record<Band, number> {
  const over = tiers.length > 0 ? tiers : TIERS;
  const sums: Record<Band, number> = { high: 0, medium: 0, other: 0 };
  for (const tier of over) {
    if (tier === "active" || tier === "quiet") {
      for (const band of BANDS) sums[band] += counts[tier][band];
    } else {
      sums.other += counts[tier];
    }
  }
  return sums;
}

/** How many leads of a tier there are. */
export function tierCount(counts: Counts, tier: Tier): number {
  return tier === "active" || tier === "quiet" ? counts[tier].all : counts[tier];
}

export type Mode = { archived: boolean; filters: LeadFilters };

/**
 * The Status group's new ticks: "Archived" switches to the archived leads and clears the tiers; a
 * tier ticked there switches back with that tier; unticking "Archived" goes back to every lead.
 */
export function statusChanged(now: Mode, ticked: readonly string[]): Mode {
  const tiers = TIERS.filter((tier) => ticked.includes(tier));
  if (!now.archived && ticked.includes("archived")) return { archived: true, filters: { ...now.filters, tiers: [] } };
  return { archived: false, filters: { ...now.filters, tiers } };
}

/** A lead's line under its name: headline and location, else its address. */
export function leadLine(lead: { headline: string | null; location: string | null; linkedinUrl: string }, address: (url: string) => string): string {
  const parts = [lead.headline, lead.location].filter((part): part is string => part !== null && part.trim().length > 0);
  return parts.length > 0 ? parts.join(" · ") : address(lead.linkedinUrl);
}

/** Sends ids in runs of at most `size`, one run after another. */
export async function inChunks(ids: readonly string[], size: number, send: (some: string[]) => Promise<unknown>): Promise<void> {
  for (let at = 0; at < ids.length; at += size) await send(ids.slice(at, at + size));
}
