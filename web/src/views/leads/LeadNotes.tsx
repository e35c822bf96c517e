import { useEffect, useRef, useState } from "react";
import type { Note } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { GrowingText } from "../../components/fields";
import { LoadFailure } from "../../components/feedback";
import { useWindow } from "../../components/window";
import { reviewApi } from "../../api/review";

// What shows before the back end answers: a new note's text, edited texts, removed notes.
type Pending = { added: { key: number; text: string }[]; edited: Record<string, string>; removed: string[] };
const NOTHING: Pending = { added: [], edited: {}, removed: [] };

const BOX = "w-full rounded-md border border-hairline bg-canvas-elevated px-2 py-1 text-ui leading-5 text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus";

/** A lead's notes, each edited in place, with a last row for a new one. */
export function LeadNotes({ leadId, name, className }: { leadId: string; name: string; className?: string }) {
  const { openAgent } = useWindow();
  const [notes, reload] = useLoad(() => reviewApi.leadNotes(leadId), ["lead-notes", leadId], { topics: ["leads"] });
  const [pending, setPending] = useState<Pending>(NOTHING);
  const [editing, setEditing] = useState<string | null>(null);
  const [draft, setDraft] = useState("");
  const keys = useRef(0);

  // The change shows until the re-read after its command has answered.
  const change = async (show: (p: Pending) => Pending, hide: (p: Pending) => Pending, command: () => Promise<unknown>) => {
    setPending(show);
    await run(command);
    try {
      await reload();
    } finally {
      setPending(hide);
    }
  };

  const add = () => {
    const text = draft.trim();
    if (text.length === 0) return;
    const key = ++keys.current;
    setDraft("");
    void change(
      (p) => ({ ...p, added: [...p.added, { key, text }] }),
      (p) => ({ ...p, added: p.added.filter((a) => a.key !== key) }),
      () => reviewApi.addNote(leadId, text),
    );
  };
  const save = (note: Note, text: string) => {
    setEditing(null);
    const trimmed = text.trim();
    if (trimmed.length === 0 || trimmed === note.text) return;
    void change(
      (p) => ({ ...p, edited: { ...p.edited, [note.id]: trimmed } }),
      (p) => {
        const { [note.id]: _, ...edited } = p.edited;
        return { ...p, edited };
      },
      () => reviewApi.updateNote(note.id, trimmed),
    );
  };
  const remove = (note: Note) =>
    void change(
      (p) => ({ ...p, removed: [...p.removed, note.id] }),
      (p) => ({ ...p, removed: p.removed.filter((id) => id !== note.id) }),
      () => reviewApi.removeNote(note.id),
    );

  return (
    <section aria-label="Notes" className={cx("flex flex-col gap-1", className)}>
      <div className="flex items-center gap-2">
        <h3 className="flex-1 text-ui font-medium text-ink">Notes</h3>
        <IconButton
          size="sm"
          icon="sparkle"
          label="Improve with Quorvel"
          hint={`Talk your notes about ${name} over with the Quorvel agent, which can rewrite them.`}
          onClick={() => openAgent({ text: `Help me improve my notes about ${name}.` })}
        />
      </div>
      {notes.state === "loading" && <Skeleton label="Loading notes" className="h-6" />}
      {notes.state === "failed" && <LoadFailure what="the notes" />}
      {notes.state === "ready" && (
        <NoteRows
          notes={notes.data.filter((note) => !pending.removed.includes(note.id)).map((note) => ({ ...note, text: pending.edited[note.id] ?? note.text }))}
          added={pending.added}
          editing={editing}
          edit={setEditing}
          save={save}
          remove={remove}
        />
      )}
      <GrowingText
        singleLine
        label="A new note"
        placeholder="Add a note…"
        value={draft}
        onChange={setDraft}
        onSubmit={add}
        onCancel={() => setDraft("")}
        className={BOX}
      />
    </section>
  );
}

function NoteRows({ notes, added, editing, edit, save, remove }: {
  notes: Note[];
  added: Pending["added"];
  editing: string | null;
  edit: (id: string | null) => void;
  save: (note: Note, text: string) => void;
  remove: (note: Note) => void;
}) {
  if (notes.length === 0 && added.length === 0) {
    return <p className="text-ui text-mute">How Quorvel should engage with them, e.g. "Reply in Egyptian Arabic".</p>;
  }
  return (
    <ul className="flex flex-col">
      {notes.map((note) => (
        <li key={note.id} data-note className="group flex min-h-7 items-start gap-1">
          {editing === note.id ? (
            <NoteEditor note={note} save={(text) => save(note, text)} cancel={() => edit(null)} />
          ) : (
            <>
              <p dir="auto" className="min-w-0 flex-1 py-1 text-ui break-words whitespace-pre-wrap text-body">{note.text}</p>
              <span className="flex opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
                <IconButton size="sm" icon="edit" label="Edit this note" onClick={() => edit(note.id)} />
                <IconButton size="sm" icon="trash" label="Delete this note" onClick={() => remove(note)} />
              </span>
            </>
          )}
        </li>
      ))}
      {added.map((note) => (
        <li key={`pending-${note.key}`} data-note="pending" className="py-1 text-ui text-mute">
          <p dir="auto" className="break-words">{note.text}</p>
        </li>
      ))}
    </ul>
  );
}

function NoteEditor({ note, save, cancel }: { note: Note; save: (text: string) => void; cancel: () => void }) {
  const [text, setText] = useState(note.text);
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => box.current?.focus(), []);
  return (
    <GrowingText
      ref={box}
      singleLine
      label="Edit the note"
      value={text}
      onChange={setText}
      onSubmit={() => (text.trim().length > 0 ? save(text) : undefined)}
      onCancel={cancel}
      className={BOX}
    />
  );
}
