import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import * as Y from "yjs";
import type { z } from "zod";
import { currentPresences, watchPresences } from "../../ipc/presence";
import type { Member, Standing } from "../../ipc/generated";
import { tintOf } from "../../lib/people";
import { Room, type Fill } from "./room";
import type { SharedBinding, Writer } from "../types";
import { theWire } from "./wire";
import type { Item } from "./live";
import { newestRecord, offerRecord, pushSave, savesOf } from "./parts";
import { followSaved, putText, type PartFormat } from "./fragments";
import { writeJson } from "./json";
import { readStrategy, savingStrategy, strategyOf, takeStrategy, type JsonObject } from "./strategy";
import { mapSelection, plainOf, writePlain, type Delta, type Selection } from "./plain";

// How views use rooms: a room per open item, and the bindings of its parts to editors.

/** The signed-in member as a writer, when found among the org's members; else views edit alone. */
export function writerOf(account: Standing, members: readonly Member[]): Writer | null {
  if (account.state !== "signed-in") return null;
  const member = members.find((m) => m.userId === account.user.id);
  if (!member) return null;
  return { member: member.userId, name: member.name, color: tintOf(member.userId) };
}

/** Opens the item's room while the view shows it; none until it exists, or without an item. */
export function useRoom(item: Item | null, fill: Fill, writer: Writer | null): { room: Room | null; ready: boolean; keeps: boolean } {
  const fillRef = useRef(fill);
  fillRef.current = fill;
  const [room, setRoom] = useState<Room | null>(null);
  const kind = item?.kind;
  const id = item?.id;
  const sharing = writer !== null;
  useEffect(() => {
    if (!kind || !id || !sharing) return;
    const opened = new Room({ kind, id } as Item, theWire(), (doc) => fillRef.current(doc));
    setRoom(opened);
    const present = () => opened.present(currentPresences());
    const stop = watchPresences(present);
    return () => {
      stop();
      opened.close();
      setRoom(null);
    };
  }, [kind, id, sharing]);
  useEffect(() => {
    if (room && writer) room.awareness.setLocalStateField("user", writer);
  }, [room, writer?.member, writer?.name, writer?.color]);
  const snapshot = useSyncExternalStore(
    useCallback((tell: () => void) => room?.watch(tell) ?? (() => undefined), [room]),
    () => (room ? (room.keeps ? 2 : room.ready ? 1 : 0) : -1),
  );
  return { room, ready: snapshot >= 1, keeps: snapshot === 2 };
}

export function bindingOf(room: Room | null, field: string, ready: boolean, writer: Writer | null): SharedBinding | null {
  if (!room || !writer) return null;
  return { document: room.doc, awareness: room.awareness, field, ready, writer };
}

/** A text an editor produced, or how to read it when it is needed (`MarkdownEditorProps.onEdit`). */
export type Produced = string | (() => string);

export const textOf = (text: Produced): string => (typeof text === "string" ? text : text());

/**
 * A text part of a view (`page`, `title`, `summary`, a draft's `content` and `firstComment`): its
 * binding for the editor, and what the view tells it of the texts produced and saved.
 */
export function useTextPart(room: Room | null, field: string, format: PartFormat, ready: boolean, writer: Writer | null) {
  const produced = useRef<Produced | null>(null);
  const shared = useMemo(() => bindingOf(room, field, ready, writer), [room, field, ready, writer?.member, writer?.name, writer?.color]);
  return {
    shared,
    /** The text the editor produced last, or how to read it. */
    wrote: (text: Produced) => {
      produced.current = text;
    },
    /** Records a text about to be saved from this page. */
    saving: (text: string) => {
      if (room) pushSave(room.doc, field, text);
    },
    /** Replaces the part's content from a text. */
    put: (text: string) => {
      if (room) putText(room.doc, field, format, text);
    },
    /** A newly saved text: the keeper puts it in when it came from outside the room. */
    follow: (saved: string) => !!room && room.keeps && followSaved(room.doc, field, format, saved, produced.current === null ? null : textOf(produced.current)),
  };
}

/** The newest of the fetched record and the one saved into the room, and the setter of a save. */
export function useLatest<T extends { id: string; updatedAt: number }>(room: Room | null, fetched: T | null, schema: z.ZodType<T>) {
  const [kept, setKept] = useState<T | null>(null);
  const latest = useSyncExternalStore(
    useCallback(
      (tell: () => void) => {
        if (!room) return () => undefined;
        const map = room.doc.getMap("item");
        map.observe(tell);
        return () => map.unobserve(tell);
      },
      [room],
    ),
    () => (room ? room.doc.getMap("item").get("latest") : undefined),
  );
  let newest = fetched;
  if (newest && kept && kept.id === newest.id && kept.updatedAt > newest.updatedAt) newest = kept;
  if (newest) newest = newestRecord(newest, latest, schema);
  const set = (saved: T) => {
    setKept(saved);
    if (room) offerRecord(room.doc, saved, schema);
  };
  return [newest, set] as const;
}

