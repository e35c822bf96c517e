// The Ideas board's records as the back end answers them.
import type { ContentTag, Idea, IdeaComment, IdeaGroup, Issue, LinkedIssue } from "../src/ipc/generated";

export const AT = 1_760_000_000_000;

/** Local storage that opens the window on Content › Ideas. */
export const AT_IDEAS: Record<string, string> = {
  "remembered:screen": JSON.stringify("content"),
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "account" }),
};

export function group(id: string, name: string, position: number, ideas = 0): IdeaGroup {
  return { id, name, position, ideas, createdAt: AT };
}

export function idea(id: string, groupId: string, body: string, change: Partial<Idea> = {}): Idea {
  return { id, groupId, position: 0, body, createdBy: "u-bo", tags: [], refIds: [], issues: [], createdAt: AT, updatedAt: AT, ...change };
}

export function contentTag(id: string, name: string): ContentTag {
  return { id, name, createdAt: AT };
}

export function comment(id: string, createdAt: number, change: Partial<IdeaComment> = {}): IdeaComment {
  return { id, ideaId: "i1", parentId: null, body: `Comment ${id}`, createdBy: "u-bo", createdAt, updatedAt: createdAt, replies: [], ...change };
}

export function linked(id: string, number: number, title: string, change: Partial<LinkedIssue> = {}): LinkedIssue {
  return { id, number, title, status: "todo", assigneeId: null, ...change };
}

export function issue(id: string, number: number, title: string, change: Partial<Issue> = {}): Issue {
  return {
    id,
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
    createdAt: AT,
    updatedAt: AT,
    ...change,
  };
}
