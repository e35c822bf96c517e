import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { z } from "zod";
import { Button, IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { TabBar } from "../../components/choices";
import { LoadFailure } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { Avatar } from "../../components/people";
import { PresenceFaces } from "../../components/PresenceFaces";
import { MarkdownEditor, TextField } from "../../editor";
import { Project } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { shortDate } from "../../lib/format";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import { HeaderEnd, useTrail } from "../../components/frame";
import { useWindow } from "../../components/window";
import { contentLibrary } from "../../domains/assets/library";
import { IssueList } from "../issues/IssueList";
import { ProgressPie } from "../issues/marks";
import { blankDraft, useNewIssue } from "../issues/NewIssueDialog";
import { AssigneePicker, DuePicker, PriorityPicker, ProjectStatusPicker } from "../issues/pickers";
import { defaultStatus, PROJECT_EMPTY, projectFilter, type IssueStatus } from "../../domains/issues/rules";
import { memberName, useIssueSection } from "../issues/section";
import { useOpenRecord, useSharedText, type Loader, type OpenItem } from "../issues/sharedText";
import { projectsApi, type ProjectEdit } from "../../api/projects";
import { START, TARGET } from "./NewProjectDialog";
import { progressPercent, type ProjectTab } from "./rules";

const IssuePage = lazy(() => import("../issues/IssuePage"));

const projectParts = (project: Project) => [
  { field: "title", format: "line" as const, text: project.name },
  { field: "summary", format: "line" as const, text: project.summary ?? "" },
  { field: "page", format: "page" as const, text: project.description ?? "" },
];
const Tab = z.enum(["overview", "issues"]);

/** One project: its overview and its issues, on two remembered tabs. */
export default function ProjectPage({ id, onBack }: { id: string; onBack: () => void }) {
  const [loaded, reload, , take] = useLoad(() => projectsApi.project(id), ["project", id], { topics: ["projects", "issues"] });
  if (loaded.state === "loading") return <Skeleton label="Loading the project" className="m-3 h-40" />;
  if (loaded.state === "failed") return <LoadFailure what="this project" />;
  return <ProjectView key={loaded.data.id} fetched={loaded.data} loader={{ reload, take }} onBack={onBack} />;
}

function ProjectView({ fetched, loader, onBack }: { fetched: Project; loader: Loader<Project>; onBack: () => void }) {
  const { members } = useWindow();
  const [tab, setTab] = useState<ProjectTab>(() => rememberedGet("project-tab", Tab, "overview"));
  const [openIssue, setOpenIssue] = useState<string | null>(null);
  const choose = useCallback((next: ProjectTab) => {
    rememberedSet("project-tab", next);
    setTab(next);
  }, []);
  const { open: item, current: project, save } = useOpenRecord<Project, ProjectEdit>("project", fetched, Project, projectParts, projectsApi.updateProject, loader);

  const { open, dialog } = useNewIssue();
  const newIssue = (status: IssueStatus | null) => open(blankDraft({ status: defaultStatus({ asked: status }), project: { id: project.id, name: project.name, status: project.status } }));

  const toOverview = useCallback(() => choose("overview"), [choose]);
  useTrail(project.name, onBack);
  return (
    <>
      <HeaderEnd>
        <PresenceFaces item={{ kind: "project", id: project.id }} members={members} />
        <IconButton
          icon="trash"
          label="Delete this project"
          hint="Its issues stay, belonging to no project. To give up on it, cancel it instead."
          onClick={() => {
            onBack();
            void run(() => projectsApi.removeProject(project.id));
          }}
        />
        <Button variant="primary" icon="plus" onClick={() => newIssue(null)}>
          New issue
        </Button>
      </HeaderEnd>
      <div className="flex h-10 items-center px-3">
        <TabBar label="The project's tabs" value={tab} onChange={choose} tabs={[{ value: "overview", label: "Overview" }, { value: "issues", label: "Issues" }]} />
      </div>
      {tab === "issues" ? (
        <IssuesTab projectId={project.id} back={toOverview} openIssue={openIssue} setOpenIssue={setOpenIssue} onNew={newIssue} />
      ) : (
        <Overview project={project} room={item} save={save} />
      )}
      {dialog}
    </>
  );
}

function IssuesTab({ projectId, back, openIssue, setOpenIssue, onNew }: { projectId: string; back: () => void; openIssue: string | null; setOpenIssue: (id: string | null) => void; onNew: (status: IssueStatus | null) => void }) {
  useTrail("Issues", back);
  if (openIssue !== null) {
    return (
      <Suspense fallback={<Skeleton label="Loading the issue" className="m-3 h-40" />}>
        <IssuePage id={openIssue} onBack={() => setOpenIssue(null)} onOpen={setOpenIssue} />
      </Suspense>
    );
  }
  return <IssueList filter={projectFilter(projectId)} listKey={`project:${projectId}`} empty={PROJECT_EMPTY} onOpen={(issue) => setOpenIssue(issue.id)} onNew={onNew} />;
}

function Overview({ project, room, save }: { project: Project; room: OpenItem; save: (change: ProjectEdit) => Promise<boolean> }) {
  const name = useSharedText({ ...room, field: "title", format: "line", saved: project.name, blankSaves: false, save: (text) => save({ name: text.trim() }) });
  const summary = useSharedText({ ...room, field: "summary", format: "line", saved: project.summary ?? "", blankSaves: true, save: (text) => save({ summary: text.trim().length > 0 ? text.trim() : null }) });
  const description = useSharedText({ ...room, field: "page", format: "page", saved: project.description ?? "", blankSaves: true, save: (text) => save({ description: text.trim().length > 0 ? text : null }) });
  const blurIn = (box: HTMLElement | null) => box?.querySelector<HTMLElement>("[contenteditable]")?.blur();
  const nameBox = useRef<HTMLDivElement>(null);
  const summaryBox = useRef<HTMLDivElement>(null);
  return (
    <div className="flex min-h-full @max-[44em]/view:flex-col">
      <article data-quote-title={project.name} data-quote-kind="project" data-quote-id={project.id} className="mx-auto flex w-full max-w-3xl min-w-0 flex-1 flex-col gap-3 px-8 py-6 @max-[44em]/view:px-4">
        <div ref={nameBox} className="text-heading-lg font-medium text-ink">
          <TextField format="line" label="The project's name" value={name.value} onChange={name.onChange} onBlur={name.onBlur} onSubmit={() => blurIn(nameBox.current)} shared={name.shared} />
        </div>
        <div ref={summaryBox} className="text-body-md text-body">
          <TextField format="line" label="The project's summary" placeholder="Add a short summary…" value={summary.value} onChange={summary.onChange} onSubmit={() => blurIn(summaryBox.current)} shared={summary.shared} />
        </div>
        <section aria-label="Description" className="flex flex-col gap-2">
          <h2 className="text-ui font-medium text-ink">Description</h2>
          <MarkdownEditor
            label="The project's description"
            placeholder="Add a description: why, what, by when. Type / for headings, lists, images…"
            library={contentLibrary}
            value={description.value}
            onEdit={description.onChange}
            shared={description.shared}
          />
        </section>
      </article>
      <ProjectProperties project={project} save={save} />
    </div>
  );
}

function ProjectProperties({ project, save }: { project: Project; save: (change: ProjectEdit) => Promise<boolean> }) {
  const { members, self } = useIssueSection();
  const [shown, setShown] = useState<Partial<Project> | null>(null);
  const serial = useRef(0);
  useEffect(() => setShown(null), [project.updatedAt]);
  const change = (edit: ProjectEdit) => {
    const mine = ++serial.current;
    setShown((now) => ({ ...now, ...(edit as Partial<Project>) }));
    void save(edit).then(() => {
      if (serial.current === mine) setShown(null);
    });
  };
  const current = { ...project, ...shown };
  const percent = progressPercent(current.issues);
  const creator = memberName(members, project.createdBy);
  return (
    <aside aria-label="The project's properties" className="flex w-72 shrink-0 flex-col gap-3 border-s border-hairline @max-[44em]/view:w-full @max-[44em]/view:border-s-0 @max-[44em]/view:border-t px-3 py-6">
      <h2 className="px-2 text-ui font-medium text-ink">Properties</h2>
      <Row label="Status">
        <ProjectStatusPicker look="row" value={current.status} onChange={(status) => change({ status })} />
      </Row>
      <Row label="Priority">
        <PriorityPicker look="row" value={current.priority} onChange={(priority) => change({ priority })} />
      </Row>
      <Row label="Lead">
        <AssigneePicker look="row" words={{ label: "Lead", placeholder: "Set project lead…", empty: "No lead" }} value={current.leadId} members={members} self={self} onChange={(leadId) => change({ leadId })} />
      </Row>
      <Row label="Dates">
        <span className="flex items-center gap-1">
          <DuePicker look="row" words={START} value={current.startOn} onChange={(startOn) => change({ startOn })} />
          <Icon name="chevronRight" size={12} className="shrink-0 text-mute" />
          <DuePicker look="row" words={TARGET} value={current.targetOn} onChange={(targetOn) => change({ targetOn })} />
        </span>
      </Row>
      <Row label="Progress">
        <span data-progress className="flex items-center gap-1.5 px-2 text-ui text-body tabular-nums">
          <ProgressPie done={current.issues.done} total={current.issues.total} label={`${percent}% done`} />
          {current.issues.done}/{current.issues.total} · {percent}%
        </span>
      </Row>
      <section aria-label="Activity" className="flex flex-col gap-1">
        <h2 className="px-2 text-ui font-medium text-ink">Activity</h2>
        <p className="flex items-center gap-1.5 px-2 text-ui text-body">
          <Avatar name={creator ?? "Someone"} tintKey={project.createdBy} size="xs" />
          <span>
            {creator ?? "Someone"} created the project · {shortDate(project.createdAt)}
          </span>
        </p>
      </section>
    </aside>
  );
}

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <span className="px-2 text-body-sm text-mute">{label}</span>
      {children}
    </div>
  );
}
