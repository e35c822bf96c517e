import { useEffect, useRef, useState } from "react";
import { Button, IconButton } from "../components/buttons";
import { cx } from "../components/cx";
import { Tooltip } from "../components/tooltips";
import { Dialog } from "../components/dialogs";
import { VisitsRing } from "../components/gauges";
import { Icon, type IconName } from "../components/icons";
import { Select } from "../components/menus";
import { CreateOrgForm, JoinOrgForm } from "../gates/OrgForms";
import { useAction } from "../ipc/hooks";
import { run } from "../ipc/toasts";
import { badge, number } from "../lib/format";
import { modifierCap } from "../lib/keys";
import { Wordmark } from "../gates/GateFrame";
import { accountApi } from "../api/account";
import type { Status } from "../api/status";
import { updatesApi } from "../api/updates";
import { hasPages, PAGE_LABELS, PAGES, SECTION_LABELS, SECTIONS, type Section } from "../lib/navigation";
import { useWindow } from "../components/window";

const SECTION_ICONS: Record<Section, IconName> = { agent: "agent", leads: "leads", content: "content", work: "work", settings: "settings" };

type Count = { n: number; meaning: string; attention: boolean };

function countsOf(status: Status | null): Record<string, Count | null> {
  if (!status) return {};
  return {
    "section:leads": { n: status.leads, meaning: "monitored", attention: false },
    "page:activities": { n: status.toReview.total, meaning: "to review", attention: true },
    "page:schedules":
      status.failed > 0
        ? { n: status.failed, meaning: "failed", attention: true }
        : { n: status.queued, meaning: "queued", attention: false },
  };
}

/** Scrolls the sidebar's list, and only it, until the row is wholly in view. */
function scrollIntoList(row: HTMLElement) {
  const list = row.closest("nav");
  if (!list) return;
  const box = row.getBoundingClientRect();
  const room = list.getBoundingClientRect();
  if (box.top < room.top) list.scrollTop -= room.top - box.top;
  else if (box.bottom > room.bottom) list.scrollTop += box.bottom - room.bottom;
}

function Row({ icon, label, current, count, collapsed, indent, onClick }: { icon: IconName; label: string; current: boolean; count: Count | null | undefined; collapsed: boolean; indent: boolean; onClick: () => void }) {
  const shown = count ? badge(count.n) : null;
  const tip = shown && count ? `${label} · ${count.n}` : label;
  const ref = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const row = ref.current;
    if (!current || !row) return;
    scrollIntoList(row);
    // The list settles after the first frame (its sections and counts arrive, the window takes its
    // size): the chosen row is brought back whenever the list or what it holds changes size.
    const list = row.closest("nav");
    if (!list || typeof ResizeObserver === "undefined") return;
    const again = new ResizeObserver(() => scrollIntoList(row));
    again.observe(list);
    for (const part of Array.from(list.children)) again.observe(part);
    return () => again.disconnect();
  }, [current, collapsed]);
  const button = (
    <button
      ref={ref}
      type="button"
      aria-current={current ? "page" : undefined}
      aria-label={collapsed ? tip : undefined}
      onClick={onClick}
      className={cx(
        "relative flex h-8 w-full items-center gap-2 rounded-md px-2 text-ui",
        current ? "bg-hairline text-ink" : "text-body hover:bg-hairline-soft",
        collapsed && "justify-center",
      )}
    >
      <span className={cx("relative", indent && !collapsed && "hidden")}>
        <Icon name={icon} />
        {collapsed && shown && count?.attention && <span data-dot className="absolute -end-1 -top-1 size-2 rounded-full bg-link" />}
      </span>
      {!collapsed && (
        <>
          <span className={cx("min-w-0 flex-1 truncate text-start", indent && "ps-0")}>{label}</span>
          {shown && count && (
            <span className={cx("rounded-full px-1.5 text-body-sm", count.attention ? "bg-primary text-on-primary" : "text-mute")}>
              {shown}
              <span className="sr-only"> {count.meaning}</span>
            </span>
          )}
        </>
      )}
    </button>
  );
  return collapsed ? (
    <Tooltip label={tip} side="right">
      {button}
    </Tooltip>
  ) : (
    button
  );
}

