import { lazy, Suspense, type JSX, type LazyExoticComponent } from "react";
import { Skeleton } from "../components/status";
import { SettingsPage } from "../components/layout";
import { PAGE_LABELS, type PageOf } from "../lib/navigation";

// Every page is a chunk of its own, loaded when it is first opened, so that the first screen carries
// none of them; each module's default export is its page.
const PAGES: Partial<Record<PageOf<"settings">, LazyExoticComponent<() => JSX.Element | null>>> = {
  account: lazy(() => import("../views/settings/AccountPage")),
  org: lazy(() => import("../views/members/OrgPage")),
  collection: lazy(() => import("../views/settings/CollectionPage")),
  linkedin: lazy(() => import("../views/visits/HealthPage")),
  publishing: lazy(() => import("../views/settings/PublishingPage")),
  zezarir: lazy(() => import("../views/publications/ZezarirPage")),
  ai: lazy(() => import("../views/settings/AiPage")),
  skills: lazy(() => import("../views/skills/SkillsPage")),
  github: lazy(() => import("../views/github/GithubPage")),
  app: lazy(() => import("../views/settings/AppPage")),
};

export function SettingsSection({ page }: { page: PageOf<"settings"> }) {
  const Page = PAGES[page];
  return (
    <SettingsPage title={PAGE_LABELS[page]}>
      {Page && (
        <Suspense fallback={<Skeleton label="Loading settings" className="h-40" />}>
          <Page />
        </Suspense>
      )}
    </SettingsPage>
  );
}
