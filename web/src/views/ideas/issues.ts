// The issue an idea makes, and the ideas an issue keeps once one is linked or unlinked.
import type { IssueFilter, NewIssue } from "../../ipc/generated";
import { titleAndRest } from "./text";

const TITLE_MAX = 255;

/** The issues "Link an issue" offers: those not yet done or canceled. */
export const OPEN_ISSUES: IssueFilter = {
  statuses: ["backlog", "todo", "in-progress", "in-review"],
  priorities: [],
  assignee: null,
  label: null,
  parent: null,
  project: null,
  search: null,
};

/** "Create an issue from this idea": its first line as the title, todo, linked to it. */
export function newIssueOf(idea: { id: string; body: string }): NewIssue {
  const title = titleAndRest(idea.body).title;
  // Cut by code points, so that an emoji at the limit is not split in two.
  const cut = Array.from(title.length > 0 ? title : "Untitled idea").slice(0, TITLE_MAX).join("");
  return { title: cut, description: null, status: "todo", priority: "none", assigneeId: null, dueOn: null, labelIds: [], parentId: null, projectId: null, ideaIds: [idea.id] };
}

/** An issue's idea ids with the idea added or taken out, each once. */
export function withIdea(ideaIds: readonly string[], ideaId: string, linking: boolean): string[] {
  const others = ideaIds.filter((id) => id !== ideaId);
  return linking ? [...others, ideaId] : others;
}
