import { afterEach, describe, expect, it, vi } from "vitest";

describe("toasts and the action wrapper", () => {
  afterEach(() => vi.resetModules());

  it("splits a message into a title with a capital and a trimmed detail", async () => {
    const { splitMessage } = await import("./toasts");
    expect(splitMessage("quorvel couldn't reach its server: check your connection ")).toEqual({
      title: "Quorvel couldn't reach its server",
      detail: "check your connection",
    });
    expect(splitMessage("Saved")).toEqual({ title: "Saved", detail: null });
    expect(splitMessage("Title: ")).toEqual({ title: "Title", detail: null });
  });

  it("keys connection failures together and other sentences by themselves", async () => {
    const { reportKey } = await import("./toasts");
    expect(reportKey("Quorvel COULDN'T REACH ITS SERVER, check your connection: timeout")).toBe("connection");
    expect(reportKey("The server's answer was cut short.")).toBe("connection");
    expect(reportKey("That code has expired.")).toBe("That code has expired.");
  });

  it("counts a repeated key in one toast that moves to the newest place", async () => {
    vi.useFakeTimers();
    const toasts = await import("./toasts");
    toasts.report("Quorvel couldn't reach its server: one");
    toasts.done("Saved");
    toasts.report("Quorvel couldn't reach its server: two");
    toasts.report("Quorvel couldn't reach its server: three");
    const shown = toasts.currentToasts().map((t) => [t.message, t.count, t.tone]);
    expect(shown).toEqual([
      ["Saved", 1, "done"],
      ["Quorvel couldn't reach its server: three", 3, "error"],
    ]);
    vi.advanceTimersByTime(6001);
    expect(toasts.currentToasts()).toEqual([]);
    vi.useRealTimers();
  });

  it("restarts a replaced toast's six seconds", async () => {
    vi.useFakeTimers();
    const toasts = await import("./toasts");
    toasts.error("Nope");
    vi.advanceTimersByTime(4000);
    toasts.error("Nope");
    vi.advanceTimersByTime(4000);
    expect(toasts.currentToasts().map((t) => t.count)).toEqual([2]);
    vi.useRealTimers();
  });

  it("answers false and reports the sentence when an action fails", async () => {
    const toasts = await import("./toasts");
    expect(await toasts.run(Promise.reject(new Error("No.")))).toBe(false);
    expect(toasts.currentToasts().at(-1)?.message).toBe("No.");
    expect(await toasts.run(async () => 1)).toBe(true);
  });
});
