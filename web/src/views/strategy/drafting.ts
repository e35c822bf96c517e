import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { z } from "zod";
import type { Version } from "../../ipc/generated";
import { report, run } from "../../ipc/toasts";
import { useRoom, useStrategy } from "../../editor/sharing/hooks";
import { strategyOf, type JsonObject } from "../../editor/sharing/strategy";
import { writeJson } from "../../editor/sharing/json";
import { LaterReport } from "../../editor/reporting";
import type { Item } from "../../editor/sharing/live";
import type { Writer } from "../../editor/types";
import { cleaned, draftCounts, kept, sameText } from "./rules";

// One shown strategy being drafted: the edited value, its saves as a draft 600 ms after the last
// edit, publishing and discarding, and the room that shares it with the other editors.

const SAVE_AFTER_MS = 600;

export type Loaded<T> = { strategy: T; version: Version | null; draft: { strategy: T; basedOn: string | null } | null };

export type Calls<T> = {
  saveDraft: (strategy: T) => Promise<unknown>;
  discard: () => Promise<unknown>;
  publish: (strategy: T) => Promise<unknown>;
};

/** An edit of one top-level part: from the value its section drew to the new one. */
export type Change<T> = <K extends keyof T>(key: K, before: T[K], after: T[K]) => void;

export type Drafting<T> = {
  value: T;
  /** The room is opening: nothing is edited, saved or published until it holds the loaded value. */
  opening: boolean;
  /** The same function for the whole life of the strategy shown. */
  change: Change<T>;
  dirty: boolean;
  saving: boolean;
  publishing: boolean;
  edit: (next: T) => void;
  /** Draws the value held, an edit still waiting among it, before this returns. */
  drawNow: () => void;
  publish: () => Promise<void>;
  discard: () => Promise<void>;
};

/** What the editor starts from: the draft when it is for the version published, else the published one. */
export function startingValue<T>(loaded: Loaded<T>): T {
  return loaded.draft && draftCounts(loaded.draft.basedOn, loaded.version) ? loaded.draft.strategy : loaded.strategy;
}

const text = (value: unknown) => JSON.stringify(value);

