// Issues, labels, projects and members as the back end answers them, typed by their schemas.
import type { Issue, IssueLabel, Member, Project } from "../src/ipc/generated";
import { member } from "./fixtures";

export const NOW = Date.UTC(2026, 2, 4, 10);

/** Ada is the signed-in member of the shared fixtures. */
export const MEMBERS: Member[] = [member("u-grace", "Grace Hopper"), member("u-ada", "Ada Lovelace"), member("u-alan", "Alan Turing")];

export function label(id: string, name: string): IssueLabel {
  return { id, name, createdAt: NOW };
}

export const LABELS: IssueLabel[] = [label("l-bug", "Bug"), label("l-site", "Site"), label("l-hiring", "Hiring")];

let counter = 0;

export function issue(number: number, title: string, part: Partial<Issue> = {}): Issue {
  counter += 1;
  return {
    id: `i-${number}`,
    number,
    title,
    description: null,
    status: "todo",
    priority: "none",
    assigneeId: null,
    dueOn: null,
    labels: [],
    parent: null,
    project: null,
    ideas: [],
    subIssues: { done: 0, total: 0 },
    createdBy: "u-ada",
    startedAt: null,
    completedAt: null,
    createdAt: NOW - counter * 60_000,
    updatedAt: NOW - counter * 60_000,
    ...part,
  };
}

export function project(id: string, name: string, part: Partial<Project> = {}): Project {
  return {
    id,
    name,
    summary: null,
    description: null,
    status: "planned",
    priority: "none",
    leadId: null,
    startOn: null,
    targetOn: null,
    issues: { done: 0, total: 0 },
    createdBy: "u-ada",
    createdAt: NOW,
    updatedAt: NOW,
    ...part,
  };
}

/** A local day as the back end keeps it, some days from today. */
export function dayFromToday(days: number): string {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + days);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}
