import type { Issue, IssueFilter, Priority, StatusStatus } from "../../ipc/generated";
import { addDays, dayLabel, dayText, parseDay, startOfDay } from "../../lib/days";
import type { FeedEvent } from "../../lib/feed";

export type IssueStatus = StatusStatus;
export type ListPage = "mine" | "active" | "backlog" | "all";

export const STATUSES: readonly IssueStatus[] = ["backlog", "todo", "in-progress", "in-review", "done", "canceled"];
export const OPEN_STATUSES: readonly IssueStatus[] = ["backlog", "todo", "in-progress", "in-review"];

export const STATUS_WORDS: Record<IssueStatus, string> = {
  backlog: "Backlog",
  todo: "Todo",
  "in-progress": "In Progress",
  "in-review": "In Review",
  done: "Done",
  canceled: "Canceled",
};

// The picker's order: no priority first, then from the most pressing down.
export const PRIORITIES: readonly Priority[] = ["none", "urgent", "high", "medium", "low"];

export const PRIORITY_WORDS: Record<Priority, string> = {
  none: "No priority",
  urgent: "Urgent",
  high: "High",
  medium: "Medium",
  low: "Low",
};

const NO_FILTER: IssueFilter = { statuses: [], priorities: [], assignee: null, label: null, parent: null, project: null, search: null };

/** What each list page asks the back end for. */
export function pageFilter(page: ListPage): IssueFilter {
  switch (page) {
    case "mine":
      return { ...NO_FILTER, statuses: [...OPEN_STATUSES], assignee: "me" };
    case "active":
      return { ...NO_FILTER, statuses: ["todo", "in-progress", "in-review"] };
    case "backlog":
      return { ...NO_FILTER, statuses: ["backlog"] };
    default:
      return { ...NO_FILTER };
  }
}

export function projectFilter(project: string): IssueFilter {
  return { ...NO_FILTER, project };
}

export function parentFilter(parent: string): IssueFilter {
  return { ...NO_FILTER, parent };
}

export type Group<T> = { status: IssueStatus; issues: T[] };

/** The issues by status in the fixed order, leaving out empty groups; each group keeps the list's order. */
export function groupByStatus<T extends { status: IssueStatus }>(issues: readonly T[]): Group<T>[] {
  return STATUSES.map((status) => ({ status, issues: issues.filter((issue) => issue.status === status) })).filter((group) => group.issues.length > 0);
}

/** Where a new issue starts, by where it was asked for. */
export function defaultStatus(at: { asked?: IssueStatus | null; parent?: boolean; page?: ListPage | null }): IssueStatus {
  if (at.asked) return at.asked;
  if (at.parent) return "todo";
  return at.page === "backlog" || at.page === "all" ? "backlog" : "todo";
}

export type Empty = { title: string; text: string };

export const EMPTY: Record<ListPage, Empty> = {
  mine: {
    title: "No issues assigned to you",
    text: "Issues you're assigned show here while they're open. Make one, or ask the agent: “make an issue for me to draft the hiring post, due Friday”.",
  },
  active: { title: "Nothing in progress", text: "Issues to do, in progress or in review show here. Move one from the backlog, or make one." },
  backlog: { title: "The backlog is empty", text: "Work that isn't planned yet waits here. Write it down as an issue, and plan it when its time comes." },
  all: { title: "No issues yet", text: "Issues are the org's pieces of work: who does what, by when. Make the first, or ask the agent to." },
};

export const PROJECT_EMPTY: Empty = {
  title: "No issues in this project",
  text: "Break the project into issues, each a piece of work someone owns. Make one here, or ask the agent to break the description into issues.",
};

/** An issue as its number and title read: "#12 Draft the hiring post". */
export function issueName(issue: { number: number; title: string }): string {
  return `#${issue.number} ${issue.title}`;
}

/** The row's labels: the first two by name, and how many more. */
export function shownLabels(labels: readonly { id: string; name: string }[]): { shown: { id: string; name: string }[]; more: number } {
  return { shown: labels.slice(0, 2), more: Math.max(0, labels.length - 2) };
}

/** The part of an issue a row changes at once, before the back end has answered. */
export type RowChange = Partial<Pick<Issue, "status" | "priority" | "assigneeId">> & { labelIds?: string[] };

