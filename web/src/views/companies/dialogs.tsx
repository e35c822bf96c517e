// Following a company by one of its LinkedIn pages, and linking leads to one by their profiles.
import { useState } from "react";
import { Button } from "../../components/buttons";
import { Dialog } from "../../components/dialogs";
import { GrowingText } from "../../components/fields";
import type { Followed } from "../../ipc/generated";
import { done, run } from "../../ipc/toasts";
import { leadsApi } from "../../api/leads";
import { companiesApi } from "../../api/companies";
import { companyName, linkedSentence, notLinkedAlert } from "./words";

const AREA = "min-h-24 w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 py-2 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus";

/** A pasted text, its alert and whether it is being sent; typing again clears the alert. */
function usePaste() {
  const [text, setText] = useState("");
  const [alert, setAlert] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const onText = (next: string) => {
    setText(next);
    setAlert(null);
  };
  return { text, setText, alert, setAlert, busy, setBusy, onText };
}

type Paste = ReturnType<typeof usePaste>;

function PasteForm(props: { paste: Paste; label: string; placeholder: string; help: string; action: string; onSubmit: () => void }) {
  const { paste } = props;
  return (
    <div className="flex flex-col gap-3">
      <GrowingText label={props.label} placeholder={props.placeholder} value={paste.text} onChange={paste.onText} onSubmit={props.onSubmit} className={AREA} />
      <p className="text-body-sm text-mute">{props.help}</p>
      {paste.alert !== null && (
        <p role="alert" className="text-ui text-error">
          {paste.alert}
        </p>
      )}
      <div className="flex justify-end">
        <Button variant="primary" busy={paste.busy} onClick={props.onSubmit}>
          {props.action}
        </Button>
      </div>
    </div>
  );
}

export function FollowDialog({ onClose, onFollowed }: { onClose: () => void; onFollowed: (id: string) => void }) {
  const paste = usePaste();
  const { text, setAlert, busy, setBusy } = paste;
  const submit = async () => {
    if (busy) return;
    if (text.trim().length === 0) {
      setAlert("Paste a LinkedIn company page to follow.");
      return;
    }
    setBusy(true);
    const answer: { followed?: Followed } = {};
    const ok = await run(async () => {
      answer.followed = await companiesApi.followCompany(text);
    });
    setBusy(false);
    if (!ok || !answer.followed) return;
    const { company, added } = answer.followed;
    if (!added) done(`Already following ${companyName(company)}.`);
    onClose();
    onFollowed(company.id);
  };
  return (
    <Dialog title="Follow company" context="Companies" size="medium" onClose={onClose}>
      <PasteForm
        label="LinkedIn company page"
        placeholder="Paste a LinkedIn company page…"
        help="For example linkedin.com/company/acme, or its People or Posts page. Its details come from LinkedIn within a minute, billed to your Apify account."
        action="Follow company"
        paste={paste}
        onSubmit={() => void submit()}
      />
    </Dialog>
  );
}

export function LinkLeadsDialog({ companyId, onClose }: { companyId: string; onClose: () => void }) {
  const paste = usePaste();
  const { text, setText, setAlert, busy, setBusy } = paste;
  const submit = async () => {
    if (busy || text.trim().length === 0) return;
    setBusy(true);
    const answer: { left: string | null } = { left: null };
    const ok = await run(async () => {
      const added = await leadsApi.addLeads(text);
      const linked = await companiesApi.linkLeads(companyId, added.leads.map((lead) => lead.id));
      done(linkedSentence(linked));
      answer.left = notLinkedAlert(added.rejected, added.blocked);
    });
    setBusy(false);
    if (!ok) return;
    setText("");
    if (answer.left === null) onClose();
    else setAlert(answer.left);
  };
  return (
    <Dialog title="Link leads" context="Company" size="medium" onClose={onClose}>
      <PasteForm
        label="LinkedIn profiles"
        placeholder="Paste LinkedIn profiles…"
        help="One or several, separated by spaces, commas or new lines. Each not yet a lead is added as one."
        action="Link leads"
        paste={paste}
        onSubmit={() => void submit()}
      />
    </Dialog>
  );
}
