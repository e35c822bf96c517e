import type { NewProject, Priority, ProjectStatus } from "../../ipc/generated";

/** Done issues over all, in whole percent rounded down; 0 with no issues. */
export function progressPercent(progress: { done: number; total: number }): number {
  if (progress.total <= 0) return 0;
  return Math.floor((progress.done / progress.total) * 100);
}

export type ProjectTab = "overview" | "issues";

export type ProjectDraft = {
  name: string;
  summary: string;
  status: ProjectStatus;
  priority: Priority;
  leadId: string | null;
  startOn: string | null;
  targetOn: string | null;
};

export const BLANK_PROJECT: ProjectDraft = { name: "", summary: "", status: "planned", priority: "none", leadId: null, startOn: null, targetOn: null };

/** The project `add_project` is sent: the name trimmed, an empty summary as none. */
export function newProjectOf(draft: ProjectDraft): NewProject {
  const summary = draft.summary.trim();
  return {
    name: draft.name.trim(),
    summary: summary.length > 0 ? summary : null,
    description: null,
    status: draft.status,
    priority: draft.priority,
    leadId: draft.leadId,
    startOn: draft.startOn,
    targetOn: draft.targetOn,
  };
}
