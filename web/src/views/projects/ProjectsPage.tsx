import { lazy, Suspense, useState } from "react";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { PresenceFaces } from "../../components/PresenceFaces";
import { Avatar } from "../../components/people";
import type { Project } from "../../ipc/generated";
import { usePaged } from "../../ipc/hooks";
import { HeaderEnd } from "../../components/frame";
import { PriorityIcon, ProgressPie, ProjectStatusIcon } from "../issues/marks";
import { dayWords, PRIORITY_WORDS } from "../../domains/issues/rules";
import { IssueSectionFrame, useIssueSection } from "../issues/section";
import { projectsApi } from "../../api/projects";
import { NewProjectDialog } from "./NewProjectDialog";
import { progressPercent } from "./rules";

const ProjectPage = lazy(() => import("./ProjectPage"));

/** Work › Projects: the list, and one project opened in its place. */
export default function ProjectsPage() {
  return (
    <IssueSectionFrame>
      <ProjectsView />
    </IssueSectionFrame>
  );
}

function ProjectsView() {
  const [openId, setOpenId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const dialog = adding && (
    <NewProjectDialog
      onClose={() => setAdding(false)}
      onCreated={(project) => {
        setAdding(false);
        setOpenId(project.id);
      }}
    />
  );
  if (openId !== null) {
    return (
      <Suspense fallback={<Skeleton label="Loading the project" className="m-3 h-40" />}>
        <ProjectPage id={openId} onBack={() => setOpenId(null)} />
      </Suspense>
    );
  }
  return (
    <>
      <HeaderEnd>
        <Button variant="primary" icon="plus" onClick={() => setAdding(true)}>
          New project
        </Button>
      </HeaderEnd>
      <ProjectList onOpen={(project) => setOpenId(project.id)} onNew={() => setAdding(true)} />
      {dialog}
    </>
  );
}

const COLUMNS = "grid grid-cols-[minmax(0,1fr)_8rem_10rem_7rem_4rem_6rem] items-center gap-3 px-3";
// Narrow, a row's cells wrap: the name on a line of its own, the others below it; the column names
// are left to a screen reader.
const WRAPPED = "@max-[44em]/view:flex @max-[44em]/view:h-auto @max-[44em]/view:flex-wrap @max-[44em]/view:gap-x-4 @max-[44em]/view:gap-y-1 @max-[44em]/view:py-2";

function ProjectList({ onOpen, onNew }: { onOpen: (project: Project) => void; onNew: () => void }) {
  const { members } = useIssueSection();
  const [state, more] = usePaged(
    async (cursor) => {
      const page = await projectsApi.projects([], cursor === null ? null : String(cursor));
      return { items: page.projects, next: page.next };
    },
    "projects",
    { id: (project) => project.id, topics: ["projects", "issues"] },
  );
  if (state.state === "loading") return <Skeleton label="Loading the projects" className="m-3 h-32" />;
  if (state.state === "failed") return <LoadFailure what="the projects" />;
  if (state.items.length === 0) {
    return (
      <div className="mx-auto flex max-w-md flex-col items-center gap-2 py-16 text-center">
        <h2 className="text-section font-medium text-ink">No projects yet</h2>
        <p className="text-ui text-mute">A project is a larger outcome, with a lead and a target date: a launch, a hiring series, a new site. Its issues are the work towards it.</p>
        <Button icon="plus" onClick={onNew}>
          New project
        </Button>
      </div>
    );
  }
  return (
    <div role="table" aria-label="Projects" className="pb-6">
      <div role="row" className={`${COLUMNS} sticky top-0 z-10 h-9 border-b border-hairline bg-raised text-body-sm text-mute @max-[44em]/view:sr-only`}>
        {["Name", "Priority", "Lead", "Target date", "Issues", "Progress"].map((name) => (
          <span key={name} role="columnheader">
            {name}
          </span>
        ))}
      </div>
      {state.items.map((project) => {
        const lead = members.find((m) => m.userId === project.leadId) ?? null;
        const percent = progressPercent(project.issues);
        return (
          <div key={project.id} role="row" data-project={project.name} tabIndex={0} onClick={() => onOpen(project)} onKeyDown={(e) => e.key === "Enter" && onOpen(project)} className={`${COLUMNS} ${WRAPPED} h-11 cursor-pointer border-b border-hairline-soft hover:bg-hairline-soft`}>
            <span role="cell" className="flex min-w-0 items-center gap-2 @max-[44em]/view:basis-full @max-[44em]/view:flex-wrap">
              <ProjectStatusIcon status={project.status} />
              <bdi className="truncate text-ui text-ink @max-[44em]/view:whitespace-normal @max-[44em]/view:[overflow-wrap:anywhere]">{project.name}</bdi>
              {project.summary && <bdi className="truncate text-ui text-mute @max-[44em]/view:basis-full @max-[44em]/view:whitespace-normal @max-[44em]/view:[overflow-wrap:anywhere]">{project.summary}</bdi>}
              <PresenceFaces item={{ kind: "project", id: project.id }} members={members} />
            </span>
            <span role="cell" className="flex items-center gap-1.5 text-ui text-body">
              <PriorityIcon priority={project.priority} />
              {PRIORITY_WORDS[project.priority]}
            </span>
            <span role="cell" className="flex min-w-0 items-center gap-1.5 text-ui text-body">
              {lead && (
                <>
                  <Avatar name={lead.name} tintKey={lead.userId} size="xs" />
                  <bdi className="truncate">{lead.name}</bdi>
                </>
              )}
            </span>
            <span role="cell" className="text-ui text-body">
              {project.targetOn ? dayWords(project.targetOn) : ""}
            </span>
            <span role="cell" className="text-ui text-body tabular-nums">
              {project.issues.total}
            </span>
            <span role="cell" data-progress className="flex items-center gap-1.5 text-ui text-body tabular-nums">
              <ProgressPie done={project.issues.done} total={project.issues.total} label={`${percent}% done`} />
              {percent}%
            </span>
          </div>
        );
      })}
      {state.next !== null && <MoreSentinel next={state.next} more={more} />}
    </div>
  );
}