/** The strategy draft as the room's `strategy` map, validated before the view sees it. */
export function useStrategy<T>(room: Room | null, schema: z.ZodType<T>) {
  const lastSaved = useRef<JsonObject | null>(null);
  return {
    read: () => (room ? readStrategy(room.doc, schema) : null),
    /** Calls back when another member's change arrives. */
    watch: (callback: (value: T) => void) => {
      if (!room) return () => undefined;
      const map = strategyOf(room.doc);
      const heard = (_: unknown, transaction: Y.Transaction) => {
        if (transaction.local) return;
        const value = readStrategy(room.doc, schema);
        if (value !== null) callback(value);
      };
      map.observeDeep(heard);
      return () => map.unobserveDeep(heard);
    },
    write: (before: JsonObject, after: JsonObject) => {
      if (room) writeJson(strategyOf(room.doc), before, after);
    },
    saving: (value: JsonObject) => {
      lastSaved.current = value;
      if (room) savingStrategy(room.doc, value);
    },
    /** A draft from the server, put in by the keeper when no page of the room saved it. */
    outside: (value: JsonObject) => {
      if (!room || !room.keeps || !takeStrategy(room.doc, value, lastSaved.current)) return false;
      lastSaved.current = value;
      return true;
    },
  };
}

/**
 * A skill's text in a plain text area: the room's `plain` text, written by its changed span, with
 * the caret carried through other members' changes.
 */
export function usePlainText(room: Room | null, ready: boolean, area: { current: HTMLTextAreaElement | null }) {
  const text = room ? plainOf(room.doc) : null;
  const [value, setValue] = useState("");
  const caret = useRef<Selection | null>(null);
  useEffect(() => {
    if (!text) return;
    setValue(text.toString());
    const heard = (event: Y.YTextEvent, transaction: Y.Transaction) => {
      const element = area.current;
      if (!transaction.local && element && document.activeElement === element) {
        caret.current = mapSelection({ start: element.selectionStart, end: element.selectionEnd }, event.delta as Delta);
      }
      setValue(text.toString());
    };
    text.observe(heard);
    return () => text.unobserve(heard);
  }, [text, area]);
  useEffect(() => {
    const element = area.current;
    if (caret.current && element) {
      element.setSelectionRange(caret.current.start, caret.current.end);
      caret.current = null;
    }
  }, [value, area]);
  return {
    value,
    ready,
    write: (after: string) => {
      if (text && ready) writePlain(text, after);
      else setValue(after);
    },
    saving: (saved: string) => {
      if (room) pushSave(room.doc, "plain", saved);
    },
    outside: (saved: string) => {
      if (!room || !text || !room.keeps) return false;
      if (saved === text.toString() || savesOf(room.doc, "plain").toArray().includes(saved)) return false;
      writePlain(text, saved);
      return true;
    },
  };
}

/**
 * A plain text shared in the item's room, for a text area: filled from the loaded text by the first
 * keeper, written by its changed span, and replaced once by the keeper when the loaded text changed
 * elsewhere. Without a writer (or before the text is loaded) it edits alone.
 */
export function useSharedPlain(item: Item | null, loaded: string | null, writer: Writer | null, area: { current: HTMLTextAreaElement | null }) {
  const loadedRef = useRef(loaded);
  loadedRef.current = loaded;
  const { room, ready, keeps } = useRoom(loaded === null ? null : item, (doc) => plainOf(doc).insert(0, loadedRef.current ?? ""), writer);
  const plain = usePlainText(room, ready, area);
  const [alone, setAlone] = useState(loaded ?? "");
  const seen = useRef(loaded);
  useEffect(() => {
    if (loaded === null) return;
    if (seen.current === null) setAlone(loaded);
    const changed = seen.current !== null && seen.current !== loaded;
    seen.current = loaded;
    if (changed && keeps) plain.outside(loaded);
  }, [loaded, keeps]);
  // Until the room first opens, the loaded text shows where the room's (still empty) one will.
  const [openedRoom, setOpenedRoom] = useState<Room | null>(null);
  useEffect(() => {
    if (ready && room) setOpenedRoom(room);
  }, [ready, room]);
  if (!room) return { value: alone, ready: true, shared: false, write: setAlone, saving: (_: string) => undefined };
  const first = !ready && openedRoom !== room;
  return { value: first ? (loaded ?? "") : plain.value, ready, shared: true, write: plain.write, saving: plain.saving };
}
