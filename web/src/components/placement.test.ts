import { describe, expect, it } from "vitest";
import { placeBeside, type Side } from "./placement";

const view = { width: 1280, height: 800 };
const size = { width: 200, height: 40 };
const anchorAt = (left: number, top: number) => ({ left, top, right: left + 60, bottom: top + 28 });

describe("a floating box beside its anchor", () => {
  it.each<[string, ReturnType<typeof anchorAt>, Side, { left: number; top: number; side: Side }]>([
    ["above, centred, where there is room", anchorAt(600, 400), "top", { left: 530, top: 352, side: "top" }],
    ["below an anchor at the window's top", anchorAt(600, 8), "top", { left: 530, top: 44, side: "bottom" }],
    ["above an anchor at the window's bottom", anchorAt(600, 764), "bottom", { left: 530, top: 716, side: "top" }],
    ["moved in from the right edge", anchorAt(1212, 764), "top", { left: 1072, top: 716, side: "top" }],
    ["moved in from the left edge", anchorAt(0, 400), "top", { left: 8, top: 352, side: "top" }],
    ["left of an anchor at the right edge", anchorAt(1212, 400), "right", { left: 1004, top: 394, side: "left" }],
  ])("goes %s", (_case, anchor, side, placed) => {
    expect(placeBeside(anchor, size, side, view)).toEqual(placed);
  });

  it("keeps the asked side when neither has room, held inside the window", () => {
    const tall = { width: 200, height: 780 };
    expect(placeBeside(anchorAt(600, 400), tall, "top", view)).toEqual({ left: 530, top: 8, side: "top" });
  });
});
