// @vitest-environment happy-dom
import { act } from "react";
import type { Root } from "react-dom/client";
import { useEffect, useState } from "react";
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

  it("leaves the list it shows undrawn when a notice's read answers the same rows, and draws a changed or asked-for one", async () => {
    let rows: Item[] = [{ id: "a" }, { id: "b" }];
    let draws = 0;
    const seen: { state: PagedState<Item>; reload: () => Promise<void> } = { state: { state: "loading" }, reload: async () => {} };
    function Probe() {
      const [state, , reload] = usePaged(async () => ({ items: rows.map((r) => ({ ...r })), next: null }), "list", { id: (item) => item.id, topics: ["ideas"] });
      draws += 1;
      seen.state = state;
      seen.reload = reload;
      return null;
    }
    act(() => root.render(<Probe />));
    await settle();
    const first = seen.state;
    const drawn = draws;
    act(() => emitForTests("monitor-changed", ["ideas"]));
    await settle();
    expect(seen.state).toBe(first);
    expect(draws).toBe(drawn);
    rows = [{ id: "a" }, { id: "c" }];
    act(() => emitForTests("monitor-changed", ["ideas"]));
    await settle();
    expect(seen.state).toMatchObject({ items: [{ id: "a" }, { id: "c" }] });
    const changed = seen.state;
    await act(async () => seen.reload());
    expect(seen.state).not.toBe(changed);
    expect(seen.state).toEqual(changed);
  });
});

describe("the load hook", () => {
  // A view that shows something over its data until a new read of it comes, as the panels that show
  // a link at once until the list is read again.
  function mountOverlaid(fetch: () => Promise<{ n: number; tags: string[] }>) {
    const seen = {
      state: { state: "loading" } as LoadState<{ n: number; tags: string[] }>,
      overlay: null as string | null,
      draws: 0,
      reload: async () => {},
      lay: (_: string) => {},
    };
    function Probe() {
      const [state, reload] = useLoad(fetch, "item", { topics: ["settings"] });
      const [overlay, setOverlay] = useState<string | null>(null);
      useEffect(() => setOverlay(null), [state]);
      seen.draws += 1;
      Object.assign(seen, { state, overlay, reload, lay: setOverlay });
      return null;
    }
    act(() => root.render(<Probe />));
    return seen;
  }

  it("keeps the object it shows, drawing nothing, when a notice's read answers equal data, and draws a changed one", async () => {
    let answer = { n: 1, tags: ["x"] };
    const seen = mountOverlaid(async () => structuredClone(answer));
    await settle();
    const first = seen.state;
    act(() => seen.lay("a link shown at once"));
    const drawn = seen.draws;
    act(() => emitForTests("monitor-changed", ["settings"]));
    await settle();
    expect(seen.state).toBe(first);
    expect(seen.draws).toBe(drawn);
    expect(seen.overlay).toBe("a link shown at once");
    answer = { n: 1, tags: ["x", "y"] };
    act(() => emitForTests("monitor-changed", ["settings"]));
    await settle();
    expect(seen.state).toEqual({ state: "ready", data: { n: 1, tags: ["x", "y"] } });
    expect(seen.overlay).toBeNull();
  });

  it("hands a new object to a reload the view asks for, even when equal, so what it showed over the data goes", async () => {
    const notice = deferred<{ n: number; tags: string[] }>();
    let reads = 0;
    const seen = mountOverlaid(async () => {
      reads += 1;
      return reads === 3 ? notice.promise : { n: 1, tags: [] };
    });
    await settle();
    const first = seen.state;
    act(() => seen.lay("an edit not saved"));
    await act(async () => seen.reload());
    expect(seen.state).not.toBe(first);
    expect(seen.state).toEqual(first);
    expect(seen.overlay).toBeNull();
    // Asked for while a notice's read is under way: the read after it is drawn, equal or not.
    act(() => seen.lay("another edit"));
    act(() => emitForTests("monitor-changed", ["settings"]));
    const shown = seen.state;
    let reloading: Promise<void> = Promise.resolve();
    act(() => {
      reloading = seen.reload();
    });
    notice.resolve({ n: 1, tags: [] });
    await act(async () => reloading);
    expect(reads).toBe(4);
    expect(seen.state).not.toBe(shown);
    expect(seen.overlay).toBeNull();
  });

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

  it("takes data the view came by as its own, drawn only where it differs, and never for a key it has left", async () => {
    const seen: { state: LoadState<{ n: number }>; take: (data: { n: number }) => void; draws: number } = { state: { state: "loading" }, take: () => {}, draws: 0 };
    function Probe({ k }: { k: string }) {
      const [state, , , take] = useLoad(async () => ({ n: k === "a" ? 1 : 2 }), k, { topics: [] });
      seen.draws += 1;
      Object.assign(seen, { state, take });
      return null;
    }
    act(() => root.render(<Probe k="a" />));
    await settle();
    const first = seen.state;
    const drawn = seen.draws;
    act(() => seen.take({ n: 1 }));
    expect(seen.state).toBe(first);
    expect(seen.draws).toBe(drawn);
    act(() => seen.take({ n: 10 }));
    expect(seen.state).toEqual({ state: "ready", data: { n: 10 } });
    // A save of a's answered once the view shows b: b's data stays.
    const takeForA = seen.take;
    act(() => root.render(<Probe k="b" />));
    await settle();
    act(() => takeForA({ n: 11 }));
    await settle();
    expect(seen.state).toEqual({ state: "ready", data: { n: 2 } });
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
