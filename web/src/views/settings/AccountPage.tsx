import { useState, useTransition } from "react";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { Dialog } from "../../components/dialogs";
import { LoadFailure } from "../../components/feedback";
import { Field } from "../../components/fields";
import { InlineText } from "../../editor/InlineText";
import { Icon } from "../../components/icons";
import { SettingsRow, SettingsSection } from "../../components/layout";
import { Avatar } from "../../components/people";
import { useAction, useLoad } from "../../ipc/hooks";
import type { Session, User } from "../../ipc/generated";
import { done, run } from "../../ipc/toasts";
import { dateAndTime, relativePast } from "../../lib/format";
import { pictureAddress } from "../../lib/files";
import { useWindow } from "../../components/window";
import { accountApi } from "../../api/account";
import { NEW_PASSWORD_MIN, NewPasswordField } from "../../domains/account/password";

const YOU_HELP = "Your Quorvel account, which your org knows you by.";

export default function AccountPage() {
  const { account, reloadAccount } = useWindow();
  if (account.state === "signed-out") return null;
  if (account.state === "unreachable") {
    return (
      <SettingsSection title="You" help={YOU_HELP}>
        <SettingsRow label="Out of reach" help={account.reason}>
          <Button onClick={() => void reloadAccount()}>Try again</Button>
          <SignOutButton />
        </SettingsRow>
      </SettingsSection>
    );
  }
  return (
    <>
      <SettingsSection title="You" help={YOU_HELP}>
        <SettingsRow label="Picture" help="Shown on your disc wherever your org sees you.">
          <PictureButton user={account.user} />
        </SettingsRow>
        <SettingsRow label="Name" help="What your org sees you by.">
          <InlineText
            label="Your name"
            className="w-64 text-end"
            value={account.user.name}
            save={async (name) => {
              const ok = await run(() => accountApi.updateAccount({ name: name.trim() }));
              await reloadAccount();
              return ok;
            }}
          />
        </SettingsRow>
        <SettingsRow label="Email">
          <bdi className="block max-w-64 truncate text-body-md text-body">{account.user.email}</bdi>
        </SettingsRow>
        <SettingsRow label="Password" help="Changing it signs your other devices out.">
          <ChangePassword />
        </SettingsRow>
        <SettingsRow label="Sign out" help="Signs this computer out of Quorvel.">
          <SignOutButton />
        </SettingsRow>
      </SettingsSection>
      <Devices />
    </>
  );
}

function SignOutButton() {
  const [busy, act] = useAction();
  return (
    <Button busy={busy} onClick={() => void act(() => accountApi.signOut())}>
      Sign out
    </Button>
  );
}

function PictureButton({ user }: { user: User }) {
  const { reloadAccount } = useWindow();
  const [busy, startTransition] = useTransition();
  const [pictureAt, setPictureAt] = useState<{ for: number | null; now: number | null } | null>(null);
  const shownAt = pictureAt && pictureAt.for === user.pictureAt ? pictureAt.now : user.pictureAt;
  const change = () =>
    startTransition(async () => {
      await run(async () => {
        const updated = await accountApi.pickPicture();
        if (updated) setPictureAt({ for: user.pictureAt, now: updated.pictureAt });
        await reloadAccount();
      });
    });
  return (
    <Tooltip label="Change your picture">
      <button type="button" aria-label="Change your picture" aria-busy={busy || undefined} disabled={busy} onClick={change} className="group relative rounded-full">
        <Avatar name={user.name} tintKey={user.id} picture={pictureAddress(user.id, shownAt)} size="md" />
        <span className="absolute inset-0 hidden items-center justify-center rounded-full bg-black/50 text-white group-hover:flex group-focus-visible:flex">
          <Icon name="edit" size={14} />
        </span>
      </button>
    </Tooltip>
  );
}

function ChangePassword() {
  const [open, setOpen] = useState(false);
  const [current, setCurrent] = useState("");
  const [password, setPassword] = useState("");
  const [busy, act] = useAction();
  const ready = current.length > 0 && password.length >= NEW_PASSWORD_MIN;
  const close = () => {
    setOpen(false);
    setCurrent("");
    setPassword("");
  };
  return (
    <>
      <Button onClick={() => setOpen(true)}>Change password</Button>
      {open && (
        <Dialog title="Change password" description="Your other devices are signed out; this one stays signed in." onClose={close}>
          <form
            className="flex flex-col gap-3"
            onSubmit={async (e) => {
              e.preventDefault();
              if (!ready) return;
              if (await act(() => accountApi.changePassword(current, password))) {
                close();
                done("Password changed. Your other devices were signed out.");
              }
            }}
          >
            <Field label="Current password" type="password" autoComplete="current-password" required value={current} onChange={setCurrent} />
            <NewPasswordField label="New password" value={password} onChange={setPassword} />
            <Button type="submit" variant="primary" className="self-end" busy={busy} disabled={!ready}>
              Change password
            </Button>
          </form>
        </Dialog>
      )}
    </>
  );
}

/** The current session first, then the others as the back end listed them. */
export function orderSessions(sessions: Session[]): Session[] {
  return [...sessions.filter((s) => s.current), ...sessions.filter((s) => !s.current)];
}

function Devices() {
  const [sessions, reload] = useLoad(accountApi.sessions, "sessions", { topics: ["settings"] });
  const [ending, setEnding] = useState<Set<string>>(new Set());
  const end = async (id: string) => {
    setEnding((now) => new Set(now).add(id));
    await run(() => accountApi.endSession(id));
    await reload();
    setEnding((now) => {
      const next = new Set(now);
      next.delete(id);
      return next;
    });
  };
  return (
    <SettingsSection title="Signed in on" help="Every computer signed in to your account.">
      {sessions.state === "loading" && <Skeleton label="Loading your devices" className="m-3 h-12" />}
      {sessions.state === "failed" && <LoadFailure what="your devices" />}
      {sessions.state === "ready" &&
        orderSessions(sessions.data)
          .filter((session) => !ending.has(session.id))
          .map((session) => (
            <div key={session.id} data-session={session.id} className="flex min-h-[60px] items-center gap-3 px-4 py-2 narrow-wrap">
              <div className="min-w-0 flex-1 narrow-text">
                <div className="flex items-center gap-2">
                  <bdi className="truncate text-body-md text-ink">{session.device}</bdi>
                  {session.current && <span className="rounded-full bg-hairline-soft px-2 text-body-sm text-mute">This device</span>}
                </div>
                <div className="text-ui text-mute">
                  Signed in {dateAndTime(session.createdAt)} · used {relativePast(session.usedAt)}
                </div>
              </div>
              {!session.current && <Button onClick={() => void end(session.id)}>Sign out</Button>}
            </div>
          ))}
    </SettingsSection>
  );
}
