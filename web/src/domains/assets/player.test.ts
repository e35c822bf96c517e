import { describe, expect, it } from "vitest";
import { bufferedEnd, playerAction, playTime, stepSeek, stepSpeed, stepVolume } from "./player";

const ranges = (...spans: [number, number][]) => ({
  length: spans.length,
  start: (i: number) => spans[i][0],
  end: (i: number) => spans[i][1],
});

describe("the video player's rules", () => {
  it.each([
    [0, "00:00"],
    [9.99, "00:09"],
    [65, "01:05"],
    [3605, "60:05"],
    [NaN, "00:00"],
    [Infinity, "00:00"],
  ])("%d seconds read %s", (seconds, text) => expect(playTime(seconds)).toBe(text));

  it.each([
    [1, 1, 1.25],
    [1, -1, 0.75],
    [2, 1, 2],
    [0.25, -1, 0.25],
    [1.1, 1, 1.25],
    [1.1, -1, 1],
  ] as const)("speed %d stepped %d gives %d", (speed, direction, next) => expect(stepSpeed(speed, direction)).toBe(next));

  it.each([
    [0.95, 1, 1],
    [0.5, 1, 0.6],
    [0.7, -1, 0.6],
    [0.05, -1, 0],
    [0, -1, 0],
  ] as const)("volume %d stepped %d gives %d", (volume, direction, next) => expect(stepVolume(volume, direction)).toBe(next));

  it.each([
    [57, 60, 1, 60],
    [10, 60, 1, 15],
    [3, 60, -1, 0],
    [0, NaN, 1, 0],
  ] as const)("at %d s of %d, a step %d goes to %d", (time, length, direction, next) => expect(stepSeek(time, length, direction)).toBe(next));

  it("takes the end of the buffered range holding the current time", () => {
    expect(bufferedEnd(ranges([0, 10], [20, 40]), 25)).toBe(40);
    expect(bufferedEnd(ranges([0, 10], [20, 40]), 15)).toBe(15);
  });

  const press = (key: string, held: Partial<{ metaKey: boolean; ctrlKey: boolean; altKey: boolean }> = {}) => ({ key, metaKey: false, ctrlKey: false, altKey: false, ...held });
  const free = { onButton: false, inSpeedChoice: false };
  it.each([
    [press(" "), free, "toggle"],
    [press("k"), free, "toggle"],
    [press("K"), { onButton: true, inSpeedChoice: false }, "toggle"],
    [press(" "), { onButton: true, inSpeedChoice: false }, null],
    [press("Enter"), { onButton: true, inSpeedChoice: false }, null],
    [press("m"), free, "mute"],
    [press("ArrowRight"), free, "forward"],
    [press("ArrowLeft"), free, "back"],
    [press("ArrowUp"), free, "louder"],
    [press("ArrowDown"), free, "quieter"],
    [press(">"), free, "faster"],
    [press("<"), free, "slower"],
    [press("f"), free, "full"],
    [press("p"), free, "picture"],
    [press("f", { ctrlKey: true }), free, null],
    [press("k", { metaKey: true }), free, null],
    [press("ArrowRight", { altKey: true }), free, null],
    [press(">"), { onButton: false, inSpeedChoice: true }, null],
    [press("x"), free, null],
  ])("%o at %o acts as %s", (event, place, action) => expect(playerAction(event, place)).toBe(action));
});
