import { useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { CopyBox, Field } from "../../components/fields";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { Select, type Option } from "../../components/menus";
import { Avatar } from "../../components/people";
import { useOptimisticRows } from "../../components/rows";
import type { AccountRole, Invitation, Made, Member, Org } from "../../ipc/generated";
import { useAction, useLoad, useSetting } from "../../ipc/hooks";
import { dateAndTime, relativeFuture } from "../../lib/format";
import { pictureAddress } from "../../lib/files";
import { textDirection } from "../../lib/direction";
import { useWindow } from "../../components/window";
import { settingsApi } from "../../api/settings";
import { StageSettings } from "../stages/StageSettings";
import { membersApi } from "../../api/members";

const ROLES: Option<AccountRole>[] = [
  { value: "admin", label: "Admin" },
  { value: "member", label: "Member" },
];
const ROLE_LABEL: Record<AccountRole, string> = { admin: "Admin", member: "Member" };
/** Stands for "nobody named" in the owner choice, whose options are strings. */
const WHOEVER = "";

export default function OrgPage() {
  const { account } = useWindow();
  if (account.state !== "signed-in" || account.org === null) return <></>;
  const org = account.orgs.find((o) => o.id === account.org);
  if (!org) return <></>;
  return <OrgSettings org={org} me={account.user.id} />;
}

function OrgSettings({ org, me }: { org: Org; me: string }) {
  const admin = org.role === "admin";
  const [members, reloadMembers] = useLoad(() => membersApi.orgMembers(org.id), ["org-members", org.id], { topics: ["members"] });
  return (
    <>
      <SettingsSection title="Org" help="Your team on Quorvel. Switch, join or create orgs from the sidebar's foot.">
        <SettingsRow label="Name">
          <span dir={textDirection(org.name)} className="block max-w-64 truncate text-body-md text-ink narrow-lines">
            {org.name}
          </span>
        </SettingsRow>
        <SettingsRow label="Your role">
          <span className="text-body-md text-ink">{ROLE_LABEL[org.role]}</span>
        </SettingsRow>
        <SettingsRow
          label="New leads go to"
          help="Whoever adds a lead owns it, unless a member is named here. A lead's owner reviews its activity, and their Claude writes its proposals."
        >
          <DefaultOwner admin={admin} members={members.state === "ready" ? members.data : members.state} />
        </SettingsRow>
      </SettingsSection>
      <SettingsSection title="Members" help="Who works in the org, and what each may do.">
        {members.state === "loading" && <Skeleton label="Loading the members" className="m-3 h-12" />}
        {members.state === "failed" && <LoadFailure what="the members" />}
        {members.state === "ready" && <MemberRows org={org.id} me={me} admin={admin} members={members.data} reload={reloadMembers} />}
      </SettingsSection>
      {admin && <Invitations org={org.id} />}
      <StageSettings admin={admin} />
    </>
  );
}

function DefaultOwner({ admin, members }: { admin: boolean; members: Member[] | "loading" | "failed" }) {
  const { status, reloadStatus } = useWindow();
  const saved = status.state === "ready" ? status.data.defaultOwnerId : null;
  const [owner, setOwner] = useSetting(saved, settingsApi.setDefaultOwner, reloadStatus);
  if (status.state === "failed" || members === "failed") return null;
  if (status.state === "loading" || members === "loading") return <Skeleton label="Loading who new leads go to" className="h-7 w-40" />;
  const options: Option[] = [{ value: WHOEVER, label: "Whoever adds them" }, ...members.map((m) => ({ value: m.userId, label: m.name }))];
  return (
    <Select label="New leads go to" value={owner ?? WHOEVER} options={options} disabled={!admin} onChange={(v) => void setOwner(v === WHOEVER ? null : v)} />
  );
}

function MemberRows({ org, me, admin, members, reload }: { org: string; me: string; admin: boolean; members: Member[]; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(members, (m) => m.userId, reload);
  return (
    <>
      {rows.rows.map((member) => {
        const mine = member.userId === me;
        const remove = () => void rows.hide(member.userId, () => membersApi.removeMember(org, member.userId));
        return (
          <div key={member.userId} className="flex min-h-[60px] items-center gap-3 px-4 py-2 narrow-wrap">
            <Avatar name={member.name} tintKey={member.userId} picture={pictureAddress(member.userId, member.pictureAt)} size="sm" />
            <div className="min-w-0 flex-1 narrow-text">
              <div className="flex items-center gap-2">
                <span dir="auto" className="truncate text-body-md text-ink narrow-lines">
                  {member.name}
                </span>
                {mine && <span className="rounded-full bg-hairline-soft px-2 text-body-sm text-mute">You</span>}
              </div>
              <div className="truncate text-ui text-mute narrow-lines">
                {member.email} · Joined {dateAndTime(member.createdAt)}
              </div>
            </div>
            {admin ? <MemberRole org={org} member={member} reload={reload} /> : <span className="text-ui text-mute">{ROLE_LABEL[member.role]}</span>}
            {mine ? (
              <Button onClick={remove}>Leave</Button>
            ) : (
              admin && <IconButton icon="close" label={`Remove ${member.name}`} hint="They lose access to the org until invited again." onClick={remove} />
            )}
          </div>
        );
      })}
    </>
  );
}

function MemberRole({ org, member, reload }: { org: string; member: Member; reload: () => Promise<void> }) {
  const [role, setRole] = useSetting(member.role, (r: AccountRole) => membersApi.setMemberRole(org, member.userId, r), reload);
  return <Select label={`Role of ${member.name}`} value={role} options={ROLES} onChange={(r) => void setRole(r)} />;
}

function Invitations({ org }: { org: string }) {
  const [open, reload] = useLoad(() => membersApi.invitations(org), ["invitations", org], { topics: ["members"] });
  return (
    <SettingsSection title="Invitations" help="A code works once, for a week, for the email it was made for.">
      <SettingsBlock label="Invite">
        <InviteForm org={org} reload={reload} />
      </SettingsBlock>
      <SettingsBlock label="Open">
        {open.state === "loading" && <Skeleton label="Loading the invitations" className="h-10" />}
        {open.state === "failed" && <LoadFailure what="the invitations" />}
        {open.state === "ready" && <OpenInvitations org={org} invitations={open.data} reload={reload} />}
      </SettingsBlock>
    </SettingsSection>
  );
}

function InviteForm({ org, reload }: { org: string; reload: () => Promise<void> }) {
  const [email, setEmail] = useState("");
  const [role, setRole] = useState<AccountRole>("member");
  const [made, setMade] = useState<Made | null>(null);
  const [busy, act] = useAction();
  if (made) {
    return (
      <div className="flex flex-col gap-2">
        <CopyBox
          label={`Send this code to ${made.email}, invited as ${ROLE_LABEL[made.role].toLowerCase()}. It works once, for their email only, until ${dateAndTime(made.expiresAt)}, and won't be shown again.`}
          text={made.code}
        />
        <Button className="self-end" onClick={() => setMade(null)}>
          Done
        </Button>
      </div>
    );
  }
  return (
    <form
      className="flex items-end gap-2"
      onSubmit={async (e) => {
        e.preventDefault();
        if (email.trim().length === 0) return;
        let answer: Made | null = null;
        const ok = await act(async () => {
          answer = await membersApi.invite(org, email, role);
        });
        if (ok && answer) {
          setMade(answer);
          setEmail("");
          setRole("member");
          await reload();
        }
      }}
    >
      <Field label="Email" type="email" autoComplete="off" spellCheck={false} required placeholder="ann@example.com" className="min-w-0 flex-1" value={email} onChange={setEmail} />
      <Select label="Role to invite as" value={role} options={ROLES} onChange={setRole} />
      <Button type="submit" variant="primary" busy={busy} disabled={email.trim().length === 0}>
        Invite
      </Button>
    </form>
  );
}

function OpenInvitations({ org, invitations, reload }: { org: string; invitations: Invitation[]; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(invitations, (i) => i.id, reload);
  if (rows.rows.length === 0) return <span className="text-ui text-mute">No open invitations.</span>;
  return (
    <ul aria-label="Open invitations" className="flex flex-col">
      {rows.rows.map((invitation) => (
        <li key={invitation.id} className="flex items-center gap-2 py-1">
          <span className="min-w-0 flex-1 truncate text-ui text-ink narrow-lines">
            {invitation.email} · {ROLE_LABEL[invitation.role]} · by {invitation.createdBy} · expires {relativeFuture(invitation.expiresAt)}
          </span>
          <IconButton
            size="sm"
            icon="close"
            label="Take back this invitation"
            hint="Its code stops working."
            onClick={() => void rows.hide(invitation.id, () => membersApi.revokeInvitation(org, invitation.id))}
          />
        </li>
      ))}
    </ul>
  );
}
