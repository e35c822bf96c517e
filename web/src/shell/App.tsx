import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { z } from "zod";
import { Toasts } from "../components/feedback";
import { Button } from "../components/buttons";
import { Tooltip } from "../components/tooltips";
import { TabBar } from "../components/choices";
import { MoveScreen } from "../gates/MoveScreen";
import { FailedFrame, OpeningFrame } from "../gates/GateFrame";
import { NameOrgScreen } from "../gates/NameOrg";
import { SignInScreen } from "../gates/SignIn";
import type { Member, Standing } from "../ipc/generated";
import { useLoad } from "../ipc/hooks";
import { onShow, type ShowItem } from "../ipc/show";
import { isShortcut, modifierCap } from "../lib/keys";
import { rememberedGet, rememberedSet } from "../lib/storage";
import { SettingsSection as SettingsView } from "./SettingsFrame";
import { ScreenFrame } from "../components/frame";
import { keepFocusInPlace } from "../components/focus";
import { go as goTo, PAGE_LABELS, restoreNavigation, SECTION_LABELS, VIEW_LABELS, type Navigation, type Section } from "../lib/navigation";
import { PageContent } from "./pages";
import { QuoteButton } from "../components/quote";
import { Sidebar } from "./Sidebar";
import { SkipToMain, useLandmarkKeys } from "./landmarks";
import { accountApi } from "../api/account";
import { moveApi } from "../api/move";
import { membersApi } from "../api/members";
import { statusApi, type Status } from "../api/status";
import { AgentDock, AgentPanel, PanelFallback, preloadAgent } from "../views/agent/Dock";
import { AgentContext, useAgentControls } from "../views/agent/state";
import { useWindow, WindowContext, type WindowValues } from "../components/window";


const Palette = lazy(() => import("../views/search/Palette"));

const STATUS_TOPICS = ["leads", "activities", "proposals", "schedules", "engagements", "runs", "settings", "update", "visits"] as const;

export function Root() {
  useEffect(keepFocusInPlace, []);
  return (
    <>
      <AccountGate />
      <Toasts />
    </>
  );
}

function AccountGate() {
  const [account, reload] = useLoad(accountApi.account, "account", { topics: ["members", "settings"], quiet: true });
  if (account.state === "loading") return <OpeningFrame />;
  if (account.state === "failed") return <FailedFrame error={account.error} retry={() => void reload()} />;
  const data = account.data;
  if (data.state === "signed-out") return <SignInScreen />;
  if (data.state === "signed-in" && (data.org === null || !data.orgs.some((org) => org.id === data.org))) {
    return <NameOrgScreen email={data.user.email} />;
  }
  return <MoveGate account={data} reloadAccount={reload} />;
}

function MoveGate({ account, reloadAccount }: { account: Standing; reloadAccount: () => Promise<void> }) {
  const [move, reload] = useLoad(moveApi.report, "move", { topics: [] });
  if (move.state === "loading") return <OpeningFrame />;
  if (move.state === "failed") return <FailedFrame error={move.error} retry={() => void reload()} />;
  if (move.data.needed) return <MoveScreen move={move.data} />;
  return <Working account={account} reloadAccount={reloadAccount} />;
}

function Working({ account, reloadAccount }: { account: Standing; reloadAccount: () => Promise<void> }) {
  const org = account.state === "signed-in" ? account.org : null;
  const [membersState] = useLoad<Member[]>(() => (org ? membersApi.orgMembers(org) : Promise.resolve([])), ["members", org], { topics: ["members"] });
  const [status, reloadStatus] = useLoad<Status>(statusApi.status, "status", { topics: STATUS_TOPICS });
  const [navigation, setNavigation] = useState<Navigation>(restoreNavigation);
  const [collapsed, setCollapsed] = useState(() => rememberedGet("sidebar-collapsed", z.boolean(), false));
  // Below the window's smallest width at its text size the sidebar is collapsed; Cmd-B opens it
  // there for the while, leaving the member's own choice as it was.
  const narrow = useNarrowWindow();
  const [openedNarrow, setOpenedNarrow] = useState(false);
  useEffect(() => setOpenedNarrow(false), [narrow]);
  const agent = useAgentControls();
  const agentOpen = agent.state.open;
  const [shown, setShown] = useState<ShowItem | null>(null);
  const [searching, setSearching] = useState(false);
  const shownRef = useRef<ShowItem | null>(null);

  const go = useCallback((section: Section, page?: string | null, view?: string | null) => {
    setNavigation((now) => goTo(now, section, page, view));
  }, []);

  useEffect(preloadAgent, []);

  const toggleSidebar = useCallback(() => {
    if (narrow) {
      setOpenedNarrow((now) => !now);
      return;
    }
    setCollapsed((now) => {
      rememberedSet("sidebar-collapsed", !now);
      return !now;
    });
  }, [narrow]);

  const { setOpen: setAgent, openAgent: openAgentWith, quote: quoteToAgent } = agent;

  const openAgent = useCallback<WindowValues["openAgent"]>(
    (draft) => {
      if (draft?.quote) quoteToAgent(draft.quote);
      else if (draft?.text !== undefined) openAgentWith({ text: draft.text, proposal: draft.proposal ?? null });
      else setAgent(true);
    },
    [quoteToAgent, openAgentWith, setAgent],
  );

  useEffect(
    () =>
      onShow((item) => {
        const target = item.page === "leads" ? (["leads", "leads"] as const) : item.page === "all" ? (["work", "all"] as const) : (["content", item.page] as const);
        go(target[0], target[1]);
        shownRef.current = item;
        setShown(item);
      }),
    [go],
  );

  const takeShown = useCallback(() => {
    const item = shownRef.current;
    shownRef.current = null;
    setShown(null);
    return item;
  }, []);

  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (isShortcut(event, "b")) {
        // In a rich-text editor Cmd-B means bold.
        if ((event.target as HTMLElement | null)?.isContentEditable) return;
        event.preventDefault();
        toggleSidebar();
      } else if (isShortcut(event, "j")) {
        event.preventDefault();
        setAgent(!agentOpen);
      } else if (isShortcut(event, "k")) {
        event.preventDefault();
        setSearching((now) => !now);
      }
    };
    window.addEventListener("keydown", key);
    return () => window.removeEventListener("keydown", key);
  }, [toggleSidebar, setAgent, agentOpen]);

  const members = membersState.state === "ready" ? membersState.data : [];
  const values = useMemo<WindowValues>(
    () => ({
      account,
      reloadAccount,
      members,
      status,
      reloadStatus,
      advanced: status.state === "ready" ? status.data.advanced : false,
      navigation,
      go,
      openAgent,
      shown,
      takeShown,
    }),
    [account, reloadAccount, members, status, reloadStatus, navigation, go, openAgent, shown, takeShown],
  );

  useLandmarkKeys();
  const mod = modifierCap();

  return (
    <WindowContext.Provider value={values}>
      <AgentContext.Provider value={agent}>
      <div className="flex h-full">
        <SkipToMain />
        <Sidebar collapsed={narrow ? !openedNarrow : collapsed} onCollapse={toggleSidebar} />
        <div className="flex min-w-0 flex-1 flex-col pt-2 pe-2">
          <main id="main" className="flex min-h-0 flex-1 flex-col">
            <Screen navigation={navigation} />
          </main>
          <footer className="flex h-9 shrink-0 items-center justify-end">
            <Tooltip label={agentOpen ? "Close Quorvel" : "Ask Quorvel"} keys={[mod, "J"]}>
              <Button icon="agent" aria-pressed={agentOpen} onClick={() => setAgent(!agentOpen)}>
                Agent
              </Button>
            </Tooltip>
          </footer>
        </div>
        <AgentDock over={narrow} />
      </div>
      <QuoteButton onQuote={(quote) => openAgent({ quote })} />
      {searching && (
        <Suspense fallback={null}>
          <Palette onClose={() => setSearching(false)} />
        </Suspense>
      )}
      </AgentContext.Provider>
    </WindowContext.Provider>
  );
}

