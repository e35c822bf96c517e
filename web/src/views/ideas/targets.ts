// The geometry of dragging on the board: which column and card a point is over, and where the
// arrow keys carry a dragged card or column.

export type Point = { x: number; y: number };
export type Box = { left: number; top: number; width: number; height: number };
export type Placed = { id: string; rect: Box };

const centre = (rect: Box): Point => ({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });

function distance(point: Point, rect: Box): number {
  const dx = Math.max(rect.left - point.x, 0, point.x - (rect.left + rect.width));
  const dy = Math.max(rect.top - point.y, 0, point.y - (rect.top + rect.height));
  return Math.hypot(dx, dy);
}

/** The column under the point, else the nearest one. */
export function columnAt(point: Point, columns: readonly Placed[]): string | null {
  let best: { id: string; far: number } | null = null;
  for (const column of columns) {
    const far = distance(point, column.rect);
    if (!best || far < best.far) best = { id: column.id, far };
  }
  return best?.id ?? null;
}

/** The card nearest the point, or null for the column's end: no card, or the point below them all. */
export function cardAt(point: Point, cards: readonly Placed[]): string | null {
  if (cards.length === 0) return null;
  const bottom = Math.max(...cards.map((card) => card.rect.top + card.rect.height));
  if (point.y > bottom) return null;
  let best: { id: string; far: number } | null = null;
  for (const card of cards) {
    const c = centre(card.rect);
    const far = Math.hypot(c.x - point.x, c.y - point.y);
    if (!best || far < best.far) best = { id: card.id, far };
  }
  return best?.id ?? null;
}

/**
 * Where an arrow key takes the dragged thing's centre: sideways to the next column at the same
 * height; up or down to the next card of its column, past the last one to the column's end.
 */
export function steppedCentre(key: string, at: Point, columns: readonly Placed[], cardsOf: (columnId: string) => readonly Placed[]): Point | null {
  const sorted = [...columns].sort((a, b) => a.rect.left - b.rect.left);
  const here = columnAt(at, sorted);
  const place = sorted.findIndex((column) => column.id === here);
  if (key === "ArrowRight" || key === "ArrowLeft") {
    const next = sorted[place + (key === "ArrowRight" ? 1 : -1)];
    return next ? { x: centre(next.rect).x, y: at.y } : null;
  }
  if ((key !== "ArrowDown" && key !== "ArrowUp") || here === null) return null;
  const centres = cardsOf(here)
    .map((card) => ({ y: centre(card.rect).y, bottom: card.rect.top + card.rect.height }))
    .sort((a, b) => a.y - b.y);
  if (key === "ArrowDown") {
    const below = centres.find((c) => c.y > at.y + 1);
    if (below) return { x: at.x, y: below.y };
    const last = centres[centres.length - 1];
    return last && at.y <= last.bottom ? { x: at.x, y: last.bottom + 8 } : null;
  }
  const above = [...centres].reverse().find((c) => c.y < at.y - 1);
  return above ? { x: at.x, y: above.y } : null;
}
