// A shared text while its room opens: the text as last saved, read-only and framed, with a sentence
// saying why; once the room has kept the page waiting too long, that shared editing is away. Kept
// out of the editors' chunks so that it shows before they load.
import { useEffect, useState } from "react";
import type * as Y from "yjs";
import { cx } from "../components/cx";
import { Icon } from "../components/icons";
import { Markdown } from "../components/Markdown";
import { run } from "../ipc/toasts";
import { visitsApi } from "../api/visits";
import type { SharedBinding, TextFormat } from "./types";

export const OPENING = "Opening for shared editing…";
export const UNAVAILABLE = "Shared editing is not available right now: the text is read-only until it reconnects.";

/** How long a room may leave the page without an answer before it says so; tests shorten it. */
export const roomWait = { ms: 10_000 };

/** The sentence for a text waiting on its room: null once it is open (or not shared at all). */
export function useRoomWait(waiting: boolean): string | null {
  const [late, setLate] = useState(false);
  useEffect(() => {
    setLate(false);
    if (!waiting) return;
    const timer = setTimeout(() => setLate(true), roomWait.ms);
    return () => clearTimeout(timer);
  }, [waiting]);
  if (!waiting) return null;
  return late ? UNAVAILABLE : OPENING;
}

/** Says why a shared text cannot be edited yet, while `waiting`. */
export function RoomNote({ waiting, className }: { waiting: boolean; className?: string }) {
  const sentence = useRoomWait(waiting);
  if (sentence === null) return null;
  return (
    <p role="status" data-room-note="" className={cx("flex items-center gap-1.5 text-body-sm text-mute", className)}>
      <Icon name={sentence === OPENING ? "clock" : "info"} size={14} className="shrink-0" />
      <span>{sentence}</span>
    </p>
  );
}

/**
 * Where a shared binding stands: `first` while its room has never opened for this document (the
 * editor would show an empty text), `waiting` whenever it is not open (also while it reconnects).
 */
export function useOpening(shared: SharedBinding | null | undefined): { first: boolean; waiting: boolean } {
  const document = shared?.document ?? null;
  const ready = shared?.ready ?? false;
  const [openedFor, setOpenedFor] = useState<Y.Doc | null>(null);
  useEffect(() => {
    if (ready && document) setOpenedFor(document);
  }, [ready, document]);
  const waiting = !!shared && !ready;
  return { first: waiting && openedFor !== document, waiting };
}

/** The text as last saved, where its editor will be: read-only, at full contrast, in the waiting frame. */
export function SavedText({ text, label, placeholder, format, className }: { text: string; label: string; placeholder?: string; format: TextFormat | "page"; className?: string }) {
  const empty = text.trim().length === 0;
  const markdown = format === "page" || format === "markdown";
  // Read-only, a line cannot be scrolled to its end: in a narrow view it takes the lines it needs.
  const look = format === "page" ? "editor-page" : cx("editor-text", format === "line" ? "narrow-lines overflow-x-hidden whitespace-nowrap" : "whitespace-pre-wrap");
  return (
    <div role="textbox" aria-label={label} aria-readonly="true" aria-busy="true" tabIndex={0} data-opening="" className={cx("room-waiting cursor-default", look, className)}>
      {empty ? <span className="text-mute">{placeholder ?? ""}</span> : markdown ? <Markdown text={text} onLink={(url) => void run(() => visitsApi.openLink(url))} /> : text}
    </div>
  );
}