export function useDrafting<T extends object>({
  loaded,
  item,
  editable,
  writer,
  schema,
  calls,
}: {
  loaded: Loaded<T>;
  item: Item;
  editable: boolean;
  writer: Writer | null;
  schema: z.ZodType<T>;
  calls: Calls<T>;
}): Drafting<T> {
  const basis = startingValue(loaded);
  const basisRef = useRef(basis);
  basisRef.current = basis;
  const { room, ready, keeps } = useRoom(editable ? item : null, (doc) => writeJson(strategyOf(doc), {}, basisRef.current as JsonObject), writer);
  const shared = useStrategy(room, schema);

  const [value, setValue] = useState<T>(basis);
  const valueRef = useRef(value);
  // The value the sections last drew: an edit is what changed from it, so another member's change
  // that arrived since is kept rather than written over.
  const drawn = useRef(value);
  drawn.current = value;
  const put = (next: T) => {
    const shared = kept(valueRef.current, next);
    valueRef.current = shared;
    setValue(shared);
  };

  // An edit not yet saved as a draft: a draft loaded meanwhile does not overwrite it.
  const unsavedRef = useRef(false);
  const mark = (on: boolean) => {
    unsavedRef.current = on;
  };
  const [running, setRunning] = useState(0);
  const [publishing, setPublishing] = useState(false);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Publishing or discarding after an edit cancels the save the edit asked for.
  const epoch = useRef(0);
  const latest = useRef({ calls, shared });
  latest.current = { calls, shared };

  // A member's own edit shows in its field at once; in a room, writing it there and drawing the page
  // again wait for the frame after it, so that a key reaches the screen without the whole strategy's
  // work. Whatever else reads or writes the room takes the edit waiting first, another member's
  // change among them: the room's texts take an edit only as the change from what they held.
  const waiting = useRef<{ base: T; next: T } | null>(null);
  const later = useRef(new LaterReport());
  const settle = () => {
    const edit = waiting.current;
    waiting.current = null;
    if (edit) latest.current.shared.write(edit.base as JsonObject, edit.next as JsonObject);
  };
  const draw = () => {
    settle();
    setValue(valueRef.current);
  };
  useEffect(() => room?.beforeRemote(settle), [room]);
  // Before the room closes, as the strategy is left.
  useLayoutEffect(
    () => () => {
      later.current.cancel();
      settle();
    },
    [],
  );

  // Calls run one after another; the count of those not yet done drives the saving mark.
  const enqueue = (call: () => Promise<unknown>): Promise<boolean> => {
    setRunning((n) => n + 1);
    const done = queue.current.then(() => run(call));
    queue.current = done;
    return done.finally(() => setRunning((n) => n - 1));
  };

  const saveNow = () => {
    timer.current = null;
    settle();
    const sent = valueRef.current;
    latest.current.shared.saving(sent as JsonObject);
    void enqueue(() => latest.current.calls.saveDraft(sent)).then((ok) => {
      if (ok && text(valueRef.current) === text(sent)) mark(false);
    });
  };

  // A save still waiting when the strategy is left goes out at once.
  useEffect(
    () => () => {
      if (timer.current) {
        clearTimeout(timer.current);
        saveNow();
      }
    },
    [],
  );

  // Once the room has caught up, its content is what the others edit.
  useEffect(() => {
    if (!room || !ready) return;
    const inRoom = shared.read();
    if (inRoom !== null) put(inRoom);
    return shared.watch(put);
  }, [room, ready]);

  // A draft or published strategy that changed elsewhere.
  const basisText = useMemo(() => text(basis), [basis]);
  const seen = useRef(basisText);
  useEffect(() => {
    if (seen.current === basisText) return;
    seen.current = basisText;
    if (room) {
      settle();
      if (keeps && shared.outside(basisRef.current as JsonObject)) put(basisRef.current);
      return;
    }
    if (!unsavedRef.current) put(basisRef.current);
  }, [basisText, room, keeps]);

  // An edit as the change from the value it started on, so that another member's change that
  // arrived meanwhile is kept.
  const opening = room !== null && !ready;
  const apply = useRef((_base: T, _next: T, _current: boolean) => undefined as void);
  apply.current = (base: T, next: T, current: boolean) => {
    if (opening) return;
    if (room && !current) {
      // Another member's change, or an edit still waiting, came in since the section drew: the
      // edit goes in as the change from what it drew, and the room is read back through the schema.
      settle();
      shared.write(base as JsonObject, next as JsonObject);
      put(shared.read() ?? next);
    } else if (room) {
      waiting.current = { base: waiting.current?.base ?? base, next };
      valueRef.current = kept(valueRef.current, next);
      later.current.ask(draw);
    } else put(next);
    mark(true);
    if (timer.current) clearTimeout(timer.current);
    const at = epoch.current;
    timer.current = setTimeout(() => {
      if (at === epoch.current) saveNow();
    }, SAVE_AFTER_MS);
  };
  const change = useCallback<Change<T>>((key, before, after) => {
    const current = valueRef.current;
    apply.current({ ...current, [key]: before }, { ...current, [key]: after }, current[key] === before);
  }, []);

  // Within the task: the page's drawing of a key otherwise waits for the frame, or for React.
  const drawNow = useCallback(() => {
    later.current.cancel();
    flushSync(draw);
  }, []);

  const cancelSave = () => {
    epoch.current += 1;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };

  return {
    value,
    opening,
    dirty: !sameText(loaded.strategy, value),
    saving: running > 0,
    publishing,
    edit: (next) => apply.current(drawn.current, next, false),
    drawNow,
    change,
    publish: async () => {
      if (opening) return;
      cancelSave();
      settle();
      const checked = schema.safeParse(cleaned(valueRef.current));
      if (!checked.success) {
        report("This strategy can't be published as it is: a field holds something it can't take.");
        return;
      }
      setPublishing(true);
      const ok = await enqueue(() => latest.current.calls.publish(checked.data));
      setPublishing(false);
      if (ok) mark(false);
    },
    discard: async () => {
      if (opening) return;
      cancelSave();
      const published = loaded.strategy;
      settle();
      if (room) shared.write(valueRef.current as JsonObject, published as JsonObject);
      put(published);
      mark(false);
      await enqueue(() => latest.current.calls.discard());
    },
  };
}
