import type { z } from "zod";
import { useCallback, useEffect, useRef, useState } from "react";
import { afterNextPaint } from "../lib/settled";
import { listen } from "./bridge";
import { sentenceOf } from "./call";
import { report, run } from "./toasts";
import { matches, type Topic } from "./topics";

export type LoadState<T> =
  | { state: "loading" }
  | { state: "failed"; error: string }
  | { state: "ready"; data: T };

// Every load that failed registers here; "Try again" on any failure row reloads all of them.
const failedLoads = new Set<() => void>();

export function retryAll(): void {
  for (const retry of [...failedLoads]) retry();
}

/** Registers (or clears) a failed read of a view's own, so that "Try again" re-runs it too. */
export function setFailed(retry: () => void, failed: boolean): void {
  if (failed) failedLoads.add(retry);
  else failedLoads.delete(retry);
}

/** Last data by key, at most 30 keys; the oldest goes first. */
export class LoadCache<T> {
  private readonly entries = new Map<string, T>();
  constructor(private readonly limit = 30) {}
  get(key: string): T | undefined {
    return this.entries.get(key);
  }
  has(key: string): boolean {
    return this.entries.has(key);
  }
  set(key: string, data: T): void {
    this.entries.delete(key);
    this.entries.set(key, data);
    while (this.entries.size > this.limit) {
      const oldest = this.entries.keys().next().value as string;
      this.entries.delete(oldest);
    }
  }
  keys(): string[] {
    return [...this.entries.keys()];
  }
}

/**
 * Runs one fetch at a time; requests made while one runs share a single further run.
 * Answers a promise that settles once the run that covers the request has ended.
 */
export class Coalescer {
  private running: Promise<void> | null = null;
  private waiting: Promise<void> | null = null;
  constructor(private readonly work: () => Promise<void>) {}
  request(): Promise<void> {
    if (!this.running) {
      this.running = this.work().finally(() => {
        this.running = null;
      });
      return this.running;
    }
    if (!this.waiting) {
      // The further run follows a failed run too; otherwise the waiting slot would stay taken.
      const further = () => {
        this.waiting = null;
        return this.request();
      };
      this.waiting = this.running.then(further, further);
    }
    return this.waiting;
  }
}

/**
 * Whether two answers read from the back end hold the same data: plain objects, arrays, dates and
 * primitives compared by content. Anything else (a map, a class's object) is the same only as itself.
 */
