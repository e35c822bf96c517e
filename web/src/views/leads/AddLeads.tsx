import { useId, useState } from "react";
import type { LeadsAdded } from "../../ipc/generated";
import { useAction } from "../../ipc/hooks";
import { done } from "../../ipc/toasts";
import { Button } from "../../components/buttons";
import { Switch } from "../../components/choices";
import { Dialog } from "../../components/dialogs";
import { GrowingText } from "../../components/fields";
import { leadsApi } from "../../api/leads";
import { leadsCount } from "../../domains/leads/words";

/** Pasted LinkedIn profiles added as leads; what was refused stays in view with the dialog. */
export function AddLeadsDialog({ onClose }: { onClose: () => void }) {
  const [text, setText] = useState("");
  const [more, setMore] = useState(false);
  const [blank, setBlank] = useState(false);
  const [result, setResult] = useState<LeadsAdded | null>(null);
  const [busy, start] = useAction();
  const helpId = useId();

  const add = async () => {
    if (text.trim().length === 0) {
      setBlank(true);
      return;
    }
    let answer: LeadsAdded | null = null;
    const sent = text;
    const ok = await start(async () => {
      answer = await leadsApi.addLeads(sent);
    });
    if (!ok || answer === null) return;
    const added: LeadsAdded = answer;
    setText("");
    if (!more && added.rejected.length === 0 && added.blocked.length === 0) {
      done(`Added ${leadsCount(added.leads.length)}.`);
      onClose();
      return;
    }
    setResult(added);
  };

  return (
    <Dialog title="Add leads" context="Leads" size="medium" onClose={onClose}>
      <div className="flex flex-col gap-2">
        <label className="flex flex-col gap-1">
          <span className="text-ui font-medium text-ink">LinkedIn profiles</span>
          <GrowingText
            label="LinkedIn profiles"
            placeholder="Paste LinkedIn profiles…"
            value={text}
            onChange={(next) => {
              setText(next);
              setBlank(false);
              setResult(null);
            }}
            onSubmit={() => void add()}
            className="min-h-[6.5rem] w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 py-1.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
          />
        </label>
        <p id={helpId} className="text-body-sm text-mute">
          One or several, separated by spaces, commas or new lines.
        </p>
        {blank && (
          <p role="alert" className="text-ui text-error">
            Paste at least one LinkedIn profile to add.
          </p>
        )}
        {result && (
          <p role="status" data-added className="text-ui text-ink">
            Added {leadsCount(result.leads.length)}.
            {result.rejected.length > 0 && <span className="text-error"> Not a LinkedIn profile: {result.rejected.join(", ")}</span>}
            {result.blocked.length > 0 && <span className="text-error"> On your blocklist, not added: {result.blocked.join(", ")}</span>}
          </p>
        )}
        <div className="mt-2 flex items-center gap-3">
          <Switch label="Add more" text="Add more" checked={more} onChange={setMore} />
          <span className="flex-1" />
          <Button variant="primary" busy={busy} onClick={() => void add()}>
            Add leads
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