export function Sidebar({ collapsed, onCollapse }: { collapsed: boolean; onCollapse: () => void }) {
  const { navigation, go, status } = useWindow();
  const loaded = status.state === "ready" ? status.data : null;
  const counts = countsOf(loaded);
  const mod = modifierCap();
  return (
    <nav
      aria-label="Sidebar"
      style={{ width: collapsed ? 56 : 224 }}
      className="flex h-full shrink-0 flex-col gap-2 overflow-hidden p-2 transition-[width] duration-200 motion-reduce:transition-none"
    >
      <div className="flex h-9 items-center gap-2 px-1">
        {!collapsed && <Wordmark className="flex-1 text-section" />}
        <IconButton
          icon="sidebar"
          label={collapsed ? "Expand the sidebar" : "Collapse the sidebar"}
          keys={[mod, "B"]}
          side="right"
          onClick={onCollapse}
        />
      </div>
      <nav aria-label="Screens" data-scrolls-in-use className="flex min-h-0 flex-1 flex-col gap-0.5">
        {SECTIONS.map((section) => {
          const open = navigation.section === section;
          const pages = hasPages(section) ? PAGES[section] : [];
          const rowCurrent = open && (!hasPages(section) || navigation.pages[section] === "leads");
          const listed = section !== "agent" && (section !== "settings" || open);
          return (
            <div key={section} className="flex flex-col gap-0.5">
              <Row
                icon={SECTION_ICONS[section]}
                label={SECTION_LABELS[section]}
                current={rowCurrent}
                count={counts[`section:${section}`]}
                collapsed={collapsed}
                indent={false}
                onClick={() => go(section, null)}
              />
              {listed && hasPages(section) && (
                <div className={cx("flex flex-col gap-0.5", collapsed ? "rounded-md bg-hairline-soft p-0.5" : "ms-4 border-s border-hairline ps-2")}>
                  {pages
                    .filter((page) => page !== "leads")
                    .map((page) => (
                      <Row
                        key={page}
                        icon="page"
                        label={PAGE_LABELS[page]}
                        current={open && navigation.pages[section] === page}
                        count={counts[`page:${page}`]}
                        collapsed={collapsed}
                        indent
                        onClick={() => go(section, page)}
                      />
                    ))}
                </div>
              )}
            </div>
          );
        })}
      </nav>
      <div className="flex flex-col gap-1">
        {loaded?.visits && <VisitsGauge status={loaded} collapsed={collapsed} />}
        {loaded && <UpdateOffer status={loaded} collapsed={collapsed} />}
        <OrgSwitcher collapsed={collapsed} />
      </div>
    </nav>
  );
}

function VisitsGauge({ status, collapsed }: { status: Status; collapsed: boolean }) {
  const { go } = useWindow();
  const visits = status.visits;
  if (!visits) return null;
  const today = visits.profiles.day;
  const count = today.quorvel + today.own;
  const limit = visits.limits.day;
  const worst = visits.levels.worst;
  const text = limit !== null ? `${number(count)} / ${number(limit)} profiles today` : `${number(count)} profiles today`;
  const hint = worst === "calm" ? "Opens LinkedIn health in Settings." : "LinkedIn may warn you: view fewer profiles for a while.";
  const colour = worst === "calm" ? "text-mute" : worst === "near" ? "text-modified" : "text-danger";
  return (
    <Tooltip label={text} hint={hint} side="right">
      <button type="button" aria-label={collapsed ? text : undefined} onClick={() => go("settings", "linkedin")} className={cx("flex h-8 items-center gap-2 rounded-md px-2 text-body-sm hover:bg-hairline-soft", colour, collapsed && "justify-center")}>
        <VisitsRing app={today.quorvel} own={today.own} limit={limit} level={worst} />
        {!collapsed && <span className="truncate">{text}</span>}
      </button>
    </Tooltip>
  );
}

function UpdateOffer({ status, collapsed }: { status: Status; collapsed: boolean }) {
  const [busy, act] = useAction();
  const [pressed, setPressed] = useState(false);
  const update = status.update;
  if (update.state !== "ready" && update.state !== "installing") return null;
  const installing = update.state === "installing";
  const install = () => {
    setPressed(true);
    void act(() => updatesApi.installUpdate());
  };
  if (collapsed) {
    return (
      <IconButton icon="download" tone="accent" side="right" label={`Update to ${update.version}`} hint="Restarts Quorvel into it now." disabled={installing || busy} onClick={install} />
    );
  }
  return (
    <Tooltip label={`Quorvel ${update.version} is ready`} hint="Restarts Quorvel into it now. Otherwise it updates itself the next time you are not using it." side="right">
      <Button variant="primary" icon="download" disabled={installing || busy} onClick={install}>
        {installing || pressed ? "Updating…" : `Update to ${update.version}`}
      </Button>
    </Tooltip>
  );
}

function OrgSwitcher({ collapsed }: { collapsed: boolean }) {
  const { account } = useWindow();
  const [joining, setJoining] = useState(false);
  if (account.state !== "signed-in" || account.org === null) return null;
  const chosen = account.orgs.find((org) => org.id === account.org);
  if (!chosen) return null;
  const letter = (
    // Drawn, not text: the menu is named by the org's name it shows.
    <span
      data-letter={[...chosen.name][0]?.toUpperCase() ?? "?"}
      className="inline-flex size-5 shrink-0 items-center justify-center rounded bg-ink text-body-sm font-medium text-canvas before:content-[attr(data-letter)]"
    />
  );
  return (
    <>
      {/* Folded, the menu's button shows the org's letter alone (the name still names it); its items
          keep their names. */}
      <div className={collapsed ? "w-10 [&>div>button>span+*]:hidden" : undefined}>
        <Select<string>
          label="Org"
          look="row"
          icon={letter}
          value={account.org}
          options={account.orgs.map((org) => ({ value: org.id, label: org.name }))}
          onChange={(org) => void run(() => accountApi.switchOrg(org))}
          actions={[{ label: "Join or create an org", icon: "plus", onClick: () => setJoining(true) }]}
        />
      </div>
      {joining && (
        <Dialog title="Join or create an org" description="Join one with the code an admin sent you, or start your own." onClose={() => setJoining(false)}>
          <div className="flex flex-col gap-3">
            <JoinOrgForm onDone={() => setJoining(false)} />
            <div className="flex items-center gap-2 text-body-sm text-mute">
              <span className="h-px flex-1 bg-divider" />
              or
              <span className="h-px flex-1 bg-divider" />
            </div>
            <CreateOrgForm label="Name of your new org" onDone={() => setJoining(false)} />
          </div>
        </Dialog>
      )}
    </>
  );
}
