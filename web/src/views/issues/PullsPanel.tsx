import { useEffect, useState } from "react";
import { IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { useDismiss } from "../../components/menus";
import type { Linked, Pull, PullNamed, State } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { shortDate } from "../../lib/format";
import { pullsApi } from "../../api/pulls";
import { popoverRef } from "../../components/focus";

const STATE_WORDS: Record<State, string> = { open: "Open", draft: "Draft", merged: "Merged", closed: "Closed" };
const STATE_TONE: Record<State, string> = { open: "text-success", draft: "text-mute", merged: "text-accent", closed: "text-danger" };

export function PullState({ state }: { state: State }) {
  return (
    <svg role="img" aria-label={STATE_WORDS[state]} data-state={state} width="14" height="14" viewBox="0 0 16 16" className={cx("shrink-0", STATE_TONE[state])}>
      <circle cx="4.5" cy="3.5" r="1.75" fill="none" stroke="currentColor" strokeWidth="1.5" />
      <circle cx="4.5" cy="12.5" r="1.75" fill="none" stroke="currentColor" strokeWidth="1.5" />
      <circle cx="11.5" cy="12.5" r="1.75" fill="none" stroke="currentColor" strokeWidth="1.5" strokeDasharray={state === "draft" ? "1.5 1.5" : undefined} />
      <path d={state === "merged" ? "M4.5 5.25v5.5M4.5 5.5c0 3 7 2 7 5.25" : "M4.5 5.25v5.5M11.5 10.75V6.5a2 2 0 0 0-2-2H8"} fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
    </svg>
  );
}

/** "owner/name#118". */
export function pullName(pull: { owner: string; name: string; number: number }): string {
  return `${pull.owner}/${pull.name}#${pull.number}`;
}

const same = (a: { repositoryId: string; number: number }, b: { repositoryId: string; number: number }) => a.repositoryId === b.repositoryId && a.number === b.number;

/** The pull requests linked to an issue, and the search that links more; a row opens through `onOpenPull`. */
export function PullsPanel({ issueId, onOpenPull }: { issueId: string; onOpenPull: (pull: Linked) => void }) {
  const [links, reload] = useLoad(() => pullsApi.issuePulls(issueId), ["issue-pulls", issueId], { topics: ["issues", "settings"] });
  // Links and unlinks show at once, until the next read.
  const [added, setAdded] = useState<Linked[]>([]);
  const [removed, setRemoved] = useState<Linked[]>([]);
  useEffect(() => {
    setAdded([]);
    setRemoved([]);
  }, [links]);

  if (links.state === "loading") return <Skeleton label="Loading the pull requests" className="h-8" />;
  if (links.state === "failed") return <LoadFailure what="the pull requests" />;
  const shown = [...links.data.pulls, ...added.filter((a) => !links.data.pulls.some((l) => same(l, a)))].filter((l) => !removed.some((r) => same(r, l)));

  const link = async (pull: Pull) => {
    const pending: Linked = { repositoryId: pull.repositoryId, owner: pull.owner, name: pull.name, number: pull.number, linkedBy: "", linkedAt: Date.now(), pull };
    setAdded((now) => [...now, pending]);
    const named = { repositoryId: pull.repositoryId, number: pull.number } as PullNamed;
    if (!(await run(() => pullsApi.linkPull(issueId, named)))) setAdded((now) => now.filter((a) => !same(a, pending)));
    await reload();
  };
  const unlink = async (linked: Linked) => {
    setRemoved((now) => [...now, linked]);
    if (!(await run(() => pullsApi.unlinkPull(issueId, linked.repositoryId, linked.number)))) setRemoved((now) => now.filter((r) => !same(r, linked)));
    await reload();
  };

  return (
    <div className="flex flex-col gap-1">
      <ul aria-label="Linked pull requests" className="flex flex-col">
        {shown.map((linked) => (
          <li key={`${linked.repositoryId}#${linked.number}`} data-pull={pullName(linked)} className="group/pull flex h-8 items-center gap-2 rounded-md px-1 hover:bg-hairline-soft">
            {linked.pull && <PullState state={linked.pull.state} />}
            <Tooltip label={linked.pull?.title ?? "Not found on GitHub"} hint={linked.pull ? `${linked.pull.author?.login ?? "someone"} · ${shortDate(linked.pull.updatedAt)}` : undefined}>
              <button type="button" onClick={() => onOpenPull(linked)} className="min-w-0 flex-1 truncate text-start text-ui text-ink hover:underline">
                {pullName(linked)}
              </button>
            </Tooltip>
            <span className="flex-1" />
            <span className="opacity-0 group-hover/pull:opacity-100 focus-within:opacity-100">
              <IconButton size="sm" icon="close" label="Unlink this pull request" onClick={() => void unlink(linked)} />
            </span>
          </li>
        ))}
      </ul>
      {links.data.problem && (
        <p role="status" data-problem className="text-body-sm text-mute">
          {links.data.problem}
        </p>
      )}
      <PullSearch linked={shown} onLink={(pull) => void link(pull)} />
    </div>
  );
}

function PullSearch({ linked, onLink }: { linked: readonly Linked[]; onLink: (pull: Pull) => void }) {
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [query, setQuery] = useState("");
  const close = () => {
    setOpen(false);
    setTyped("");
    setQuery("");
  };
  const ref = useDismiss(open, close);
  useEffect(() => {
    const timer = setTimeout(() => setQuery(typed.trim()), 300);
    return () => clearTimeout(timer);
  }, [typed]);
  return (
    <div ref={ref} className="relative">
      <button type="button" aria-expanded={open} onClick={() => (open ? close() : setOpen(true))} className="inline-flex h-8 items-center gap-1 rounded-md px-1 text-ui text-mute hover:bg-hairline-soft hover:text-ink">
        Add pull request
      </button>
      {open && (
        <div ref={popoverRef} role="dialog" aria-label="Add pull request" className="absolute start-0 top-full z-40 mt-1 flex max-h-[22rem] w-[20rem] flex-col rounded-lg bg-popover p-1 shadow-lg ring-1 ring-hairline">
          <input autoFocus type="search" aria-label="Link a pull request…" placeholder="Link a pull request…" value={typed} onChange={(e) => setTyped(e.target.value)} className="h-8 rounded-md bg-transparent px-2 text-ui -outline-offset-2" />
          <PullResults search={query} linked={linked} onLink={(pull) => (close(), onLink(pull))} />
        </div>
      )}
    </div>
  );
}

function PullResults({ search, linked, onLink }: { search: string; linked: readonly Linked[]; onLink: (pull: Pull) => void }) {
  const [found] = useLoad(() => pullsApi.searchPulls({ search: search.length > 0 ? search : null, repositoryId: null }, null), ["search-pulls", search], { topics: ["settings"] });
  if (found.state === "loading") return <Skeleton label="Searching the pull requests" className="h-8" />;
  if (found.state === "failed") return <LoadFailure what="the pull requests" />;
  if (found.data.pulls.length === 0) return <p className="px-2 py-1.5 text-ui text-mute">No pull request matches.</p>;
  return (
    <ul aria-label="Pull requests" className="overflow-y-auto">
      {found.data.pulls.map((pull) => {
        const isLinked = linked.some((l) => same(l, pull));
        return (
          <li key={`${pull.repositoryId}#${pull.number}`}>
            <button type="button" disabled={isLinked} onClick={() => onLink(pull)} className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-start text-ui text-ink hover:bg-menu-highlight disabled:opacity-50">
              <PullState state={pull.state} />
              <span className="min-w-0 flex-1">
                <span className="block truncate">{pullName(pull)}</span>
                <span className="block truncate text-body-sm text-mute">{pull.title}</span>
              </span>
              {isLinked && <span className="text-body-sm text-mute">Linked</span>}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
