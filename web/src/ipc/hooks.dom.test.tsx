// @vitest-environment happy-dom
import { act } from "react";
import type { Root } from "react-dom/client";
import { beforeEach, describe, expect, it } from "vitest";
import { emitForTests } from "./bridge";
import { useLoad, usePaged, useSetting, type LoadState, type Page, type PagedState } from "./hooks";
import { currentToasts } from "./toasts";
import { deferred, painted, settle, useTestRoot, type Deferred } from "../lib/testing";

const { root: rootOf } = useTestRoot();
let root: Root;
beforeEach(() => {
  root = rootOf();
});

type Item = { id: string };

describe("the paged hook", () => {
  function mount(load: (cursor: string | number | null) => Promise<Page<Item>>) {
    const seen: { state: PagedState<Item>; more: (c: string | number | null) => void } = { state: { state: "loading" }, more: () => {} };
    function Probe() {
      const [state, more] = usePaged(load, "list", { id: (item) => item.id, topics: ["ideas"] });
      seen.state = state;
      seen.more = more;
      return null;
    }
    act(() => root.render(<Probe />));
    return seen;
  }

  it("loads a page once when the end of the list is reached twice before it arrives", async () => {
    const asked: (string | number | null)[] = [];
    const second = deferred<Page<Item>>();
    const seen = mount((cursor) => {
      asked.push(cursor);
      return cursor === null ? Promise.resolve({ items: [{ id: "a" }], next: "p2" }) : second.promise;
    });
    await settle();
    expect(seen.state).toMatchObject({ state: "ready", next: "p2" });
    act(() => seen.more("p2"));
    act(() => seen.more("p2"));
    await settle();
    second.resolve({ items: [{ id: "a" }, { id: "b" }], next: null });
    await settle();
    // A next page is shown once the frame after it arrived is painted.
    expect(seen.state).toMatchObject({ next: "p2" });
    await painted();
    expect(asked).toEqual([null, "p2"]);
    expect(seen.state).toEqual({ state: "ready", items: [{ id: "a" }, { id: "b" }], next: null, total: null });
  });

  it("reloads as many pages as were shown when a matching notice arrives, and ignores others", async () => {
    const asked: (string | number | null)[] = [];
    const seen = mount(async (cursor) => {
      asked.push(cursor);
      return cursor === null ? { items: [{ id: "a" }], next: "p2" } : { items: [{ id: "b" }], next: "p3" };
    });
    await settle();
    act(() => seen.more("p2"));
    await settle();
    await painted();
    asked.length = 0;
    act(() => emitForTests("monitor-changed", ["runs"]));
    await settle();
    expect(asked).toEqual([]);
    act(() => emitForTests("monitor-changed", ["ideas"]));
    await settle();
    expect(asked).toEqual([null, "p2"]);
  });
});

describe("the load hook", () => {
  it("drops a result that arrives for a key the view no longer shows", async () => {
    const answers = new Map<string, Deferred<string>>([
      ["a", deferred()],
      ["b", deferred()],
    ]);
    const seen: { state: LoadState<string> } = { state: { state: "loading" } };
    function Probe({ k }: { k: string }) {
      [seen.state] = useLoad(() => answers.get(k)!.promise, k, { topics: [] });
      return null;
    }
    act(() => root.render(<Probe k="a" />));
    act(() => root.render(<Probe k="b" />));
    answers.get("b")!.resolve("for b");
    await settle();
    answers.get("a")!.resolve("for a");
    await settle();
    expect(seen.state).toEqual({ state: "ready", data: "for b" });
  });

  it("keeps the data it shows when a quiet reload fails, and reports a loud one", async () => {
    let fail = false;
    const seen: { quiet: LoadState<number>; loud: LoadState<number> } = { quiet: { state: "loading" }, loud: { state: "loading" } };
    function Probe() {
      [seen.quiet] = useLoad(async () => (fail ? Promise.reject(new Error("Quietly broken.")) : 1), "q", { topics: ["settings"], quiet: true });
      [seen.loud] = useLoad(async () => (fail ? Promise.reject(new Error("Loudly broken.")) : 2), "l", { topics: ["settings"] });
      return null;
    }
    act(() => root.render(<Probe />));
    await settle();
    fail = true;
    act(() => emitForTests("monitor-changed", ["settings"]));
    await settle();
    expect(seen.quiet).toEqual({ state: "ready", data: 1 });
    expect(seen.loud).toEqual({ state: "failed", error: "Loudly broken." });
    expect(currentToasts().map((t) => t.message)).toContain("Loudly broken.");
    expect(currentToasts().map((t) => t.message)).not.toContain("Quietly broken.");
  });
});

describe("an optimistic setting", () => {
  it("shows a switch on at once, then back off with the refusal in a toast", async () => {
    const saves = deferred<void>();
    const seen: { shown: boolean; change: (v: boolean) => Promise<void> } = { shown: false, change: async () => {} };
    function Probe() {
      [seen.shown, seen.change] = useSetting(false, () => saves.promise, async () => {});
      return null;
    }
    act(() => root.render(<Probe />));
    let changing: Promise<void> = Promise.resolve();
    act(() => {
      changing = seen.change(true);
    });
    expect(seen.shown).toBe(true);
    saves.reject(new Error("Only admins can change this."));
    await act(async () => changing);
    expect(seen.shown).toBe(false);
    expect(currentToasts().at(-1)?.message).toBe("Only admins can change this.");
  });
});