/** The window's smallest width, in CSS pixels at the standard text size. */
const SMALLEST_WIDTH = 720;

/**
 * Whether the page is narrower than the window's smallest width at the chosen text size, as it is
 * zoomed in (a magnifier, large text) or at a large text size in a small window.
 */
function useNarrowWindow(): boolean {
  const read = () => {
    const scale = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--text-scale")) || 1;
    return window.innerWidth < SMALLEST_WIDTH * scale;
  };
  const [narrow, setNarrow] = useState(read);
  useEffect(() => {
    const again = () => setNarrow(read());
    window.addEventListener("resize", again);
    // The text size is set on the root's style.
    const watch = new MutationObserver(again);
    watch.observe(document.documentElement, { attributes: true, attributeFilter: ["style"] });
    return () => {
      window.removeEventListener("resize", again);
      watch.disconnect();
    };
  }, []);
  return narrow;
}

function Screen({ navigation }: { navigation: Navigation }) {
  const { section } = navigation;
  const base: string[] = [SECTION_LABELS[section]];
  let page: string | null = null;
  let view: string | null = null;
  if (section !== "agent") {
    page = navigation.pages[section];
    base.push(PAGE_LABELS[navigation.pages[section]]);
    if (page === "activities" || page === "schedules") {
      view = navigation.views[page];
      base.push(VIEW_LABELS[view]);
    }
  }
  // A new key per screen gives a fresh frame that starts at its top.
  return (
    <ScreenFrame key={`${section}/${page ?? ""}/${view ?? ""}`} base={base}>
      <SectionContent navigation={navigation} />
    </ScreenFrame>
  );
}

function SectionContent({ navigation }: { navigation: Navigation }) {
  const { status, go } = useWindow();
  const loaded = status.state === "ready" ? status.data : null;
  switch (navigation.section) {
    case "settings":
      return <SettingsView page={navigation.pages.settings} />;
    case "leads": {
      const page = navigation.pages.leads;
      if (page === "schedules") {
        return (
          // In a narrow window the tabs scroll away with the list, which is given the whole height.
          <div className="flex h-full min-h-0 flex-col @max-[44em]/view:overflow-y-auto">
            <ViewBar>
              <TabBar
                label="Views"
                value={navigation.views.schedules}
                onChange={(view) => go("leads", "schedules", view)}
                tabs={[
                  { value: "queue", label: "Queue", count: loaded?.queued ?? null },
                  { value: "published", label: "Published" },
                  { value: "failed", label: "Failed", count: loaded?.failed ?? null },
                ]}
              />
            </ViewBar>
            <div className="min-h-0 flex-1 @max-[44em]/view:h-full @max-[44em]/view:flex-none">
              <PageContent page={page} />
            </div>
          </div>
        );
      }
      return <PageContent page={page} />;
    }
    case "content":
      return <PageContent page={navigation.pages.content} />;
    case "work":
      return <PageContent page={navigation.pages.work} />;
    default:
      return (
        <div data-view="agent" className="flex h-full min-h-0 flex-col">
          <Suspense fallback={<PanelFallback />}>
            <AgentPanel mode="section" />
          </Suspense>
        </div>
      );
  }
}

function ViewBar({ children }: { children: React.ReactNode }) {
  return <div className="flex min-h-11 items-center px-3">{children}</div>;
}

