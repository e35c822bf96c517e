import { useCallback, useState } from "react";
import { Button } from "../../components/buttons";
import { Dialog } from "../../components/dialogs";
import type { IssueBrief, IssueLabel, NewIssue, Priority, ProjectBrief } from "../../ipc/generated";
import { done, report } from "../../ipc/toasts";
import { sentenceOf } from "../../ipc/call";
import { TextField } from "../../editor";
import { issuesApi } from "../../api/issues";
import { AssigneePicker, DuePicker, LabelsPicker, PriorityPicker, ProjectPicker, StatusPicker } from "./pickers";
import type { IssueStatus } from "../../domains/issues/rules";
import { useIssueSection } from "./section";

/** What a new issue starts with, and what the member has typed and chosen so far. */
export type IssueDraft = {
  title: string;
  description: string;
  status: IssueStatus;
  priority: Priority;
  assigneeId: string | null;
  dueOn: string | null;
  labels: IssueLabel[];
  parent: IssueBrief | null;
  project: ProjectBrief | null;
  ideaIds: string[];
};

export function blankDraft(start: Partial<IssueDraft> & { status: IssueStatus }): IssueDraft {
  return { title: "", description: "", priority: "none", assigneeId: null, dueOn: null, labels: [], parent: null, project: null, ideaIds: [], ...start };
}

/** The issue `add_issue` is sent: the title trimmed, an empty description as none. */
export function newIssueOf(draft: IssueDraft): NewIssue {
  const description = draft.description.trim();
  return {
    title: draft.title.trim(),
    description: description.length > 0 ? draft.description : null,
    status: draft.status,
    priority: draft.priority,
    assigneeId: draft.assigneeId,
    dueOn: draft.dueOn,
    // A label still being created is not sent.
    labelIds: draft.labels.map((l) => l.id).filter((id) => !id.startsWith("pending:")),
    parentId: draft.parent?.id ?? null,
    projectId: draft.project?.id ?? null,
    ideaIds: draft.ideaIds,
  };
}

/**
 * The "New issue" dialog and its sending: the dialog closes as the issue is sent, and opens again
 * with what was typed when the back end refuses it.
 */
export function useNewIssue(created?: () => void) {
  const [draft, setDraft] = useState<IssueDraft | null>(null);
  const open = useCallback((start: IssueDraft) => setDraft(start), []);
  const create = useCallback(
    async (sent: IssueDraft) => {
      setDraft(null);
      try {
        const issue = await issuesApi.addIssue(newIssueOf(sent));
        done(`#${issue.number} created`);
        created?.();
      } catch (failure) {
        report(sentenceOf(failure));
        setDraft(sent);
      }
    },
    [created],
  );
  const dialog = draft ? <NewIssueDialog key={JSON.stringify(draft)} start={draft} onClose={() => setDraft(null)} onCreate={(sent) => void create(sent)} /> : null;
  return { open, dialog };
}

function NewIssueDialog({ start, onClose, onCreate }: { start: IssueDraft; onClose: () => void; onCreate: (draft: IssueDraft) => void }) {
  const { members, labels, self, reloadLabels } = useIssueSection();
  const [draft, setDraft] = useState(start);
  const [blank, setBlank] = useState(false);
  const change = (part: Partial<IssueDraft>) => setDraft((now) => ({ ...now, ...part }));
  const submit = () => {
    if (draft.title.trim().length === 0) {
      setBlank(true);
      return;
    }
    onCreate(draft);
  };
  return (
    <Dialog title={draft.parent ? "New sub-issue" : "New issue"} context="Work" size="medium" onClose={onClose}>
      <div className="flex flex-col gap-3">
        <div>
          <div className="rounded-md border border-hairline px-2 py-1.5 text-body-lg focus-within:border-accent">
            <TextField
              format="line"
              focusOnMount
              label="Issue title"
              placeholder="Issue title"
              value={draft.title}
              onChange={(title) => {
                change({ title });
                if (title.trim().length > 0) setBlank(false);
              }}
              onSubmit={submit}
            />
          </div>
          {blank && (
            <p role="alert" className="mt-1 text-body-sm text-danger">
              Give the issue a title.
            </p>
          )}
        </div>
        <div className="min-h-24 rounded-md border border-hairline px-2 py-1.5 focus-within:border-accent">
          <TextField format="markdown" label="Description" placeholder="Add a description…" value={draft.description} onChange={(description) => change({ description })} onSubmit={submit} />
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <StatusPicker look="chip" value={draft.status} onChange={(status) => change({ status })} />
          <PriorityPicker look="chip" value={draft.priority} onChange={(priority) => change({ priority })} />
          <AssigneePicker look="chip" value={draft.assigneeId} members={members} self={self} onChange={(assigneeId) => change({ assigneeId })} />
          <LabelsPicker
            look="chip"
            value={draft.labels}
            labels={labels}
            onChange={(ids) => change({ labels: ids.map((id) => [...labels, ...draft.labels].find((l) => l.id === id)).filter((l) => l !== undefined) })}
            onCreate={(name) => {
              const pending = { id: `pending:${name}`, name, createdAt: Date.now() };
              const swap = (label: IssueLabel | null) => setDraft((now) => ({ ...now, labels: now.labels.flatMap((l) => (l.id === pending.id ? (label ? [label] : []) : [l])) }));
              setDraft((now) => ({ ...now, labels: [...now.labels, pending] }));
              void issuesApi.addIssueLabel(name).then(
                (label) => {
                  swap(label);
                  void reloadLabels();
                },
                (failure) => {
                  swap(null);
                  report(sentenceOf(failure));
                },
              );
            }}
          />
          <DuePicker look="chip" value={draft.dueOn} onChange={(dueOn) => change({ dueOn })} />
          <ProjectPicker look="chip" value={draft.project} onChange={(project) => change({ project })} />
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="primary" onClick={submit}>
            Create issue
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
