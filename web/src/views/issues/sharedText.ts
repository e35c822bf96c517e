import { useCallback, useEffect, useRef, useState } from "react";
import type { Room } from "../../editor/sharing/room";
import { useTextPart } from "../../editor/sharing/hooks";
import type { PartFormat } from "../../editor/sharing/fragments";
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
  const pending = useRef<{ text: string; timer: ReturnType<typeof setTimeout> } | null>(null);
  const lastSent = useRef(saved);
  const latest = useRef({ save, blankSaves, part });
  latest.current = { save, blankSaves, part };

  const flush = useCallback(() => {
    const waiting = pending.current;
    if (!waiting) return;
    clearTimeout(waiting.timer);
    pending.current = null;
    const text = waiting.text;
    if (text === lastSent.current) return;
    if (!latest.current.blankSaves && text.trim().length === 0) return;
    lastSent.current = text;
    latest.current.part.saving(text);
    void latest.current.save(text);
  }, []);

  // A change of the saved text: the keeper takes it into the room when it came from outside.
  useEffect(() => {
    lastSent.current = saved;
    if (!part.shared) setValue((now) => (pending.current ? now : saved));
    else if (keeps) part.follow(saved);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [saved, keeps, part.shared]);

  // Leaving the item sends what is still waiting.
  useEffect(() => flush, [flush]);

  const onChange = useCallback(
    (text: string) => {
      part.wrote(text);
      setValue(text);
      if (pending.current) clearTimeout(pending.current.timer);
      pending.current = { text, timer: setTimeout(flush, SAVE_AFTER_MS) };
    },
    [part, flush],
  );

  const onBlur = useCallback(() => {
    if (blankSaves || value.trim().length > 0) return;
    if (pending.current) {
      clearTimeout(pending.current.timer);
      pending.current = null;
    }
    setValue(saved);
    part.put(saved);
  }, [blankSaves, value, saved, part]);

  return { shared: part.shared, value, onChange, onBlur };
}
