import { call } from "../ipc/call";
import {
  AddProjectAnswer,
  type NewProject,
  ProjectAnswer,
  type ProjectChange,
  ProjectsAnswer,
  type ProjectsArguments,
  RemoveProjectAnswer,
  UpdateProjectAnswer,
} from "../ipc/generated";

/** The parts of a project one change names. */
export type ProjectEdit = Partial<ProjectChange> & { description?: string | null };

// The org's projects 50 a page, by status then name; an empty list of statuses lists them all.
// Adding one announces `projects`, changing or removing one `projects` and `issues`; a removal
// answers false when the server had no such project.
export const projectsApi = {
  projects: (statuses: ProjectsArguments["statuses"], from: string | null = null) =>
    call(ProjectsAnswer, "projects", { statuses, from }),
  project: (id: string) => call(ProjectAnswer, "project", { id }),
  addProject: (project: NewProject) => call(AddProjectAnswer, "add_project", { project }),
  // As with issues, only the changed keys travel, `description` among them.
  updateProject: (id: string, change: ProjectEdit) => call(UpdateProjectAnswer, "update_project", { id, change: change as ProjectChange }),
  removeProject: (id: string) => call(RemoveProjectAnswer, "remove_project", { id }),
};
