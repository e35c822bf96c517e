import type { ReactNode } from "react";
import { ChoicePicker, type Choice } from "../../components/ChoicePicker";
import { Icon } from "../../components/icons";
import { Avatar } from "../../components/people";
import type { IdeaLink, IssueBrief, IssueLabel, Member, Priority, ProjectBrief, ProjectStatus } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { pictureAddress } from "../../lib/files";
import { ideasApi } from "../../api/ideas";
import { projectsApi } from "../../api/projects";
import { issuesApi } from "../../api/issues";
import { priorityMark, PriorityIcon, PROJECT_STATUS_WORDS, ProjectStatusIcon, statusMark, StatusIcon } from "./marks";
import { dayWords, dueOptions, ideasCount, membersInOrder, parentChoicesFilter, PRIORITIES, PRIORITY_WORDS, STATUS_WORDS, STATUSES, type IssueStatus } from "../../domains/issues/rules";

export type Look = "bare" | "chip" | "row";

const NOBODY = "none";

// What a chip or row trigger reads: the icon and the value, or "Add " and the label when empty. Made by
// a call rather than as a component of its own, as are the marks and faces in it: a long list makes
// three triggers in every row as it scrolls.
function shown({ look, label, icon, text }: { look: Look; label: string; icon?: ReactNode; text: string | null }): ReactNode {
  if (look === "bare") return icon ?? <Icon name="plus" size={14} />;
  return (
    <>
      {icon}
      {text === null ? <span className="truncate text-mute">{`Add ${label.toLowerCase()}`}</span> : <bdi className="truncate">{text}</bdi>}
    </>
  );
}

// The same for every picker: a list draws them in every row.
const STATUS_CHOICES = STATUSES.map((s) => ({ value: s, label: STATUS_WORDS[s], icon: <StatusIcon status={s} /> }));
const PRIORITY_CHOICES = PRIORITIES.map((p) => ({ value: p, label: PRIORITY_WORDS[p], icon: <PriorityIcon priority={p} /> }));

// A bare trigger shows its mark alone, named by the value it stands for.
const bareName = (look: Look, name: string) => (look === "bare" ? name : undefined);

// A picker of one of a few values, each with its mark and its words.
function markPicker<V extends string>(at: { label: string; placeholder: string; look: Look; value: V; onChange: (value: V) => void; choices: readonly Choice<V>[]; words: string; mark: ReactNode }) {
  const { label, look, words, mark } = at;
  return (
    <ChoicePicker label={label} placeholder={at.placeholder} look={look} value={at.value} onChange={at.onChange} choices={at.choices} pictured={bareName(look, words)} trigger={shown({ look, label, icon: mark, text: words })} />
  );
}

export function StatusPicker({ value, onChange, look }: { value: IssueStatus; onChange: (status: IssueStatus) => void; look: Look }) {
  return markPicker({ label: "Status", placeholder: "Change status…", look, value, onChange, choices: STATUS_CHOICES, words: STATUS_WORDS[value], mark: statusMark(value) });
}

export function PriorityPicker({ value, onChange, look }: { value: Priority; onChange: (priority: Priority) => void; look: Look }) {
  return markPicker({ label: "Priority", placeholder: "Set priority…", look, value, onChange, choices: PRIORITY_CHOICES, words: PRIORITY_WORDS[value], mark: priorityMark(value) });
}

type Words = { label: string; placeholder: string; empty: string };
const ASSIGNEE: Words = { label: "Assignee", placeholder: "Assign to…", empty: "No assignee" };

const face = (member: Member) => <Avatar name={member.name} tintKey={member.userId} picture={pictureAddress(member.userId, member.pictureAt)} size="xs" />;

// A member picker's choices, made once for each list of members, signed-in member and words: a long
// list draws a picker in every row.
const memberChoices = new WeakMap<readonly Member[], Map<string, Choice[]>>();

