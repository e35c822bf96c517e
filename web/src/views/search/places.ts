import { z } from "zod";
import { PAGE_LABELS, PAGES, SECTION_LABELS, SECTIONS, VIEW_LABELS, VIEWS, type AnyPage, type Section } from "../../lib/navigation";

/** A section, page or tab of the window, in the order of the navigation. */
export type Place = { id: string; title: string; detail: string | null; section: Section; page: AnyPage | null; view: string | null };

export const PLACES: readonly Place[] = SECTIONS.flatMap((section) => {
  const own: Place = { id: section, title: SECTION_LABELS[section], detail: null, section, page: null, view: null };
  if (section === "agent") return [own];
  return [
    own,
    ...PAGES[section].flatMap((page: AnyPage) => [
      { id: `${section}/${page}`, title: PAGE_LABELS[page], detail: SECTION_LABELS[section], section, page, view: null },
      ...(page in VIEWS ? VIEWS[page as keyof typeof VIEWS] : []).map((view: string) => ({
        id: `${section}/${page}/${view}`,
        title: VIEW_LABELS[view] ?? view,
        detail: PAGE_LABELS[page],
        section,
        page,
        view,
      })),
    ]),
  ];
});

export const SCOPES = [
  { kind: "lead", prefix: "leads", group: "Leads", tip: "Search leads" },
  { kind: "idea", prefix: "ideas", group: "Ideas", tip: "Search ideas" },
  { kind: "publication", prefix: "posts", group: "Posts", tip: "Search posts" },
  { kind: "channel", prefix: "channels", group: "Channels", tip: "Search channels" },
  { kind: "member", prefix: "members", group: "Members", tip: "Search the org's members" },
  { kind: "setting", prefix: "settings", group: "Settings", tip: "Search your settings" },
  { kind: "strategy", prefix: "strategy", group: "Strategy", tip: "Search the strategies" },
] as const;
export type Scope = (typeof SCOPES)[number];
export type ScopeKind = Scope["kind"];

export function isScopeKind(kind: string): kind is ScopeKind {
  return SCOPES.some((scope) => scope.kind === kind);
}

/** The scope a query names with its leading "word:", and the words to search for. */
export function readQuery(query: string): { scope: Scope | null; words: string } {
  const named = /^\s*([A-Za-z]+):([\s\S]*)$/.exec(query);
  const scope = named ? SCOPES.find((one) => one.prefix === named[1]!.toLowerCase()) : undefined;
  if (named && scope) return { scope, words: named[2]!.trim() };
  return { scope: null, words: query.trim() };
}

/** The places every word lies in, those whose title starts with the first word first, then those holding it. */
export function matchPlaces(words: string, places: readonly Place[] = PLACES): Place[] {
  const parts = words.toLowerCase().split(/\s+/).filter(Boolean);
  if (parts.length === 0) return [...places];
  const found = places.filter((place) => {
    const text = `${place.title} ${place.detail ?? ""}`.toLowerCase();
    return parts.every((part) => text.includes(part));
  });
  const first = parts[0]!;
  const rank = (place: Place) => {
    const title = place.title.toLowerCase();
    return title.startsWith(first) ? 0 : title.includes(first) ? 1 : 2;
  };
  // Array sort is stable, so places keep their navigation order within a rank.
  return found.sort((a, b) => rank(a) - rank(b));
}

export const RECENTS_KEPT = 5;

export const Recent = z.object({ kind: z.string().min(1), id: z.string().min(1), title: z.string(), detail: z.string().nullable() });
export type Recent = z.output<typeof Recent>;
export const Recents = z.array(Recent);

/** Puts an entry first, dropping an older one for the same thing, and keeps five. */
export function withRecent(recents: readonly Recent[], entry: Recent): Recent[] {
  return [entry, ...recents.filter((one) => one.kind !== entry.kind || one.id !== entry.id)].slice(0, RECENTS_KEPT);
}

/** The recents still worth showing: places that still exist and things of the searched kinds. */
export function shownRecents(recents: readonly Recent[], places: readonly Place[] = PLACES): Recent[] {
  return recents.filter((one) => (one.kind === "place" ? places.some((place) => place.id === one.id) : isScopeKind(one.kind)));
}
