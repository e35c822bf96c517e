import { useState } from "react";
import { Button } from "../../components/buttons";
import { Dialog } from "../../components/dialogs";
import type { Project } from "../../ipc/generated";
import { useAction } from "../../ipc/hooks";
import { TextField } from "../../editor";
import { AssigneePicker, DuePicker, PriorityPicker, ProjectStatusPicker } from "../issues/pickers";
import { useIssueSection } from "../issues/section";
import { projectsApi } from "../../api/projects";
import { BLANK_PROJECT, newProjectOf, type ProjectDraft } from "./rules";

const LEAD = { label: "Lead", placeholder: "Set project lead…", empty: "No lead" };
export const START = { label: "Start date", placeholder: "Set start date…", empty: "No start date" };
export const TARGET = { label: "Target date", placeholder: "Set target date…", empty: "No target date" };

/** "New project": creates it and hands it over; a refusal keeps the dialog open with what was typed. */
export function NewProjectDialog({ onClose, onCreated }: { onClose: () => void; onCreated: (project: Project) => void }) {
  const { members, self } = useIssueSection();
  const [draft, setDraft] = useState<ProjectDraft>(BLANK_PROJECT);
  const [busy, act] = useAction();
  const change = (part: Partial<ProjectDraft>) => setDraft((now) => ({ ...now, ...part }));
  const ready = draft.name.trim().length > 0;
  const create = () => {
    if (!ready || busy) return;
    void act(async () => {
      const project = await projectsApi.addProject(newProjectOf(draft));
      onCreated(project);
    });
  };
  return (
    <Dialog title="New project" size="medium" onClose={onClose}>
      <div className="flex flex-col gap-3">
        <div className="rounded-md border border-hairline px-2 py-1.5 text-body-lg focus-within:border-accent">
          <TextField format="line" focusOnMount label="Project name" placeholder="Project name" value={draft.name} onChange={(name) => change({ name })} onSubmit={create} />
        </div>
        <div className="rounded-md border border-hairline px-2 py-1.5 focus-within:border-accent">
          <TextField format="line" label="Summary" placeholder="Add a short summary…" value={draft.summary} onChange={(summary) => change({ summary })} onSubmit={create} />
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <ProjectStatusPicker look="chip" value={draft.status} onChange={(status) => change({ status })} />
          <PriorityPicker look="chip" value={draft.priority} onChange={(priority) => change({ priority })} />
          <AssigneePicker look="chip" words={LEAD} value={draft.leadId} members={members} self={self} onChange={(leadId) => change({ leadId })} />
          <DuePicker look="chip" words={START} value={draft.startOn} onChange={(startOn) => change({ startOn })} />
          <DuePicker look="chip" words={TARGET} value={draft.targetOn} onChange={(targetOn) => change({ targetOn })} />
        </div>
        <div className="flex justify-end">
          <Button variant="primary" disabled={!ready} busy={busy} onClick={create}>
            Create project
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
