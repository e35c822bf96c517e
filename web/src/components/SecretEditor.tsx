import { useState } from "react";
import { Button } from "./buttons";
import { PasswordField } from "./fields";
import { useAction } from "../ipc/hooks";

export type SecretEditorProps = {
  /** The field's accessible name, e.g. "Apify API token". */
  label: string;
  /** A hint of the saved secret, or null when none is saved. */
  hint: string | null;
  placeholder: string;
  /** Sends the text as typed; a refusal throws with the back end's sentence. */
  save: (secret: string) => Promise<unknown>;
  /** Loads again what shows the hint, after a save that worked. */
  changed: () => Promise<void> | void;
};

/**
 * A saved secret is never shown: only its hint and "Edit". Without one, the form stands open.
 * A refused save keeps the form and what was typed, with the sentence in a toast.
 */
export function SecretEditor({ label, hint, placeholder, save, changed }: SecretEditorProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  const [busy, act] = useAction();
  const close = () => {
    setEditing(false);
    setText("");
  };
  if (hint !== null && !editing) {
    return (
      <div className="flex items-center gap-3">
        <span className="min-w-0 flex-1 truncate font-mono text-code text-ink">{hint}</span>
        <Button onClick={() => setEditing(true)}>Edit</Button>
      </div>
    );
  }
  return (
    <form
      className="flex items-center gap-2"
      onSubmit={async (e) => {
        e.preventDefault();
        if (text.trim().length === 0) return;
        if (await act(() => save(text))) {
          close();
          await changed();
        }
      }}
    >
      <span className="min-w-0 flex-1">
        <PasswordField aria-label={label} autoComplete="off" spellCheck={false} className="font-mono" placeholder={placeholder} value={text} onChange={setText} />
      </span>
      {hint !== null && <Button onClick={close}>Cancel</Button>}
      <Button type="submit" variant="primary" busy={busy} disabled={text.trim().length === 0}>
        Save
      </Button>
    </form>
  );
}
