import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from "react";
import { Skeleton } from "../components/status";
import type { AnyPage } from "../lib/navigation";

type PageView = LazyExoticComponent<ComponentType<{ page: AnyPage }>>;

// Every page is its own chunk, so the first screen carries none of them.
const VIEWS: Partial<Record<AnyPage, { view: PageView; loading: string }>> = {
  leads: { view: lazy(() => import("../views/leads/LeadsPage")), loading: "Loading the leads" },
  companies: { view: lazy(() => import("../views/companies/CompaniesPage")), loading: "Loading the companies" },
  activities: { view: lazy(() => import("../views/activities/ActivitiesPage")), loading: "Loading the activities" },
  schedules: { view: lazy(() => import("../views/runs/SchedulesPage")), loading: "Loading the schedules" },
  runs: { view: lazy(() => import("../views/runs/RunsPage")), loading: "Loading the runs" },
  analytics: { view: lazy(() => import("../views/analytics/AnalyticsPage")), loading: "Loading the analytics" },
  ideas: { view: lazy(() => import("../views/ideas/IdeasPage")), loading: "Loading the ideas" },
  drafts: { view: lazy(() => import("../views/publications/DraftsPage")), loading: "Loading the drafts" },
  scheduled: { view: lazy(() => import("../views/publications/ScheduledPage")), loading: "Loading the scheduled posts" },
  published: { view: lazy(() => import("../views/publications/PublishedPage")), loading: "Loading the published posts" },
  insights: { view: lazy(() => import("../views/publications/InsightsPage")), loading: "Loading the insights" },
  refs: { view: lazy(() => import("../views/refs/RefsPage")), loading: "Loading the refs" },
  assets: { view: lazy(() => import("../views/assets/AssetsPage")), loading: "Loading the assets" },
  channels: { view: lazy(() => import("../views/publications/ChannelsPage")), loading: "Loading the channels" },
  strategy: { view: lazy(() => import("../views/strategy/StrategyPage")), loading: "Loading the strategy" },
  mine: { view: lazy(() => import("../views/issues/IssuesPage")), loading: "Loading the issues" },
  active: { view: lazy(() => import("../views/issues/IssuesPage")), loading: "Loading the issues" },
  backlog: { view: lazy(() => import("../views/issues/IssuesPage")), loading: "Loading the issues" },
  all: { view: lazy(() => import("../views/issues/IssuesPage")), loading: "Loading the issues" },
  projects: { view: lazy(() => import("../views/projects/ProjectsPage")), loading: "Loading the projects" },
};

/** The open page of Leads, Content or Work; the issue pages share one view told which page it is. */
export function PageContent({ page }: { page: AnyPage }) {
  const entry = VIEWS[page];
  if (!entry) return <div data-view={page} />;
  const View = entry.view;
  return (
    <Suspense fallback={<Skeleton label={entry.loading} className="m-3 h-40" />}>
      <View page={page} />
    </Suspense>
  );
}
