import { lazy, Suspense, type JSX, type LazyExoticComponent } from "react";
import { Skeleton } from "../../components/status";
import { SettingsPage } from "../../components/layout";
import { PAGE_LABELS, type PageOf } from "../../lib/navigation";

// Every page is a chunk of its own, loaded when it is first opened, so that the first screen carries
// none of them; each module's default export is its page.
const PAGES: Partial<Record<PageOf<"settings">, LazyExoticComponent<() => JSX.Element | null>>> = {
  account: lazy(() => import("./AccountPage")),
  org: lazy(() => import("../members/OrgPage")),
  collection: lazy(() => import("./CollectionPage")),
  linkedin: lazy(() => import("../visits/HealthPage")),
  publishing: lazy(() => import("./PublishingPage")),
  zezarir: lazy(() => import("../publications/ZezarirPage")),
  ai: lazy(() => import("./AiPage")),
  skills: lazy(() => import("../skills/SkillsPage")),
  github: lazy(() => import("../github/GithubPage")),
  app: lazy(() => import("./AppPage")),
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
