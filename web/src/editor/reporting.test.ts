import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LaterReport } from "./reporting";

// Frames drawn when the test says so; the timers are fake.
let frames = new Map<number, () => void>();
let next = 0;
const drawFrame = () => {
  const due = [...frames.values()];
  frames = new Map();
  for (const callback of due) callback();
};

describe("LaterReport", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => {
      frames.set(++next, callback);
      return next;
    });
    vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    frames = new Map();
  });

  it("reports once after the frame, and an earlier report's fallback never sends a later one before its frame", () => {
    const report = new LaterReport();
    const done: string[] = [];
    report.ask(() => done.push("first"));
    report.ask(() => done.push("first, typed on"));
    drawFrame();
    vi.advanceTimersByTime(0);
    expect(done).toEqual(["first, typed on"]);

    // Keys typed after that report, their frame not drawn yet when the first ask's 200 ms pass.
    vi.advanceTimersByTime(150);
    report.ask(() => done.push("second"));
    vi.advanceTimersByTime(60);
    expect(done).toEqual(["first, typed on"]);
    drawFrame();
    vi.advanceTimersByTime(0);
    expect(done).toEqual(["first, typed on", "second"]);
  });

  it("still reports on a page that draws no frames", () => {
    const report = new LaterReport();
    const done: string[] = [];
    report.ask(() => done.push("hidden"));
    vi.advanceTimersByTime(199);
    expect(done).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(done).toEqual(["hidden"]);
  });
});
