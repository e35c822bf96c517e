import { lazy, Suspense, type JSX, type LazyExoticComponent, type ReactNode } from "react";
import { Skeleton } from "../components/basics";
import { LoadFailure } from "../components/feedback";
import { SettingsPage } from "../components/layout";
import { PAGE_LABELS, type PageOf } from "../lib/navigation";
import { useWindow } from "../components/window";
import type { Status } from "../views/status/api";
import { AccountPage } from "./AccountPage";

/** Wraps a page that reads the status record: a skeleton while it loads, a failure row when it failed. */
export function WithStatus({ children }: { children: (status: Status) => ReactNode }) {
  const { status } = useWindow();
  if (status.state === "loading") return <Skeleton label="Loading settings" className="h-40" />;
  if (status.state === "failed") return <LoadFailure what="the settings" />;
  return <>{children(status.data)}</>;
}

// Every page but Account is a chunk of its own, loaded when it is first opened; each module's
// default export is its page.
const PAGES: Partial<Record<PageOf<"settings">, LazyExoticComponent<() => JSX.Element>>> = {
  org: lazy(() => import("../views/members/OrgPage")),
  collection: lazy(() => import("../views/settings/CollectionPage")),
  linkedin: lazy(() => import("../views/visits/HealthPage")),
  publishing: lazy(() => import("../views/settings/PublishingPage")),
  zezarir: lazy(() => import("../views/publications/ZezarirPage")),
  ai: lazy(() => import("../views/settings/AiPage")),
  skills: lazy(() => import("../views/skills/SkillsPage")),
  github: lazy(() => import("../views/repositories/GithubPage")),
  app: lazy(() => import("../views/settings/AppPage")),
};

export function SettingsSection({ page }: { page: PageOf<"settings"> }) {
  const Page = PAGES[page];
  return (
    <SettingsPage title={PAGE_LABELS[page]}>
      {page === "account" && <AccountPage />}
      {Page && (
        <Suspense fallback={<Skeleton label="Loading settings" className="h-40" />}>
          <Page />
        </Suspense>
      )}
    </SettingsPage>
  );
}
