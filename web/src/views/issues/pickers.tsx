import type { ReactNode } from "react";
import { Select } from "../../components/menus";
import type { IdeaLink, IssueBrief, IssueLabel, Member, Priority, ProjectBrief, ProjectStatus } from "../../ipc/generated";
import { ideasApi } from "../ideas/api";
import { issuesApi } from "./api";
import { useLoad } from "../../ipc/hooks";
import { projectsApi } from "../projects/api";
import { shortDate } from "../../lib/format";
import { PriorityIcon, PROJECT_STATUS_WORDS, ProjectStatusIcon, StatusIcon } from "./marks";
import { dueOptions, ideasCount, membersInOrder, parentChoicesFilter, PRIORITIES, PRIORITY_WORDS, STATUS_WORDS, STATUSES, type IssueStatus } from "./rules";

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

type MemberWords = { label: string; placeholder: string; empty: string };
const ASSIGNEE: MemberWords = { label: "Assignee", placeholder: "Assign to…", empty: "No assignee" };

export function AssigneePicker({ words = ASSIGNEE, value, members, self, onChange, look }: { words?: MemberWords; value: string | null; members: readonly Member[]; self: string | null; onChange: (id: string | null) => void; look: Look }) {
  const choices = [{ value: NOBODY, label: words.empty }, ...membersInOrder(members, self).map((m) => ({ value: m.userId, label: m.name }))];
  const chosen = members.find((m) => m.userId === value) ?? null;
  return <Picker label={words.label} placeholder={words.placeholder} look={look} value={value ?? NOBODY} onChange={(v) => onChange(v === NOBODY ? null : v)} shown={chosen ? chosen.name : null} choices={choices} />;
}

type DayWords = { label: string; placeholder: string; empty: string };
const DUE: DayWords = { label: "Due date", placeholder: "Set due date…", empty: "No due date" };

export function DuePicker({ words = DUE, value, onChange, look }: { words?: DayWords; value: string | null; onChange: (day: string | null) => void; look: Look }) {
  const options = dueOptions(new Date(), value, shortDate);
  const chosen = options.find((o) => o.day === value)?.key ?? NOBODY;
  const choices = [...options.map((o) => ({ value: o.key, label: o.label })), { value: NOBODY, label: words.empty }];
  return <Picker label={words.label} placeholder={words.placeholder} look={look} value={value === null ? NOBODY : chosen} onChange={(key) => onChange(options.find((o) => o.key === key)?.day ?? null)} shown={value ? shortDate(value) : null} choices={choices} />;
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

export function ParentPicker({ value, issueId, onChange, look }: { value: IssueBrief | null; issueId: string; onChange: (parent: IssueBrief | null) => void; look: Look }) {
  const [open] = useLoad(() => issuesApi.issues({ ...parentChoicesFilter() }), "parent-choices", { topics: ["issues"], quiet: true });
  const listed: IssueBrief[] = open.state === "ready" ? open.data.issues.filter((i) => i.id !== issueId).map((i) => ({ id: i.id, number: i.number, title: i.title, status: i.status })) : [];
  const all = value ? [value, ...listed.filter((i) => i.id !== value.id)] : listed;
  const choices = [{ value: NOBODY, label: "No parent issue" }, ...all.map((i) => ({ value: i.id, label: `#${i.number} ${i.title}`, icon: <StatusIcon status={i.status} /> }))];
  return <Picker label="Parent issue" placeholder="Set parent issue…" look={look} value={value?.id ?? NOBODY} onChange={(id) => onChange(all.find((i) => i.id === id) ?? null)} shown={value ? `#${value.number}` : null} choices={choices} />;
}

export function IdeasPicker({ value, onChange, look }: { value: readonly IdeaLink[]; onChange: (ids: string[]) => void; look: Look }) {
  const [ideas] = useLoad(() => ideasApi.ideas({ group: null, tag: null, search: null }), "idea-choices", { topics: ["ideas"], quiet: true });
  const listed: IdeaLink[] = ideas.state === "ready" ? ideas.data.ideas.map((i) => ({ id: i.id, title: ideaTitle(i.body) })) : [];
  const all = [...value, ...listed.filter((i) => !value.some((v) => v.id === i.id))];
  const ids = value.map((i) => i.id);
  const toggle = (id: string) => onChange(ids.includes(id) ? ids.filter((i) => i !== id) : [...ids, id]);
  return <Picker label="Ideas" placeholder="Link ideas…" look={look} value={null} onChange={toggle} shown={value.length > 0 ? ideasCount(value.length) : null} choices={all.map((i) => ({ value: i.id, label: i.title }))} />;
}

// An idea's title until the ideas board names them: its first line.
function ideaTitle(body: string): string {
  return body.split("\n")[0].replace(/^#+\s*/, "").trim() || "Untitled idea";
}

export function ProjectStatusPicker({ value, onChange, look }: { value: ProjectStatus; onChange: (status: ProjectStatus) => void; look: Look }) {
  const statuses = Object.keys(PROJECT_STATUS_WORDS) as ProjectStatus[];
  return (
    <Picker label="Status" placeholder="Change status…" look={look} value={value} onChange={(v) => onChange(v as ProjectStatus)} shown={<ProjectStatusIcon status={value} />} choices={statuses.map((s) => ({ value: s, label: PROJECT_STATUS_WORDS[s], icon: <ProjectStatusIcon status={s} /> }))} />
  );
}
