import { Suspense, lazy, useCallback, useEffect, useRef, useState } from "react";
import { ActivityFeed } from "../../editor/ActivityFeed";
import { Button, IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { PresenceFaces } from "../../components/PresenceFaces";
import { MarkdownEditor, TextField } from "../../editor";
import { Issue, type IssueLabel, type Linked } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { show } from "../../ipc/show";
import { report, run } from "../../ipc/toasts";
import { sentenceOf } from "../../ipc/call";
import { HeaderEnd, useTrail } from "../../components/frame";
import { useFocusFirstFieldWhenLost } from "../../components/focus";
import { useWindow } from "../../components/window";
import { contentLibrary } from "../../domains/assets/library";
import { visitsApi } from "../../api/visits";
import { issuesApi, type IssueEdit } from "../../api/issues";
import { IssueRow, useRowChanges } from "./IssueList";
import { ProgressPie, StatusIcon } from "./marks";
import { blankDraft, useNewIssue } from "./NewIssueDialog";
import { AssigneePicker, DuePicker, IdeasPicker, LabelsPicker, ParentPicker, PriorityPicker, ProjectPicker, StatusPicker } from "./pickers";
import { PullsPanel } from "./PullsPanel";
import { issueEvents, issueName, parentFilter, withChange } from "../../domains/issues/rules";
import { useIssueSection } from "./section";
import { useOpenRecord, useSharedText, type Loader } from "./sharedText";

// The review's code is fetched before the review replaces the page: a view that suspends is shown
// only after React's pause for fallbacks, which a large pull request's first rows would wait out.
let LoadedReview: typeof import("../pulls/review/PullReview").default | null = null;
const loadReview = () =>
  import("../pulls/review/PullReview").then((module) => {
    LoadedReview = module.default;
    return module;
  });
const PullReview = lazy(loadReview);

type Props = { id: string; onBack: () => void; onOpen: (id: string) => void };

const issueParts = (issue: Issue) => [
  { field: "title", format: "line" as const, text: issue.title },
  { field: "page", format: "page" as const, text: issue.description ?? "" },
];

/** One issue on its own page; Escape goes back to the list. */
export default function IssuePage({ id, onBack, onOpen }: Props) {
  const [loaded, reload, , take] = useLoad(() => issuesApi.issue(id), ["issue", id], { topics: ["issues", "issue-labels", "projects"] });
  const back = useCallback(() => onBack(), [onBack]);
  // A linked pull request's review takes the page's place; its back step returns here.
  const [reviewing, setReviewing] = useState<Linked | null>(null);
  const closeReview = useCallback(() => setReviewing(null), []);
  // A failed fetch still opens the review, whose Suspense below shows it loading again.
  const openReview = useCallback((pull: Linked) => void loadReview().catch(() => undefined).then(() => setReviewing(pull)), []);
  useEffect(() => {
    if (reviewing) return;
    const key = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (document.querySelector('[role="dialog"], [role="menu"]')) return;
      back();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [back, reviewing]);
  if (loaded.state === "loading") return <Trailed back={back} name={undefined}><Skeleton label="Loading the issue" className="m-3 h-40" /></Trailed>;
  if (loaded.state === "failed") return <Trailed back={back} name={undefined}><LoadFailure what="this issue" /></Trailed>;
  if (reviewing)
    return (
      <>
        {/* Named before the review, so the trail reads issue › pull request. */}
        <Trailed back={back} name={issueName(loaded.data)}>{null}</Trailed>
        {LoadedReview ? (
          <LoadedReview issueKey={loaded.data.id} linked={reviewing} onBack={closeReview} />
        ) : (
          <Suspense fallback={<Skeleton label="Loading the review" className="m-3 h-40" />}>
            <PullReview issueKey={loaded.data.id} linked={reviewing} onBack={closeReview} />
          </Suspense>
        )}
      </>
    );
  return <IssueView key={loaded.data.id} fetched={loaded.data} loader={{ reload, take }} onBack={back} onOpen={onOpen} onOpenPull={openReview} />;
}

function Trailed({ back, name, children }: { back: () => void; name: string | undefined; children: React.ReactNode }) {
  useTrail(name, back);
  return <>{children}</>;
}

function IssueView({ fetched, loader, onBack, onOpen, onOpenPull }: { fetched: Issue; loader: Loader<Issue>; onBack: () => void; onOpen: (id: string) => void; onOpenPull: (pull: Linked) => void }) {
  const { members } = useWindow();
  const { labels } = useIssueSection();
  const { open, current, save } = useOpenRecord<Issue, IssueEdit>("issue", fetched, Issue, issueParts, issuesApi.updateIssue, loader);

  const title = useSharedText({ ...open, field: "title", format: "line", saved: current.title, blankSaves: false, save: (text) => save({ title: text.trim() }) });
  const description = useSharedText({
    ...open,
    field: "page",
    format: "page",
    saved: current.description ?? "",
    blankSaves: true,
    save: (text) => save({ description: text.trim().length > 0 ? text : null }),
  });

  // A linked pull request opens on GitHub; the review, once there, opens here in place of the page.

  useTrail(issueName(current), onBack);
  const titleBox = useRef<HTMLDivElement>(null);
  // Opened from a row that has gone with its list: the focus goes to the issue's title.
  useFocusFirstFieldWhenLost(titleBox);

  return (
    <div className="flex min-h-full @max-[44em]/view:flex-col">
      <HeaderEnd>
        <PresenceFaces item={{ kind: "issue", id: current.id }} members={members} />
        <IconButton
          icon="trash"
          label="Delete this issue"
          hint="Its number is never given again. To give up on it, cancel it instead."
          onClick={() => {
            onBack();
            void run(() => issuesApi.removeIssue(current.id));
          }}
        />
      </HeaderEnd>
      <article data-quote-title={`#${current.number} ${current.title}`} data-quote-kind="issue" data-quote-id={current.id} className="mx-auto flex w-full max-w-3xl min-w-0 flex-1 flex-col gap-4 px-8 py-6 @max-[44em]/view:px-4">
        {current.parent && (
          <button type="button" onClick={() => onOpen(current.parent!.id)} className="inline-flex items-center gap-1.5 self-start text-ui text-mute hover:text-ink">
            Sub-issue of
            <StatusIcon status={current.parent.status} />
            <bdi>{issueName(current.parent)}</bdi>
          </button>
        )}
        <div ref={titleBox} className="text-heading-lg font-medium text-ink">
          <TextField
            format="line"
            label="The issue's title"
            value={title.value}
            onChange={title.onChange}
            onBlur={title.onBlur}
            onSubmit={() => (titleBox.current?.querySelector<HTMLElement>("[contenteditable]") ?? null)?.blur()}
            shared={title.shared}
          />
        </div>
        <MarkdownEditor
          label="The issue's description"
          placeholder="Add a description, or type / for headings, lists, images…"
          library={contentLibrary}
          value={description.value}
          onEdit={description.onChange}
          shared={description.shared}
        />
        <SubIssues parent={current} onOpen={onOpen} />
        <ActivityFeed
          feedKey={`issue:${current.id}`}
          noun="issue"
          events={issueEvents(current)}
          calls={{
            list: (from) => issuesApi.issueComments(current.id, from),
            add: (body, replyTo) => issuesApi.commentOnIssue(current.id, body, replyTo),
            edit: issuesApi.editIssueComment,
            remove: issuesApi.removeIssueComment,
          }}
          topics={["issues"]}
          onLink={(url) => void run(() => visitsApi.openLink(url))}
          eventIcon={(kind) => <StatusIcon status={kind === "started" ? "in-progress" : kind === "canceled" ? "canceled" : "done"} />}
        />
      </article>
      <IssueProperties issue={current} labels={labels} save={save} onOpenPull={onOpenPull} />
    </div>
  );
}

function SubIssues({ parent, onOpen }: { parent: Issue; onOpen: (id: string) => void }) {
  const [state, more, reload] = usePaged(
    async (cursor) => {
      const page = await issuesApi.issues(parentFilter(parent.id), cursor === null ? null : String(cursor));
      return { items: page.issues, next: page.next };
    },
    ["sub-issues", parent.id],
    { id: (issue) => issue.id, topics: ["issues", "issue-labels"] },
  );
  const { labels } = useIssueSection();
  const { changes, change } = useRowChanges(reload);
  const { open, dialog } = useNewIssue();
  const openRow = useCallback((issue: Issue) => onOpen(issue.id), [onOpen]);
  const add = () => open(blankDraft({ status: "todo", parent: { id: parent.id, number: parent.number, title: parent.title, status: parent.status }, project: parent.project }));

  let body: React.ReactNode;
  if (state.state === "loading") body = <Skeleton label="Loading the sub-issues" className="h-16" />;
  else if (state.state === "failed") body = <LoadFailure what="the sub-issues" />;
  else if (state.items.length === 0)
    body = (
      <Button icon="plus" className="self-start" onClick={add}>
        Add sub-issues
      </Button>
    );
  else
    body = (
      <section aria-label="Sub-issues" className="flex flex-col">
        <header className="flex h-9 items-center gap-2">
          <h2 className="text-ui font-medium text-ink">Sub-issues</h2>
          <span className="inline-flex items-center gap-1 text-body-sm text-mute">
            <ProgressPie done={parent.subIssues.done} total={parent.subIssues.total} />
            {parent.subIssues.done}/{parent.subIssues.total}
          </span>
          <span className="flex-1" />
          <IconButton size="sm" icon="plus" label="Add a sub-issue" onClick={add} />
        </header>
        <ul aria-label="Sub-issue rows">
          {state.items.map((issue) => (
            <IssueRow key={issue.id} issue={withChange(issue, changes[issue.id], labels)} onOpen={openRow} onChange={change} />
          ))}
        </ul>
        {state.next !== null && <MoreSentinel next={state.next} more={more} />}
      </section>
    );
  return (
    <>
      {body}
      {dialog}
    </>
  );
}

function Property({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <span className="px-2 text-body-sm text-mute">{label}</span>
      {children}
    </div>
  );
}

type PropertiesProps = { issue: Issue; labels: readonly IssueLabel[]; save: (change: IssueEdit) => Promise<boolean>; onOpenPull: (pull: Linked) => void };

function IssueProperties({ issue, labels, save, onOpenPull }: PropertiesProps) {
  const { members, self, reloadLabels } = useIssueSection();
  // A change shows at once over the record, until the saved record comes back.
  const [shown, setShown] = useState<Partial<Issue> | null>(null);
  const serial = useRef(0);
  const change = (edit: IssueEdit, look: Partial<Issue>) => {
    const mine = ++serial.current;
    setShown((now) => ({ ...now, ...look }));
    void save(edit).then(() => {
      if (serial.current === mine) setShown(null);
    });
  };
  const current = { ...issue, ...shown };
  // A new label shows at once as chosen; it is created, then applied; a failure of either drops both.
  const createLabel = (name: string) => {
    const mine = ++serial.current;
    const chosen = current.labels;
    setShown((now) => ({ ...now, labels: [...chosen, { id: `pending:${name}`, name, createdAt: Date.now() }] }));
    void (async () => {
      let ok = false;
      try {
        const label = await issuesApi.addIssueLabel(name);
        void reloadLabels();
        ok = await save({ labelIds: [...chosen.map((l) => l.id), label.id] });
      } catch (failure) {
        report(sentenceOf(failure));
      }
      if (serial.current === mine || !ok) setShown(null);
    })();
  };
  return (
    <aside aria-label="The issue's properties" className="flex w-72 shrink-0 flex-col gap-3 border-s border-hairline @max-[44em]/view:w-full @max-[44em]/view:border-s-0 @max-[44em]/view:border-t px-3 py-6">
      <h2 className="px-2 text-ui font-medium text-ink">Properties</h2>
      <Property label="Status">
        <StatusPicker look="row" value={current.status} onChange={(status) => change({ status }, { status })} />
      </Property>
      <Property label="Priority">
        <PriorityPicker look="row" value={current.priority} onChange={(priority) => change({ priority }, { priority })} />
      </Property>
      <Property label="Assignee">
        <AssigneePicker look="row" value={current.assigneeId} members={members} self={self} onChange={(assigneeId) => change({ assigneeId }, { assigneeId })} />
      </Property>
      <Property label="Labels">
        <LabelsPicker
          look="row"
          value={current.labels}
          labels={labels}
          onChange={(ids) => change({ labelIds: ids }, { labels: ids.map((id) => [...labels, ...current.labels].find((l) => l.id === id)).filter((l) => l !== undefined) })}
          onCreate={createLabel}
        />
      </Property>
      <Property label="Due date">
        <DuePicker look="row" value={current.dueOn} onChange={(dueOn) => change({ dueOn }, { dueOn })} />
      </Property>
      <Property label="Project">
        <ProjectPicker look="row" value={current.project} onChange={(project) => change({ projectId: project?.id ?? null }, { project })} />
      </Property>
      <Property label="Parent">
        <ParentPicker look="row" issueId={issue.id} value={current.parent} onChange={(parent) => change({ parentId: parent?.id ?? null }, { parent })} />
      </Property>
      <Property label="Ideas">
        <IdeasPicker look="row" value={current.ideas} onChange={(ideas) => change({ ideaIds: ideas.map((i) => i.id) }, { ideas })} />
      </Property>
      <Property label="PRs">
        <PullsPanel issueId={issue.id} onOpenPull={onOpenPull} />
      </Property>
      {/* Labelled as the properties above it; with none, the Ideas property already offers to add them. */}
      {issue.ideas.length > 0 && (
        <section aria-label="Ideas it carries out" className="flex flex-col gap-0.5">
          <h3 className="px-2 text-body-sm font-normal text-mute">Ideas it carries out</h3>
          <ul className="flex flex-col">
            {issue.ideas.map((idea) => (
              <li key={idea.id}>
                <button type="button" onClick={() => show({ kind: "idea", id: idea.id, page: "ideas" })} className="w-full truncate rounded-md px-2 py-1 text-start text-ui text-ink hover:bg-hairline-soft">
                  <bdi>{idea.title}</bdi>
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
    </aside>
  );
}
