// Who a company is assigned to: "No assignee", then the members by name, the member themself first.
import { useState } from "react";
import { ChoicePicker } from "../../components/ChoicePicker";
import { Icon } from "../../components/icons";
import { Avatar } from "../../components/people";
import type { Company, Member } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { pictureAddress } from "../../lib/files";
import { useWindow } from "../../components/window";
import { companiesApi } from "../../api/companies";
import { membersInOrder } from "./words";

const NOBODY = "";

function Face({ member }: { member: Member }) {
  return <Avatar name={member.name} tintKey={member.userId} picture={pictureAddress(member.userId, member.pictureAt)} size="xs" />;
}

export function AssigneePicker({ assigneeId, onChange, look }: { assigneeId: string | null; onChange: (assigneeId: string | null) => void; look: "bare" | "row" }) {
  const { members, account } = useWindow();
  const me = account.state === "signed-in" ? account.user.id : null;
  const ordered = membersInOrder(members, me);
  const assignee = members.find((member) => member.userId === assigneeId) ?? null;
  const choices = [
    { value: NOBODY, label: "No assignee", icon: <Icon name="leads" size={14} className="text-faint" /> },
    ...ordered.map((member) => ({ value: member.userId, label: member.name, icon: <Face member={member} /> })),
  ];
  return (
    <ChoicePicker
      look={look}
      label="Assignee"
      placeholder="Assign to…"
      title={assignee ? assignee.name : "No assignee"}
      value={assigneeId ?? NOBODY}
      choices={choices}
      onChange={(value) => onChange(value === NOBODY ? null : value)}
      trigger={
        assignee ? (
          <>
            <Face member={assignee} />
            {look === "row" && <bdi className="truncate">{assignee.name}</bdi>}
          </>
        ) : look === "row" ? (
          <span className="text-mute">Add assignee</span>
        ) : (
          <Icon name="leads" size={14} className="text-faint" />
        )
      }
    />
  );
}

/** A company's assignee picker: a choice shows at once and stays until the re-read, right or wrong. */
export function CompanyAssignee({ company, reload, look }: { company: Company; reload: () => Promise<void>; look: "bare" | "row" }) {
  const [chosen, setChosen] = useState<{ id: string | null } | null>(null);
  const assign = async (assigneeId: string | null) => {
    setChosen({ id: assigneeId });
    await run(() => companiesApi.assignCompany(company.id, assigneeId));
    try {
      await reload();
    } finally {
      setChosen(null);
    }
  };
  return <AssigneePicker look={look} assigneeId={chosen ? chosen.id : company.assigneeId} onChange={(id) => void assign(id)} />;
}
