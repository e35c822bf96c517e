import { useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { Tooltip } from "../../components/tooltips";
import { ChoicePicker } from "../../components/ChoicePicker";
import { Icon } from "../../components/icons";
import type { Idea, LinkedIssue, Member } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { show } from "../../ipc/show";
import { done, run } from "../../ipc/toasts";
import { issuesApi } from "../../api/issues";
import { IssueStatusIcon, memberFace } from "./marks";
import { newIssueOf, OPEN_ISSUES, withIdea } from "./issues";

/** "Issues": the issues that carry the idea out, made from it or linked to it. */
export function IssuesPanel({ idea, members, reload }: { idea: Idea; members: readonly Member[]; reload: () => Promise<void> }) {
  // What was linked or unlinked a moment ago, shown until the idea is read again.
  const [shown, setShown] = useState<LinkedIssue[] | null>(null);
  const linked = shown ?? idea.issues;
  const [open] = useLoad(() => issuesApi.issues(OPEN_ISSUES), "open-issues", { topics: ["issues"] });
  const linkable = open.state === "ready" ? open.data.issues.filter((issue) => !linked.some((l) => l.id === issue.id)) : [];

  const relink = async (next: LinkedIssue[], issueId: string, linking: boolean) => {
    setShown(next);
    await run(async () => {
      const issue = await issuesApi.issue(issueId);
      await issuesApi.updateIssue(issueId, { ...emptyChange(), ideaIds: withIdea(issue.ideas.map((i) => i.id), idea.id, linking) });
    });
    try {
      await reload();
    } finally {
      setShown(null);
    }
  };
  const create = async () => {
    await run(async () => {
      const issue = await issuesApi.addIssue(newIssueOf(idea));
      done(`#${issue.number} created`);
    });
    await reload();
  };

  return (
    <section aria-label="Issues" className="flex flex-col gap-2">
      <h2 className="text-ui font-medium text-mute">Issues</h2>
      {linked.length === 0 ? (
        <p className="text-ui text-mute">No issue carries it out yet.</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {linked.map((issue) => (
            <li key={issue.id} className="group flex min-h-8 items-center gap-2 rounded-md px-1 hover:bg-hairline-soft">
              <button type="button" onClick={() => show({ kind: "issue", id: issue.id, page: "all" })} className="flex min-w-0 flex-1 items-center gap-2 text-start text-ui text-ink">
                <IssueStatusIcon status={issue.status} />
                <span className="text-mute">#{issue.number}</span>
                <bdi className="min-w-0 flex-1 truncate">{issue.title}</bdi>
                {memberFace(members, issue.assigneeId)}
              </button>
              <span className="opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
                <IconButton icon="close" size="sm" label="Unlink this issue" onClick={() => void relink(linked.filter((l) => l.id !== issue.id), issue.id, false)} />
              </span>
            </li>
          ))}
        </ul>
      )}
      <div className="flex flex-col items-start gap-1">
        <Tooltip label="Create an issue from this idea" hint="Its title is the idea's first line; it starts as todo, linked to the idea.">
          <Button icon="plus" onClick={() => void create()}>
            Create an issue from this idea
          </Button>
        </Tooltip>
        <ChoicePicker
          label="Link an issue"
          placeholder="Link an issue…"
          look="row"
          value={null}
          disabled={open.state !== "ready"}
          trigger={
            <>
              <Icon name="link" size={14} />
              <span className="text-mute">Link an issue…</span>
            </>
          }
          choices={linkable.map((issue) => ({ value: issue.id, label: `#${issue.number} ${issue.title}`, icon: <IssueStatusIcon status={issue.status} /> }))}
          onChange={(issueId) => {
            const issue = linkable.find((i) => i.id === issueId);
            if (!issue) return;
            const brief: LinkedIssue = { id: issue.id, number: issue.number, title: issue.title, status: issue.status, assigneeId: issue.assigneeId };
            void relink([...linked, brief], issue.id, true);
          }}
        />
      </div>
    </section>
  );
}

function emptyChange() {
  return { title: null, status: null, priority: null, assigneeId: null, dueOn: null, labelIds: null, parentId: null, projectId: null, ideaIds: null };
}