function choicesOf(members: readonly Member[], self: string | null, words: Words): Choice[] {
  let made = memberChoices.get(members);
  if (!made) memberChoices.set(members, (made = new Map()));
  const key = `${self ?? ""}\n${words.empty}`;
  let choices = made.get(key);
  if (!choices) made.set(key, (choices = [{ value: NOBODY, label: words.empty }, ...membersInOrder(members, self).map((m) => ({ value: m.userId, label: m.name, icon: face(m) }))]));
  return choices;
}

/** A member picker: the assignee of an issue, the lead of a project. */
export function AssigneePicker({ words = ASSIGNEE, value, members, self, onChange, look }: { words?: Words; value: string | null; members: readonly Member[]; self: string | null; onChange: (id: string | null) => void; look: Look }) {
  const choices = choicesOf(members, self, words);
  const chosen = members.find((m) => m.userId === value) ?? null;
  return (
    <ChoicePicker
      label={words.label}
      placeholder={words.placeholder}
      look={look}
      value={value ?? NOBODY}
      onChange={(v) => onChange(v === NOBODY ? null : v)}
      choices={choices}
      title={look === "bare" && chosen ? chosen.name : undefined}
      pictured={bareName(look, chosen?.name ?? "")}
      trigger={shown({ look, label: words.label, icon: chosen ? face(chosen) : <Icon name="leads" size={14} />, text: chosen?.name ?? null })}
    />
  );
}

const DUE: Words = { label: "Due date", placeholder: "Set due date…", empty: "No due date" };

/** A day picker: the quick days, the current day when it is none of them, and none. */
export function DuePicker({ words = DUE, value, onChange, look }: { words?: Words; value: string | null; onChange: (day: string | null) => void; look: Look }) {
  const options = dueOptions(new Date(), value, (day) => dayWords(day));
  const choices: Choice[] = [...options.map((o) => ({ value: o.key, label: o.label })), { value: NOBODY, label: words.empty }];
  const chosen = value === null ? NOBODY : (options.find((o) => o.day === value)?.key ?? NOBODY);
  return (
    <ChoicePicker
      label={words.label}
      placeholder={words.placeholder}
      look={look}
      value={chosen}
      onChange={(key) => onChange(key === NOBODY ? null : (options.find((o) => o.key === key)?.day ?? null))}
      choices={choices}
      trigger={shown({ look, label: words.label, icon: <Icon name="calendar" size={14} />, text: value ? dayWords(value) : null })}
    />
  );
}

export function LabelsPicker({ value, labels, onChange, onCreate, look }: { value: readonly IssueLabel[]; labels: readonly IssueLabel[]; onChange: (ids: string[]) => void; onCreate: (name: string) => void; look: Look }) {
  const choices = [...labels, ...value.filter((v) => !labels.some((l) => l.id === v.id))].map((l) => ({ value: l.id, label: l.name, icon: <span className="size-2 rounded-full bg-accent" /> }));
  return (
    <ChoicePicker
      multiple
      label="Labels"
      placeholder="Add labels…"
      look={look}
      value={value.map((l) => l.id)}
      onChange={onChange}
      onCreate={onCreate}
      choices={choices}
      trigger={shown({ look, label: "Labels", icon: <Icon name="tag" size={14} />, text: value.length > 0 ? value.map((l) => l.name).join(", ") : null })}
    />
  );
}

