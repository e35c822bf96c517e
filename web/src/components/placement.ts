/** How far a floating box keeps from its anchor and from the window's edges. */
export const GAP = 8;
export const MARGIN = 8;

export type Side = "top" | "bottom" | "right" | "left";
type Box = { left: number; top: number; right: number; bottom: number };
type Size = { width: number; height: number };
type Window = { width: number; height: number };

const OPPOSITE: Record<Side, Side> = { top: "bottom", bottom: "top", left: "right", right: "left" };

function fits(side: Side, anchor: Box, size: Size, view: Window): boolean {
  switch (side) {
    case "top":
      return anchor.top - GAP - size.height >= MARGIN;
    case "bottom":
      return anchor.bottom + GAP + size.height <= view.height - MARGIN;
    case "left":
      return anchor.left - GAP - size.width >= MARGIN;
    case "right":
      return anchor.right + GAP + size.width <= view.width - MARGIN;
  }
}

const clamp = (at: number, length: number, room: number) => Math.max(MARGIN, Math.min(at, room - MARGIN - length));

/**
 * Where a box of this size goes beside its anchor: on the asked side, or the opposite one when only
 * that one has room, then moved along the edge until it is wholly inside the window.
 */
export function placeBeside(anchor: Box, size: Size, side: Side, view: Window): { left: number; top: number; side: Side } {
  const chosen = !fits(side, anchor, size, view) && fits(OPPOSITE[side], anchor, size, view) ? OPPOSITE[side] : side;
  const middleX = (anchor.left + anchor.right) / 2 - size.width / 2;
  const middleY = (anchor.top + anchor.bottom) / 2 - size.height / 2;
  const at =
    chosen === "top" ? { left: middleX, top: anchor.top - GAP - size.height }
    : chosen === "bottom" ? { left: middleX, top: anchor.bottom + GAP }
    : chosen === "left" ? { left: anchor.left - GAP - size.width, top: middleY }
    : { left: anchor.right + GAP, top: middleY };
  return { left: clamp(at.left, size.width, view.width), top: clamp(at.top, size.height, view.height), side: chosen };
}

/**
 * Keeps a menu or popover that hangs under its anchor (absolutely placed, `top-full`) inside the
 * window: it opens upwards when only the room above holds it, and moves sideways off an edge.
 * Called before it is painted, with the anchor it hangs from.
 */
export function keepInWindow(panel: HTMLElement, anchor: Element): void {
  panel.style.removeProperty("translate");
  const box = panel.getBoundingClientRect();
  const from = anchor.getBoundingClientRect();
  const view = { width: window.innerWidth, height: window.innerHeight };
  const below = view.height - MARGIN - box.top;
  const above = from.top - MARGIN;
  let shiftY = 0;
  if (box.bottom > view.height - MARGIN && box.height > below && above > below) {
    // Mirrored over the anchor: as far above its top as it hung below its bottom.
    shiftY = from.top - (box.top - from.bottom) - box.bottom;
    if (box.top + shiftY < MARGIN) shiftY = MARGIN - box.top;
  }
  let shiftX = 0;
  if (box.right > view.width - MARGIN) shiftX = view.width - MARGIN - box.right;
  if (box.left + shiftX < MARGIN) shiftX = MARGIN - box.left;
  if (shiftX !== 0 || shiftY !== 0) panel.style.translate = `${Math.round(shiftX)}px ${Math.round(shiftY)}px`;
}

/** A ref for a popover that hangs under its anchor: placed inside the window as it is put in. */
export function inWindow(panel: HTMLElement | null): void {
  if (panel?.parentElement) keepInWindow(panel, panel.parentElement);
}