/** An issue with a change not yet confirmed laid over it; labels by id from the known ones. */
export function withChange(issue: Issue, change: RowChange | undefined, labels: readonly Issue["labels"][number][]): Issue {
  if (!change) return issue;
  const { labelIds, ...rest } = change;
  const next: Issue = { ...issue, ...rest };
  if (labelIds) {
    const known = [...labels, ...issue.labels];
    next.labels = labelIds.map((id) => known.find((label) => label.id === id)).filter((label) => label !== undefined);
  }
  return next;
}

/** The members as the assignee picker lists them: the signed-in member first, then by name. */
export function membersInOrder<M extends { userId: string; name: string }>(members: readonly M[], self: string | null): M[] {
  const sorted = [...members].sort((a, b) => a.name.localeCompare(b.name));
  const mine = sorted.findIndex((m) => m.userId === self);
  if (mine > 0) sorted.unshift(...sorted.splice(mine, 1));
  return sorted;
}

/** The sub-issue progress's look: none without sub-issues, a ring with none done, full when all are. */
export function pieLook(progress: { done: number; total: number }): "none" | "ring" | "partial" | "full" {
  if (progress.total <= 0) return "none";
  if (progress.done <= 0) return "ring";
  return progress.done >= progress.total ? "full" : "partial";
}

/** "1 idea", "3 ideas". */
export function ideasCount(n: number): string {
  return `${n} ${n === 1 ? "idea" : "ideas"}`;
}

export type DueChoice = { label: string; day: string };

/** The due-date picker's quick days, counted from today's local date. */
export function dueChoices(now: Date): DueChoice[] {
  const today = startOfDay(now);
  const weekday = today.getDay();
  const toFriday = (5 - weekday + 7) % 7;
  const toMonday = (8 - weekday) % 7 || 7;
  return [
    { label: "Today", day: dayText(today) },
    { label: "Tomorrow", day: dayText(addDays(today, 1)) },
    { label: "End of week", day: dayText(addDays(today, toFriday)) },
    { label: "Next week", day: dayText(addDays(today, toMonday)) },
    { label: "In two weeks", day: dayText(addDays(today, 14)) },
  ];
}

/** Whether a due day is already behind us: before today's local date. */
export function overdue(dueOn: string | null, now: Date): boolean {
  return dueOn !== null && dueOn < dayText(now);
}

/** The due-date picker's choices: the quick days (two may fall on one day), the current day when it is none of them. */
export function dueOptions(now: Date, current: string | null, shownAs: (day: string) => string): { key: string; day: string; label: string }[] {
  const quick = dueChoices(now).map((choice) => ({ key: choice.label, day: choice.day, label: `${choice.label} · ${shownAs(choice.day)}` }));
  if (current !== null && !quick.some((choice) => choice.day === current)) quick.push({ key: current, day: current, label: shownAs(current) });
  return quick;
}

const createdFormats = new Map<string, Intl.DateTimeFormat>();

/** A created date in a row: month and day, with the year when not this year. */
export function createdDay(at: number, now: Date, locale?: string): string {
  const day = new Date(at);
  const withYear = day.getFullYear() !== now.getFullYear();
  // Long lists format many dates a frame; building a formatter costs far more than using one.
  const key = `${locale ?? ""}:${withYear}`;
  let format = createdFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, withYear ? { month: "short", day: "numeric", year: "numeric" } : { month: "short", day: "numeric" });
    createdFormats.set(key, format);
  }
  return format.format(day);
}

/** The issues a parent is chosen from: the open ones. */
export function parentChoicesFilter(): IssueFilter {
  return { ...NO_FILTER, statuses: [...OPEN_STATUSES] };
}

/** The feed's events of an issue: created, started, and completed or canceled by its status. */
export function issueEvents(issue: Pick<Issue, "createdAt" | "createdBy" | "startedAt" | "completedAt" | "status">): FeedEvent[] {
  const events: FeedEvent[] = [{ kind: "created", at: issue.createdAt, by: issue.createdBy }];
  if (issue.startedAt !== null) events.push({ kind: "started", at: issue.startedAt });
  if (issue.completedAt !== null) events.push({ kind: issue.status === "canceled" ? "canceled" : "completed", at: issue.completedAt });
  return events;
}

/** A day as the pickers and chips show it: "Today", "Tomorrow", "Yesterday", else month and day. */
export function dayWords(day: string, now = new Date()): string {
  const parsed = parseDay(day);
  return parsed ? dayLabel(parsed, now) : day;
}