export function ProjectPicker({ value, onChange, look }: { value: ProjectBrief | null; onChange: (project: ProjectBrief | null) => void; look: Look }) {
  const [projects] = useLoad(() => projectsApi.projects([]), "project-choices", { topics: ["projects"], quiet: true });
  const listed = projects.state === "ready" ? projects.data.projects.map((p) => ({ id: p.id, name: p.name, status: p.status })) : [];
  const all = value && !listed.some((p) => p.id === value.id) ? [value, ...listed] : listed;
  const choices: Choice[] = [{ value: NOBODY, label: "No project" }, ...all.map((p) => ({ value: p.id, label: p.name, icon: <ProjectStatusIcon status={p.status} /> }))];
  return (
    <ChoicePicker
      label="Project"
      placeholder="Add to project…"
      look={look}
      value={value?.id ?? NOBODY}
      onChange={(id) => onChange(all.find((p) => p.id === id) ?? null)}
      choices={choices}
      trigger={shown({ look, label: "Project", icon: value ? <ProjectStatusIcon status={value.status} /> : <Icon name="folder" size={14} />, text: value?.name ?? null })}
    />
  );
}

export function ParentPicker({ value, issueId, onChange, look }: { value: IssueBrief | null; issueId: string; onChange: (parent: IssueBrief | null) => void; look: Look }) {
  const [open] = useLoad(() => issuesApi.issues(parentChoicesFilter()), "parent-choices", { topics: ["issues"], quiet: true });
  const listed: IssueBrief[] = open.state === "ready" ? open.data.issues.filter((i) => i.id !== issueId).map((i) => ({ id: i.id, number: i.number, title: i.title, status: i.status })) : [];
  const all = value ? [value, ...listed.filter((i) => i.id !== value.id)] : listed;
  const choices: Choice[] = [{ value: NOBODY, label: "No parent issue" }, ...all.map((i) => ({ value: i.id, label: `#${i.number} ${i.title}`, icon: <StatusIcon status={i.status} /> }))];
  return (
    <ChoicePicker
      label="Parent issue"
      placeholder="Set parent issue…"
      look={look}
      value={value?.id ?? NOBODY}
      onChange={(id) => onChange(all.find((i) => i.id === id) ?? null)}
      choices={choices}
      trigger={shown({ look, label: "Parent issue", icon: value ? <StatusIcon status={value.status} /> : undefined, text: value ? `#${value.number}` : null })}
    />
  );
}

export function IdeasPicker({ value, onChange, look }: { value: readonly IdeaLink[]; onChange: (ideas: IdeaLink[]) => void; look: Look }) {
  const [ideas] = useLoad(() => ideasApi.ideas({ group: null, tag: null, search: null }), "idea-choices", { topics: ["ideas"], quiet: true });
  const listed: IdeaLink[] = ideas.state === "ready" ? ideas.data.ideas.map((i) => ({ id: i.id, title: ideaTitle(i.body) })) : [];
  const all = [...value, ...listed.filter((i) => !value.some((v) => v.id === i.id))];
  return (
    <ChoicePicker
      multiple
      label="Ideas"
      placeholder="Link ideas…"
      look={look}
      value={value.map((i) => i.id)}
      onChange={(ids) => onChange(ids.map((id) => all.find((i) => i.id === id)).filter((i) => i !== undefined))}
      choices={all.map((i) => ({ value: i.id, label: i.title }))}
      trigger={shown({ look, label: "Ideas", icon: <Icon name="content" size={14} />, text: value.length > 0 ? ideasCount(value.length) : null })}
    />
  );
}

export function ProjectStatusPicker({ value, onChange, look }: { value: ProjectStatus; onChange: (status: ProjectStatus) => void; look: Look }) {
  const statuses = Object.keys(PROJECT_STATUS_WORDS) as ProjectStatus[];
  const choices = statuses.map((s) => ({ value: s, label: PROJECT_STATUS_WORDS[s], icon: <ProjectStatusIcon status={s} /> }));
  return <ChoicePicker label="Status" placeholder="Change status…" look={look} value={value} onChange={onChange} choices={choices} trigger={shown({ look, label: "Status", icon: <ProjectStatusIcon status={value} />, text: PROJECT_STATUS_WORDS[value] })} />;
}

// An idea's title as the picker lists it: its first line without heading marks.
function ideaTitle(body: string): string {
  return body.split("\n")[0].replace(/^#+\s*/, "").trim() || "Untitled idea";
}
