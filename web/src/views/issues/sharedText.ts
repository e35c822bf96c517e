import { useCallback, useEffect, useRef, useState } from "react";
import type { Room } from "../../editor/sharing/room";
import type { z } from "zod";
import { putText, type PartFormat } from "../../editor/sharing/fragments";
import { textOf, useLatest, useRoom, useTextPart, writerOf, type Produced } from "../../editor/sharing/hooks";
import { sentenceOf } from "../../ipc/call";
import { report } from "../../ipc/toasts";
import { useWindow } from "../../components/window";
import type { Writer } from "../../editor";

export const SAVE_AFTER_MS = 600;

type Options = {
  room: Room | null;
  ready: boolean;
  keeps: boolean;
  writer: Writer | null;
  field: string;
  format: PartFormat;
  /** The text as last saved on the server. */
  saved: string;
  /** Whether a blank text may be saved (a description: as none) or is never saved (a title). */
  blankSaves: boolean;
  save: (text: string) => Promise<unknown>;
};

/**
 * One text of an open item bound to its room's part: saved 600 ms after the last change, each save
 * recorded in the room first so the keeper can tell it from a change made outside; a blank title
 * is put back to the saved one when its field is left. Without a room the field edits alone.
 */
export function useSharedText({ room, ready, keeps, writer, field, format, saved, blankSaves, save }: Options) {
  const part = useTextPart(room, field, format, ready, writer);
  const [value, setValue] = useState(saved);
  // The text as last written here. In a room the editor shows the room's text, so the value is not
  // held as state there: that would draw the whole page again on every key. Nor is a text read only
  // when needed, until its save reads it.
  const written = useRef<Produced>(saved);
  const pending = useRef<{ text: Produced; timer: ReturnType<typeof setTimeout> } | null>(null);
  const lastSent = useRef(saved);
  const latest = useRef({ save, blankSaves, part });
  latest.current = { save, blankSaves, part };

  const flush = useCallback(() => {
    const waiting = pending.current;
    if (!waiting) return;
    clearTimeout(waiting.timer);
    pending.current = null;
    const text = textOf(waiting.text);
    if (typeof waiting.text !== "string" && !latest.current.part.shared) setValue(text);
    if (text === lastSent.current) return;
    if (!latest.current.blankSaves && text.trim().length === 0) return;
    lastSent.current = text;
    latest.current.part.saving(text);
    void latest.current.save(text);
  }, []);

  // A change of the saved text: the keeper takes it into the room when it came from outside.
  useEffect(() => {
    lastSent.current = saved;
    if (!pending.current) written.current = saved;
    if (!part.shared) setValue((now) => (pending.current ? now : saved));
    else if (keeps) part.follow(saved);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [saved, keeps, part.shared]);

  // Leaving the item sends what is still waiting.
  useEffect(() => flush, [flush]);

  const onChange = useCallback(
    (text: Produced) => {
      part.wrote(text);
      written.current = text;
      if (!part.shared && typeof text === "string") setValue(text);
      if (pending.current) clearTimeout(pending.current.timer);
      pending.current = { text, timer: setTimeout(flush, SAVE_AFTER_MS) };
    },
    [part, flush],
  );

  const onBlur = useCallback(() => {
    if (blankSaves || textOf(written.current).trim().length > 0) return;
    if (pending.current) {
      clearTimeout(pending.current.timer);
      pending.current = null;
    }
    written.current = saved;
    setValue(saved);
    part.put(saved);
  }, [blankSaves, saved, part]);

  return { shared: part.shared, value, onChange, onBlur };
}

/** What an open issue or project shares: its room, and the texts of it that its parts start from. */
export type OpenItem = { room: Room | null; ready: boolean; keeps: boolean; writer: Writer | null };

/** How the page's loaded record is read again, or replaced by a save's answer (`useLoad`'s). */
export type Loader<T> = { reload: () => Promise<void>; take: (record: T) => void };

/**
 * An issue's or a project's page: its room, filled by the keeper from the saved record, the newest
 * of the fetched and the shared record, and the save of a change, whose answer is the loaded record
 * from then on and others' pages take as the newest record; a refused change is reported and undone
 * by the read after it.
 */
export function useOpenRecord<T extends { id: string; updatedAt: number }, C>(
  kind: "issue" | "project",
  fetched: T,
  schema: z.ZodType<T>,
  parts: (record: T) => { field: string; format: PartFormat; text: string }[],
  update: (id: string, change: C) => Promise<T>,
  { reload, take }: Loader<T>,
) {
  const { account, members } = useWindow();
  const writer = writerOf(account, members);
  const filling = useRef({ fetched, parts });
  filling.current = { fetched, parts };
  const { room, ready, keeps } = useRoom(
    { kind, id: fetched.id },
    (doc) => {
      for (const part of filling.current.parts(filling.current.fetched)) putText(doc, part.field, part.format, part.text);
    },
    writer,
  );
  const [latest, setLatest] = useLatest(room, fetched, schema);
  const save = useCallback(
    async (change: C) => {
      let saved: T;
      try {
        saved = await update(fetched.id, change);
      } catch (failure) {
        report(sentenceOf(failure));
        await reload();
        return false;
      }
      // The answer is the stored record: read again, it would only draw the page once more.
      take(saved);
      setLatest(saved);
      return true;
    },
    [fetched.id, setLatest, update, reload, take],
  );
  const open: OpenItem = { room, ready, keeps, writer };
  return { open, current: latest ?? fetched, save };
}
