import { computePosition, type Platform } from "@floating-ui/dom";
import { describe, expect, it } from "vitest";
import { besideAnchor, type Side } from "./placement";

const view = { width: 1280, height: 800 };
const size = { width: 200, height: 40 };
const anchorAt = (left: number, top: number) => ({ left, top, right: left + 60, bottom: top + 28 });
type Box = ReturnType<typeof anchorAt>;

/** Where the tooltip's rule puts a box of this size beside the anchor, in a window of `view`'s size. */
async function placed(anchor: Box, box: typeof size, side: Side) {
  // Only what the rule asks of the page: the two boxes and the window.
  const platform = {
    getElementRects: () => ({
      reference: { x: anchor.left, y: anchor.top, width: anchor.right - anchor.left, height: anchor.bottom - anchor.top },
      floating: { x: 0, y: 0, ...box },
    }),
    getDimensions: () => box,
    getClippingRect: () => ({ x: 0, y: 0, ...view }),
    isRTL: () => false,
    isElement: () => true,
    getOffsetParent: () => undefined,
    getScale: () => ({ x: 1, y: 1 }),
    convertOffsetParentRelativeRectToViewportRelativeRect: ({ rect }: { rect: unknown }) => rect,
  } as unknown as Platform;
  const { x, y, placement } = await computePosition({} as Element, {} as HTMLElement, { ...besideAnchor(side), platform });
  return { left: x, top: y, side: placement };
}

describe("a floating box beside its anchor", () => {
  it.each<[string, Box, Side, { left: number; top: number; side: Side }]>([
    ["above, centred, where there is room", anchorAt(600, 400), "top", { left: 530, top: 352, side: "top" }],
    ["below an anchor at the window's top", anchorAt(600, 8), "top", { left: 530, top: 44, side: "bottom" }],
    ["above an anchor at the window's bottom", anchorAt(600, 764), "bottom", { left: 530, top: 716, side: "top" }],
    ["moved in from the right edge", anchorAt(1212, 764), "top", { left: 1072, top: 716, side: "top" }],
    ["moved in from the left edge", anchorAt(0, 400), "top", { left: 8, top: 352, side: "top" }],
    ["left of an anchor at the right edge", anchorAt(1212, 400), "right", { left: 1004, top: 394, side: "left" }],
  ])("goes %s", async (_case, anchor, side, where) => {
    expect(await placed(anchor, size, side)).toEqual(where);
  });

  it("keeps the asked side when neither has room, held inside the window", async () => {
    const tall = { width: 200, height: 780 };
    expect(await placed(anchorAt(600, 400), tall, "top")).toEqual({ left: 530, top: 8, side: "top" });
  });
});
