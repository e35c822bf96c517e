import { useCallback, useRef, useState } from "react";
import { run } from "../ipc/toasts";

/** A change of a shown list, applied on top of the loaded rows until the reload after it settles. */
export type RowsEdit<R> = (rows: readonly R[]) => R[];

type Pending<R> = { id: number; edit: RowsEdit<R>; added: readonly string[] };

/** The loaded rows with every pending edit applied, oldest first. */
export function applyEdits<R>(rows: readonly R[], edits: readonly { edit: RowsEdit<R> }[]): readonly R[] {
  return edits.reduce<readonly R[]>((shown, { edit }) => edit(shown), rows);
}

export type OptimisticRows<R> = {
  /** The rows as shown: the loaded ones with the pending changes. */
  rows: readonly R[];
  /** Whether a row was added a moment ago and the reload has not yet confirmed it. */
  isAdded: (key: string) => boolean;
  /** Any change of the list: shown at once, then `action`, then the reload; answers whether it worked. */
  change: (edit: RowsEdit<R>, action: () => Promise<unknown>) => Promise<boolean>;
  hide: (key: string, action: () => Promise<unknown>) => Promise<boolean>;
  add: (row: R, action: () => Promise<unknown>, at?: "start" | "end") => Promise<boolean>;
  update: (key: string, patch: (row: R) => R, action: () => Promise<unknown>) => Promise<boolean>;
};

/**
 * Rows changed at once: each change is shown on top of the loaded rows while its command runs
 * through the action wrapper, and dropped once the reload that follows has settled, so a refused
 * change is undone by what the reload brings and an accepted one is replaced by it.
 */
export function useOptimisticRows<R>(loaded: readonly R[], key: (row: R) => string, reload: () => Promise<void> | void): OptimisticRows<R> {
  const [pending, setPending] = useState<readonly Pending<R>[]>([]);
  const next = useRef(1);
  const keyRef = useRef(key);
  keyRef.current = key;
  const reloadRef = useRef(reload);
  reloadRef.current = reload;

  const apply = useCallback(async (edit: RowsEdit<R>, action: () => Promise<unknown>, added: readonly string[] = []) => {
    const id = next.current++;
    setPending((now) => [...now, { id, edit, added }]);
    const ok = await run(action);
    try {
      await reloadRef.current();
    } finally {
      setPending((now) => now.filter((p) => p.id !== id));
    }
    return ok;
  }, []);

  const change = useCallback((edit: RowsEdit<R>, action: () => Promise<unknown>) => apply(edit, action), [apply]);
  const hide = useCallback(
    (k: string, action: () => Promise<unknown>) => apply((rows) => rows.filter((r) => keyRef.current(r) !== k), action),
    [apply],
  );
  const add = useCallback(
    (row: R, action: () => Promise<unknown>, at: "start" | "end" = "end") =>
      apply((rows) => (at === "start" ? [row, ...rows] : [...rows, row]), action, [keyRef.current(row)]),
    [apply],
  );
  const update = useCallback(
    (k: string, patch: (row: R) => R, action: () => Promise<unknown>) =>
      apply((rows) => rows.map((r) => (keyRef.current(r) === k ? patch(r) : r)), action),
    [apply],
  );
  const isAdded = useCallback((k: string) => pending.some((p) => p.added.includes(k)), [pending]);

  return { rows: applyEdits(loaded, pending), isAdded, change, hide, add, update };
}
