// Where a dragged card or column lands, how the board shows it before the server answers, and what
// a screen reader hears about it.

/** A card shown in a new place until the refetch after its move has arrived. */
export type Placement<T extends { id: string }> = { key: number; idea: T; groupId: string; index: number };

/** A column's cards with the shown moves applied: moved cards leave their column and join the target. */
export function placed<T extends { id: string }>(cards: readonly T[], groupId: string, placements: readonly Placement<T>[]): T[] {
  if (placements.length === 0) return [...cards];
  const moved = new Set(placements.map((p) => p.idea.id));
  const shown = cards.filter((card) => !moved.has(card.id));
  for (const p of placements) {
    if (p.groupId !== groupId) continue;
    shown.splice(Math.max(0, Math.min(p.index, shown.length)), 0, p.idea);
  }
  return shown;
}

/** What a card is over: another card, or the end of a column. */
export type Over = { kind: "card"; id: string; groupId: string } | { kind: "end"; groupId: string };

/**
 * The group and index a dropped card goes to: the index of the card it is over, or the column's
 * count for its end; null when that is where it already is. Within its own column the card leaves
 * its place first, so the end is one less.
 */
export function dropTarget(from: { groupId: string; index: number }, over: Over, cardsOf: (groupId: string) => readonly { id: string }[], countOf: (groupId: string) => number): { groupId: string; index: number } | null {
  const same = over.groupId === from.groupId;
  let index: number;
  if (over.kind === "card") {
    index = cardsOf(over.groupId).findIndex((card) => card.id === over.id);
    if (index < 0) return null;
  } else {
    index = Math.max(0, countOf(over.groupId) - (same ? 1 : 0));
  }
  if (same && index === from.index) return null;
  return { groupId: over.groupId, index };
}

/** The ids with one moved to another's place. */
export function reordered(ids: readonly string[], id: string, to: string): string[] {
  const from = ids.indexOf(id);
  const at = ids.indexOf(to);
  if (from < 0 || at < 0 || from === at) return [...ids];
  const next = ids.filter((other) => other !== id);
  next.splice(at, 0, id);
  return next;
}

/**
 * A column's count: the cards shown while a search or tag narrows the board, else the group's own
 * count with the new ideas the server has not confirmed yet.
 */
export function columnCount(filtered: boolean, shown: number, total: number, adding: number): number {
  return filtered ? shown : total + adding;
}

/** How far along the board a column stands: none for the first, full for the last. */
export function ringShare(place: number, columns: number): number | null {
  if (place === 0) return null;
  return columns <= 1 ? 1 : Math.min(1, place / (columns - 1));
}

/** An idea is named by its title in curly quotes, a column by its name. */
export function spoken(name: { idea: string } | { column: string } | null): string {
  if (!name) return "the item";
  if ("idea" in name) return name.idea.length > 0 ? `“${name.idea}”` : "the item";
  return name.column.length > 0 ? name.column : "the item";
}

export const sentences = {
  picked: (x: string) => `Picked up ${x}.`,
  over: (x: string, y: string) => `${x} is over ${y}.`,
  away: (x: string) => `${x} is no longer over a place to drop it.`,
  dropped: (x: string, y: string) => `${x} was dropped on ${y}.`,
  stayed: (x: string) => `${x} was dropped where it was.`,
  cancelled: (x: string) => `Moving ${x} was cancelled; it is back where it was.`,
};
