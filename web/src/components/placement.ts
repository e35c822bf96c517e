import { flip, offset, shift, type ComputePositionConfig } from "@floating-ui/dom";

/** How far a floating box keeps from its anchor and from the window's edges. */
export const GAP = 8;
export const MARGIN = 8;

export type Side = "top" | "bottom" | "right" | "left";

const OPPOSITE: Record<Side, Side> = { top: "bottom", bottom: "top", left: "right", right: "left" };

/**
 * Where a box floating beside its anchor goes (a tooltip, drawn over the whole window): on the asked
 * side, or the opposite one when only that one has room, then moved along the edge until it is
 * wholly inside the window.
 */
export function besideAnchor(side: Side): ComputePositionConfig {
  return {
    strategy: "fixed",
    placement: side,
    middleware: [
      offset(GAP),
      flip({ crossAxis: false, fallbackPlacements: [OPPOSITE[side]], fallbackStrategy: "initialPlacement", padding: MARGIN }),
      shift({ crossAxis: true, padding: MARGIN }),
    ],
  };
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