export function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameData(a[i], b[i])) return false;
    return true;
  }
  if (a instanceof Date || b instanceof Date) return a instanceof Date && b instanceof Date && a.getTime() === b.getTime();
  const plain = (o: object) => {
    const proto = Object.getPrototypeOf(o);
    return proto === Object.prototype || proto === null;
  };
  if (Array.isArray(b) || !plain(a) || !plain(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  for (const key of keys) {
    if (!Object.prototype.hasOwnProperty.call(b, key)) return false;
    if (!sameData((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key])) return false;
  }
  return true;
}

function keyText(key: unknown): string {
  return typeof key === "string" ? key : JSON.stringify(key ?? null);
}

/** Calls back on every `monitor-changed` notice that matches the topics, while the view is shown. */
export function useChanges(callback: () => void, topics: readonly Topic[]): void {
  const latest = useRef(callback);
  latest.current = callback;
  const topicsText = topics.join(",");
  useEffect(() => {
    const names = topicsText.length > 0 ? (topicsText.split(",") as Topic[]) : [];
    return listen("monitor-changed", (payload) => {
      if (matches(payload, names)) latest.current();
    });
  }, [topicsText]);
}

export type LoadOptions<T> = { topics: readonly Topic[]; quiet?: boolean; cache?: LoadCache<T> };

type Held<T> = { key: string; state: LoadState<T>; fromCache: boolean };

/**
 * Fetches what a view shows, again on matching change notices; answers [state, reload, from cache,
 * take]. A read set off by a notice that answers what is already shown keeps the object shown, so the
 * view is not drawn again; a read the view asks for itself (`reload`) always hands it a new object,
 * which a view may rely on to drop what it showed over the data. `take` holds data the view came by
 * otherwise (a save's answer) as if read, drawn only where it differs from what is shown.
 */
export function useLoad<T>(
  fetcher: () => Promise<T>,
  key: unknown,
  { topics, quiet = false, cache }: LoadOptions<T>,
): [LoadState<T>, () => Promise<void>, boolean, (data: T) => void] {
  const k = keyText(key);
  const initial = (): Held<T> => {
    const cached = cache?.get(k);
    return cached !== undefined
      ? { key: k, state: { state: "ready", data: cached }, fromCache: true }
      : { key: k, state: { state: "loading" }, fromCache: false };
  };
  const [held, setHeld] = useState<Held<T>>(initial);
  const heldRef = useRef(held);
  const keyRef = useRef(k);
  keyRef.current = k;
  const fetcherRef = useRef(fetcher);
  fetcherRef.current = fetcher;
  const optionsRef = useRef({ quiet, cache });
  optionsRef.current = { quiet, cache };

  const update = useCallback((next: Held<T>) => {
    heldRef.current = next;
    setHeld(next);
  }, []);

  // Holds data for the key shown, read or taken: where it equals what is shown, the object shown
  // stays and nothing is drawn, unless a drawing is owed.
  const hold = useCallback(
    (forKey: string, data: T, draw: boolean) => {
      const store = optionsRef.current.cache;
      const before = heldRef.current;
      setFailed(retryRef.current, false);
      const shown = before.key === forKey && before.state.state === "ready" && !before.fromCache ? before.state.data : undefined;
      if (!draw && shown !== undefined && sameData(shown, data)) {
        store?.set(forKey, shown);
        return;
      }
      store?.set(forKey, data);
      update({ key: forKey, state: { state: "ready", data }, fromCache: false });
    },
    [update],
  );

  // One coalescer per key, so a fetch for an old key never delays the new one.
  const coalescers = useRef(new Map<string, Coalescer>());
  const retryRef = useRef<() => void>(() => {});
  // The keys whose read the view asked for and that is still to begin: that read is drawn even when
  // it answers equal data.
  const owed = useRef(new Set<string>());

  const coalescer = useCallback((forKey: string): Coalescer => {
    let found = coalescers.current.get(forKey);
    if (!found) {
      found = new Coalescer(async () => {
        const draw = owed.current.delete(forKey);
        let outcome: { ok: true; data: T } | { ok: false; error: string };
        try {
          outcome = { ok: true, data: await fetcherRef.current() };
        } catch (failure) {
          outcome = { ok: false, error: sentenceOf(failure) };
        }
        if (keyRef.current !== forKey) return;
        if (outcome.ok) {
          hold(forKey, outcome.data, draw);
          return;
        }
        const isQuiet = optionsRef.current.quiet;
        const before = heldRef.current;
        if (isQuiet && before.key === forKey && before.state.state === "ready") return;
        if (!isQuiet) report(outcome.error);
        setFailed(retryRef.current, true);
        update({ key: forKey, state: { state: "failed", error: outcome.error }, fromCache: false });
      });
      coalescers.current.set(forKey, found);
    }
    return found;
  }, [hold, update]);

  const reload = useCallback(() => {
    owed.current.add(keyRef.current);
    return coalescer(keyRef.current).request();
  }, [coalescer]);
  const refresh = useCallback(() => void coalescer(keyRef.current).request(), [coalescer]);
  // Bound to the key it was handed out with: a save answered after the view moved to another key
  // (a sub-issue opened while its parent's text was still being saved) is not that key's data.
  const take = useCallback(
    (data: T) => {
      if (keyRef.current === k) hold(k, data, false);
    },
    [k, hold],
  );

  retryRef.current = useCallback(() => {
    if (heldRef.current.state.state !== "failed") return;
    update({ key: keyRef.current, state: { state: "loading" }, fromCache: false });
    void reload();
  }, [reload, update]);

  useEffect(() => {
    if (heldRef.current.key !== k) update(initial());
    coalescers.current.clear();
    void reload();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [k]);

  useEffect(() => {
    const retry = retryRef.current;
    return () => setFailed(retry, false);
  }, []);

  useChanges(refresh, topics);

  const shown = held.key === k ? held : initial();
  return [shown.state, reload, shown.fromCache, take];
}

export type Page<I> = { items: I[]; next: string | number | null; total?: number | null };

export type PagedState<I> =
  | { state: "loading" }
  | { state: "failed"; error: string }
  | { state: "ready"; items: I[]; next: string | number | null; total: number | null };

type Cursor = string | number | null;

/** Joins pages into one list, each item once by its id; the first occurrence wins. */
export function joinPages<I>(pages: Page<I>[], id: (item: I) => string): PagedState<I> {
  const seen = new Set<string>();
  const items: I[] = [];
  for (const page of pages) {
    for (const item of page.items) {
      const itemId = id(item);
      if (seen.has(itemId)) continue;
      seen.add(itemId);
      items.push(item);
    }
  }
  return {
    state: "ready",
    items,
    next: pages.length > 0 ? pages[pages.length - 1].next : null,
    total: pages.length > 0 ? (pages[0].total ?? null) : null,
  };
}

/**
 * A list loaded page by page; answers [state, more(cursor), reload]. As with `useLoad`, a read set off
 * by a notice that answers the list shown leaves it as it is, and `reload` always draws its answer.
 */
export function usePaged<I>(
  load: (cursor: Cursor) => Promise<Page<I>>,
  key: unknown,
  { id, topics }: { id: (item: I) => string; topics: readonly Topic[] },
): [PagedState<I>, (cursor: Cursor) => void, () => Promise<void>] {
  const k = keyText(key);
  const [held, setHeld] = useState<{ key: string; state: PagedState<I> }>({ key: k, state: { state: "loading" } });
  const heldRef = useRef(held);
  const owed = useRef(true);
  const keyRef = useRef(k);
  keyRef.current = k;
  const loadRef = useRef(load);
  loadRef.current = load;
  const idRef = useRef(id);
  idRef.current = id;
  // What is loaded, outside React, so queued steps see what the steps before them did.
  const pagesRef = useRef<{ key: string; pages: Page<I>[] | null }>({ key: k, pages: null });
  const queue = useRef<Promise<void>>(Promise.resolve());
  const retryRef = useRef<() => void>(() => {});

  const enqueue = useCallback((step: () => Promise<void>): Promise<void> => {
    const next = queue.current.then(step, step);
    queue.current = next.catch(() => {});
    return next;
  }, []);

  const show = useCallback((forKey: string, state: PagedState<I>) => {
    heldRef.current = { key: forKey, state };
    setHeld(heldRef.current);
  }, []);

  const reloadWork = useCallback(async () => {
    const draw = owed.current;
    owed.current = false;
    const forKey = keyRef.current;
    const before = pagesRef.current.key === forKey ? pagesRef.current.pages : null;
    const wanted = Math.max(1, before?.length ?? 0);
    const pages: Page<I>[] = [];
    try {
      let cursor: Cursor = null;
      do {
        const page = await loadRef.current(cursor);
        pages.push(page);
        cursor = page.next;
      } while (cursor !== null && pages.length < wanted);
    } catch (failure) {
      if (keyRef.current !== forKey) return;
      report(sentenceOf(failure));
      if (before) return;
      setFailed(retryRef.current, true);
      show(forKey, { state: "failed", error: sentenceOf(failure) });
      return;
    }
    if (keyRef.current !== forKey) return;
    pagesRef.current = { key: forKey, pages };
    setFailed(retryRef.current, false);
    const joined = joinPages(pages, idRef.current);
    const shown = heldRef.current;
    if (!draw && shown.key === forKey && sameData(shown.state, joined)) return;
    show(forKey, joined);
  }, [show]);

  const reloads = useRef(new Coalescer(() => enqueue(reloadWork)));

  const reload = useCallback(() => {
    owed.current = true;
    return reloads.current.request();
  }, []);
  const refresh = useCallback(() => void reloads.current.request(), []);

  const more = useCallback(
    (cursor: Cursor) => {
      const forKey = keyRef.current;
      const ready = () => {
        const held = pagesRef.current;
        if (held.key !== forKey || !held.pages || keyRef.current !== forKey) return null;
        const last = held.pages[held.pages.length - 1];
        return last && last.next !== null && last.next === cursor ? held.pages : null;
      };
      if (!ready()) return;
      void enqueue(async () => {
        const pages = ready();
        if (!pages) return;
        try {
          const page = await loadRef.current(cursor);
          // The next page mostly arrives while the list scrolls: its rows are drawn just after a
          // frame is painted, where they hold no frame back.
          await afterNextPaint();
          if (keyRef.current !== forKey) return;
          const joined = [...pages, page];
          pagesRef.current = { key: forKey, pages: joined };
          show(forKey, joinPages(joined, idRef.current));
        } catch (failure) {
          report(sentenceOf(failure));
        }
      });
    },
    [enqueue, show],
  );

  retryRef.current = useCallback(() => {
    if (heldRef.current.state.state === "failed") show(keyRef.current, { state: "loading" });
    void reload();
  }, [reload, show]);

  useEffect(() => {
    if (pagesRef.current.key !== k) pagesRef.current = { key: k, pages: null };
    void reload();
  }, [k, reload]);

  useEffect(() => {
    const retry = retryRef.current;
    return () => setFailed(retry, false);
  }, []);

  useChanges(refresh, topics);

  const state: PagedState<I> = held.key === k ? held.state : { state: "loading" };
  return [state, more, reload];
}

/** A switch, select or number that writes one setting: shows a change at once, then what is saved. */
export function useSetting<T>(
  saved: T,
  save: (value: T) => Promise<unknown>,
  reload: () => Promise<void> | void,
): [T, (value: T) => Promise<void>] {
  const [pending, setPending] = useState<{ value: T } | null>(null);
  const change = useCallback(
    async (value: T) => {
      setPending({ value });
      await run(() => save(value));
      try {
        await reload();
      } finally {
        setPending(null);
      }
    },
    [save, reload],
  );
  return [pending ? pending.value : saved, change];
}

/** A button's change: busy while it runs, through the action wrapper; answers whether it worked. */
export function useAction(): [boolean, (action: () => Promise<unknown>) => Promise<boolean>] {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const start = useCallback(async (action: () => Promise<unknown>) => {
    // A busy button cannot be pressed twice, even before React draws it disabled.
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    try {
      return await run(action);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return [busy, start];
}

/** Hears one back-end event while the view is shown; payloads that do not match the schema are ignored. */
export function useEvent<S extends z.ZodType>(name: string, schema: S, callback: (payload: z.output<S>) => void): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(
    () =>
      listen(name, (payload) => {
        const parsed = schema.safeParse(payload);
        if (parsed.success) latest.current(parsed.data);
      }),
    [name, schema],
  );
}
