import { useState } from "react";
import { Button, TextButton } from "../components/buttons";
import { Field } from "../components/fields";
import { useAction } from "../ipc/hooks";
import type { Invited } from "../ipc/generated";
import { accountApi } from "../api/account";
import { NewPasswordField } from "../domains/account/password";
import { GateFrame } from "./GateFrame";
import { acceptButton, acceptSentence, canAccept, CODE_LENGTH, isInvitationCode } from "./invitation";

type Step = { step: "sign-in" } | { step: "code" } | { step: "accept"; code: string; invitation: Invited };

export function SignInScreen() {
  const [step, setStep] = useState<Step>({ step: "sign-in" });
  return (
    <GateFrame title="Sign in to Quorvel" screen="Sign in" help="Accounts are by invitation: create yours with the 5-digit code you were sent.">
      {step.step === "sign-in" && <SignInStep onCode={() => setStep({ step: "code" })} />}
      {step.step === "code" && (
        <CodeStep onSignIn={() => setStep({ step: "sign-in" })} onFound={(code, invitation) => setStep({ step: "accept", code, invitation })} />
      )}
      {step.step === "accept" && <AcceptStep code={step.code} invitation={step.invitation} onOtherCode={() => setStep({ step: "code" })} />}
    </GateFrame>
  );
}

function SignInStep({ onCode }: { onCode: () => void }) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, act] = useAction();
  const ready = email.trim().length > 0 && password.length > 0;
  return (
    <form
      className="flex flex-col gap-3"
      onSubmit={(e) => {
        e.preventDefault();
        if (ready) void act(() => accountApi.signIn(email, password));
      }}
    >
      <Field label="Email" type="email" autoComplete="username" spellCheck={false} required placeholder="you@example.com" value={email} onChange={setEmail} />
      <Field label="Password" type="password" autoComplete="current-password" required value={password} onChange={setPassword} />
      <Button type="submit" variant="primary" busy={busy} disabled={!ready}>
        Sign in
      </Button>
      <TextButton className="self-center" onClick={onCode}>
        Have an invitation code? Create an account
      </TextButton>
    </form>
  );
}

function CodeStep({ onSignIn, onFound }: { onSignIn: () => void; onFound: (code: string, invitation: Invited) => void }) {
  const [code, setCode] = useState("");
  const [busy, act] = useAction();
  const ready = isInvitationCode(code);
  return (
    <form
      className="flex flex-col gap-3"
      onSubmit={(e) => {
        e.preventDefault();
        if (!ready) return;
        const trimmed = code.trim();
        void act(async () => onFound(trimmed, await accountApi.lookUpInvitation(trimmed)));
      }}
    >
      <Field
        label="Invitation code"
        autoComplete="one-time-code"
        inputMode="numeric"
        spellCheck={false}
        required
        mono
        maxLength={CODE_LENGTH}
        placeholder="5 digits"
        value={code}
        onChange={setCode}
      />
      <Button type="submit" variant="primary" busy={busy} disabled={!ready}>
        Continue
      </Button>
      <TextButton className="self-center" onClick={onSignIn}>
        Already have an account? Sign in
      </TextButton>
    </form>
  );
}

function AcceptStep({ code, invitation, onOtherCode }: { code: string; invitation: Invited; onOtherCode: () => void }) {
  const [password, setPassword] = useState("");
  const [busy, act] = useAction();
  const ready = canAccept(invitation, password);
  return (
    <form
      className="flex flex-col gap-3"
      onSubmit={(e) => {
        e.preventDefault();
        if (ready) void act(() => accountApi.acceptInvitation(code, password));
      }}
    >
      <p className="text-body-md text-body">{acceptSentence(invitation)}</p>
      <Field label="Email" type="email" disabled value={invitation.email} onChange={() => {}} />
      {invitation.hasAccount ? (
        <Field label="Password" type="password" autoComplete="current-password" required value={password} onChange={setPassword} />
      ) : (
        <NewPasswordField label="Password" value={password} onChange={setPassword} />
      )}
      <Button type="submit" variant="primary" busy={busy} disabled={!ready}>
        {acceptButton(invitation)}
      </Button>
      <TextButton className="self-center" onClick={onOtherCode}>
        Use another code
      </TextButton>
    </form>
  );
}
