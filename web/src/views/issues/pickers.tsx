import type { ReactNode } from "react";
import { Select } from "../../components/menus";
import type { IssueLabel, Member, Priority, ProjectBrief } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { projectsApi } from "../projects/api";
import { shortDate } from "../../lib/format";
import { PriorityIcon, ProjectStatusIcon, StatusIcon } from "./marks";
import { dueOptions, membersInOrder, PRIORITIES, PRIORITY_WORDS, STATUS_WORDS, STATUSES, type IssueStatus } from "./rules";

export type Look = "bare" | "chip" | "row";

type Choice = { value: string; label: string; icon?: ReactNode };

// One place that draws a picker, so every issue picker shares its look and behaviour.
function Picker({ label, placeholder, value, choices, onChange, look, shown }: { label: string; placeholder: string; value: string | null; choices: Choice[]; onChange: (value: string) => void; look: Look; shown: ReactNode }) {
  return (
    <span data-picker={label} data-look={look} className="inline-flex">
      <Select label={label} value={value} options={choices.map(({ value: v, label: l }) => ({ value: v, label: l }))} onChange={onChange} placeholder={placeholder} look={look === "row" ? "row" : "pill"} icon={shown} />
    </span>
  );
}

export function StatusPicker({ value, onChange, look }: { value: IssueStatus; onChange: (status: IssueStatus) => void; look: Look }) {
  return (
    <Picker label="Status" placeholder="Change status…" look={look} value={value} onChange={(v) => onChange(v as IssueStatus)} shown={<StatusIcon status={value} />} choices={STATUSES.map((s) => ({ value: s, label: STATUS_WORDS[s], icon: <StatusIcon status={s} /> }))} />
  );
}

export function PriorityPicker({ value, onChange, look }: { value: Priority; onChange: (priority: Priority) => void; look: Look }) {
  return (
    <Picker label="Priority" placeholder="Set priority…" look={look} value={value} onChange={(v) => onChange(v as Priority)} shown={<PriorityIcon priority={value} />} choices={PRIORITIES.map((p) => ({ value: p, label: PRIORITY_WORDS[p], icon: <PriorityIcon priority={p} /> }))} />
  );
}

const NOBODY = "";

export function AssigneePicker({ value, members, self, onChange, look }: { value: string | null; members: readonly Member[]; self: string | null; onChange: (id: string | null) => void; look: Look }) {
  const choices = [{ value: NOBODY, label: "No assignee" }, ...membersInOrder(members, self).map((m) => ({ value: m.userId, label: m.name }))];
  return <Picker label="Assignee" placeholder="Assign to…" look={look} value={value ?? NOBODY} onChange={(v) => onChange(v === NOBODY ? null : v)} shown={null} choices={choices} />;
}

export function DuePicker({ value, onChange, look }: { value: string | null; onChange: (day: string | null) => void; look: Look }) {
  const options = dueOptions(new Date(), value, shortDate);
  const chosen = options.find((o) => o.day === value)?.key ?? NOBODY;
  const choices = [...options.map((o) => ({ value: o.key, label: o.label })), { value: NOBODY, label: "No due date" }];
  return <Picker label="Due date" placeholder="Set due date…" look={look} value={value === null ? NOBODY : chosen} onChange={(key) => onChange(options.find((o) => o.key === key)?.day ?? null)} shown={value ? shortDate(value) : null} choices={choices} />;
}

export function LabelsPicker({ value, labels, onChange, look }: { value: readonly IssueLabel[]; labels: readonly IssueLabel[]; onChange: (ids: string[]) => void; onCreate: (name: string) => Promise<void>; look: Look }) {
  const ids = value.map((l) => l.id);
  const toggle = (id: string) => onChange(ids.includes(id) ? ids.filter((i) => i !== id) : [...ids, id]);
  return <Picker label="Labels" placeholder="Add labels…" look={look} value={null} onChange={toggle} shown={value.map((l) => l.name).join(", ")} choices={labels.map((l) => ({ value: l.id, label: l.name }))} />;
}

export function ProjectPicker({ value, onChange, look }: { value: ProjectBrief | null; onChange: (project: ProjectBrief | null) => void; look: Look }) {
  const [projects] = useLoad(() => projectsApi.projects([]), "project-choices", { topics: ["projects"], quiet: true });
  const listed = projects.state === "ready" ? projects.data.projects.map((p) => ({ id: p.id, name: p.name, status: p.status })) : [];
  const all = value && !listed.some((p) => p.id === value.id) ? [value, ...listed] : listed;
  const choices = [{ value: NOBODY, label: "No project" }, ...all.map((p) => ({ value: p.id, label: p.name, icon: <ProjectStatusIcon status={p.status} /> }))];
  return <Picker label="Project" placeholder="Add to project…" look={look} value={value?.id ?? NOBODY} onChange={(id) => onChange(all.find((p) => p.id === id) ?? null)} shown={value ? value.name : null} choices={choices} />;
}
