import { autoUpdate, flip, offset, shift, type ComputePositionConfig } from "@floating-ui/dom";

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
 * The corner a fixed box is placed from: the window's, or that of the nearest box around it that
 * places its fixed boxes itself (a transformed or filtered one).
 */
function fixedOrigin(el: HTMLElement): { left: number; top: number } {
  for (let up = el.parentElement; up && up !== document.documentElement; up = up.parentElement) {
    const style = getComputedStyle(up);
    const holds =
      style.transform !== "none" || style.translate !== "none" || style.scale !== "none" || style.rotate !== "none" || style.filter !== "none" || style.backdropFilter !== "none" || style.perspective !== "none" || /paint|layout|strict|content/.test(style.contain) || /transform|filter|translate/.test(style.willChange);
    if (!holds) continue;
    const box = up.getBoundingClientRect();
    return { left: box.left + up.clientLeft - up.scrollLeft, top: box.top + up.clientTop - up.scrollTop };
  }
  return { left: 0, top: 0 };
}

/**
 * Keeps a menu or popover that hangs under its anchor (laid out by its classes, `top-full`) inside
 * the window and above everything it opens over: it is taken out of the boxes around it that clip or
 * scroll (a folded sidebar, a list, a view's header) and drawn fixed where it hung, following its
 * anchor as the views scroll or the window changes size. It opens upwards when only the room above
 * holds it, moves sideways off an edge, and is no taller than the room it has, scrolling inside
 * itself. Called before it is painted, with the anchor it hangs from; answers the function that stops
 * following the anchor.
 */
export function keepInWindow(panel: HTMLElement, anchor: Element): () => void {
  const box = panel.getBoundingClientRect();
  const from = anchor.getBoundingClientRect();
  // Where it hangs from the anchor, as its classes lay it out.
  const along = box.left - from.left;
  const gap = Math.max(0, box.top - from.bottom);
  const style = getComputedStyle(panel);
  const tallest = parseFloat(style.maxHeight);
  Object.assign(panel.style, { position: "fixed", inset: "auto", margin: "0", translate: "none", width: `${box.width}px`, left: "0px", top: "0px" });
  if (style.overflowY === "visible") panel.style.overflowY = "auto";
  const place = () => {
    const at = anchor.getBoundingClientRect();
    const view = { width: window.innerWidth, height: window.innerHeight };
    const below = view.height - MARGIN - (at.bottom + gap);
    const above = at.top - gap - MARGIN;
    const room = Math.max(0, Math.max(below, above));
    panel.style.maxHeight = `${Number.isFinite(tallest) ? Math.min(tallest, room) : room}px`;
    const height = panel.offsetHeight;
    const up = height > below && above > below;
    let top = up ? at.top - gap - height : at.bottom + gap;
    if (top < MARGIN) top = MARGIN;
    let left = at.left + along;
    if (left + box.width > view.width - MARGIN) left = view.width - MARGIN - box.width;
    if (left < MARGIN) left = MARGIN;
    const origin = fixedOrigin(panel);
    Object.assign(panel.style, { left: `${Math.round(left - origin.left)}px`, top: `${Math.round(top - origin.top)}px` });
  };
  return autoUpdate(anchor, panel, place);
}

/**
 * A ref for a popover that hangs under its anchor: placed inside the window as it is put in,
 * following its anchor until it goes.
 */
export function inWindow(panel: HTMLElement | null): (() => void) | undefined {
  return panel?.parentElement ? keepInWindow(panel, panel.parentElement) : undefined;
}
