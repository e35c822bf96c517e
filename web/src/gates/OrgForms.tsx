import { useState } from "react";
import { Button } from "../components/buttons";
import { Field } from "../components/fields";
import { useAction } from "../ipc/hooks";
import { accountApi } from "../api/account";
import { CODE_LENGTH, ORG_NAME_MAX } from "./invitation";

export function CreateOrgForm({ label, onDone }: { label: string; onDone?: () => void }) {
  const [name, setName] = useState("");
  const [busy, act] = useAction();
  const ready = name.trim().length > 0;
  return (
    <form
      className="flex items-end gap-2"
      onSubmit={async (e) => {
        e.preventDefault();
        if (!ready) return;
        if (await act(() => accountApi.createOrg(name))) {
          setName("");
          onDone?.();
        }
      }}
    >
      <Field className="min-w-0 flex-1" label={label} dir="auto" maxLength={ORG_NAME_MAX} placeholder="Northwind Studio" value={name} onChange={setName} />
      <Button type="submit" className="w-20" busy={busy} disabled={!ready}>
        Create
      </Button>
    </form>
  );
}

export function JoinOrgForm({ onDone }: { onDone?: () => void }) {
  const [code, setCode] = useState("");
  const [busy, act] = useAction();
  const ready = code.trim().length > 0;
  return (
    <form
      className="flex items-end gap-2"
      onSubmit={async (e) => {
        e.preventDefault();
        if (!ready) return;
        if (await act(() => accountApi.joinOrg(code.trim()))) {
          setCode("");
          onDone?.();
        }
      }}
    >
      <Field
        className="min-w-0 flex-1"
        label="Invitation code"
        autoComplete="off"
        spellCheck={false}
        inputMode="numeric"
        mono
        maxLength={CODE_LENGTH}
        placeholder="48213"
        value={code}
        onChange={setCode}
      />
      <Button type="submit" className="w-20" busy={busy} disabled={!ready}>
        Join
      </Button>
    </form>
  );
}
