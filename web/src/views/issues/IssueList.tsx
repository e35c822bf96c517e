import { memo, useCallback, useLayoutEffect, useRef, useState } from "react";
import { z } from "zod";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { useNearRows } from "../../components/NearRows";
import { FacesOf, PresenceFaces, usePresentOn } from "../../components/PresenceFaces";
import { StatusStatus, type Issue, type IssueFilter } from "../../ipc/generated";
import { usePaged } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import { issuesApi } from "../../api/issues";
import { ProgressPie, StatusIcon } from "./marks";
import { AssigneePicker, PriorityPicker, StatusPicker } from "./pickers";
import { createdDay, dayWords, groupByStatus, overdue, shownLabels, STATUS_WORDS, withChange, type Empty, type IssueStatus, type RowChange } from "../../domains/issues/rules";
import { useIssueSection } from "./section";

const Folded = z.array(StatusStatus);

/** The groups folded on one list, kept on this computer by the list's key. */
function useFolded(listKey: string): [Set<IssueStatus>, (status: IssueStatus) => void] {
  const name = `issues-folded:${listKey}`;
  const [folded, setFolded] = useState(() => new Set(rememberedGet(name, Folded, [])));
  const toggle = useCallback(
    (status: IssueStatus) => {
      setFolded((now) => {
        const next = new Set(now);
        if (next.has(status)) next.delete(status);
        else next.add(status);
        rememberedSet(name, [...next]);
        return next;
      });
    },
    [name],
  );
  return [folded, toggle];
}

/**
 * A change made in a row shows at once; the list's next read replaces it, and a refused change is
 * simply dropped, which puts the row back as it was.
 */
export function useRowChanges(reload: () => Promise<void>) {
  const [changes, setChanges] = useState<Record<string, RowChange>>({});
  const serial = useRef(0);
  const change = useCallback(
    async (issue: Issue, rowChange: RowChange) => {
      const mine = ++serial.current;
      setChanges((now) => ({ ...now, [issue.id]: { ...now[issue.id], ...rowChange } }));
      const ok = await run(() => issuesApi.updateIssue(issue.id, rowChange));
      if (ok) await reload();
      // Only the last change of a row clears what the row shows.
      if (serial.current === mine || !ok)
        setChanges((now) => {
          const { [issue.id]: _dropped, ...rest } = now;
          return rest;
        });
    },
    [reload],
  );
  return { changes, change };
}

export type IssueListProps = {
  filter: IssueFilter;
  listKey: string;
  empty: Empty;
  onOpen: (issue: Issue) => void;
  onNew: (status: IssueStatus | null) => void;
};

/** Issues grouped by status, each group folding, read a page at a time as the end comes near. */
export function IssueList({ filter, listKey, empty, onOpen, onNew }: IssueListProps) {
  const [state, more, reload] = usePaged(
    async (cursor) => {
      const page = await issuesApi.issues(filter, cursor === null ? null : String(cursor));
      return { items: page.issues, next: page.next };
    },
    ["issues", filter],
    { id: (issue) => issue.id, topics: ["issues", "issue-labels", "projects"] },
  );
  const [folded, toggle] = useFolded(listKey);
  const { changes, change } = useRowChanges(reload);
  const { labels } = useIssueSection();
  // A page that arrives while the list scrolls draws the rows it brings near the view. They are laid
  // out now, between frames, rather than by the next scrolled frame before it can draw.
  const rows = useRef<HTMLDivElement>(null);
  const loaded = state.state === "ready" ? state.items : null;
  useLayoutEffect(() => {
    rows.current?.getBoundingClientRect();
  }, [loaded]);

  if (state.state === "loading") return <Skeleton label="Loading the issues" className="m-3 h-32" />;
  if (state.state === "failed") return <LoadFailure what="the issues" />;
  if (state.items.length === 0) {
    return (
      <div className="mx-auto flex max-w-md flex-col items-center gap-2 py-16 text-center">
        <h2 className="text-section font-medium text-ink">{empty.title}</h2>
        <p className="text-ui text-mute">{empty.text}</p>
        <Button icon="plus" onClick={() => onNew(null)}>
          New issue
        </Button>
      </div>
    );
  }
  const shown = state.items.map((issue) => withChange(issue, changes[issue.id], labels));
  return (
    <div ref={rows} role="list" aria-label="Issues" data-count={state.items.length} className="pb-6">
      {groupByStatus(shown).map((group) => {
        const closed = folded.has(group.status);
        const name = STATUS_WORDS[group.status];
        return (
          <div key={group.status} aria-label={name} data-group={group.status} role="listitem">
            <header className="group/header sticky top-0 z-10 flex h-9 items-center gap-2 border-b border-hairline bg-raised px-3">
              <button type="button" aria-expanded={!closed} aria-label={`${closed ? "Unfold" : "Fold"} ${name}`} onClick={() => toggle(group.status)} className="inline-flex size-5 items-center justify-center rounded text-mute hover:bg-hairline-soft">
                <Icon name={closed ? "chevronRight" : "chevronDown"} size={12} />
              </button>
              <StatusIcon status={group.status} />
              <h2 className="text-ui font-medium text-ink">{name}</h2>
              <span data-count className="text-ui text-mute">
                {group.issues.length}
              </span>
              <span className="flex-1" />
              <span className="opacity-0 group-hover/header:opacity-100 focus-within:opacity-100">
                <IconButton size="sm" icon="plus" label={`New issue in ${name}`} onClick={() => onNew(group.status)} />
              </span>
            </header>
            {!closed && <GroupRows label={`${name} issues`} issues={group.issues} onOpen={onOpen} onChange={change} />}
          </div>
        );
      })}
      {state.next !== null && <MoreSentinel next={state.next} more={more} />}
    </div>
  );
}

// A group's rows, only those near the view drawn; every group's list scrolls in the same box. Few are
// drawn beyond the view: without compositing the engine paints every row drawn on every scrolled frame,
// in view or not. They are drawn in runs, in the list's flow, so that the rows drawn, and the list's
// layout, change only when the view nears a run not drawn yet, not on every scrolled frame.
function GroupRows({ label, issues, onOpen, onChange }: { label: string; issues: Issue[]; onOpen: (issue: Issue) => void; onChange: (issue: Issue, change: RowChange) => void }) {
  const { list, virtual, drawn, flowStyle, before } = useNearRows<HTMLUListElement>({ items: issues, estimate: 40, key: (index) => issues[index].id, overscan: 3, block: 16 });
  const presentOn = usePresentOn("issue");
  return (
    <ul ref={list} aria-label={label} className="near-rows" style={flowStyle}>
      {drawn.map((at, k) => (
        <IssueRow
          key={at.key}
          issue={issues[at.index]}
          onOpen={onOpen}
          onChange={onChange}
          index={at.index}
          measure={virtual.measureElement}
          before={k === 0 ? before : undefined}
          present={presentOn(issues[at.index].id)}
        />
      ))}
    </ul>
  );
}

// In a list drawn near the view, a row also gets its index and the list's measure.
type RowProps = {
  issue: Issue;
  onOpen: (issue: Issue) => void;
  onChange: (issue: Issue, change: RowChange) => void;
  index?: number;
  measure?: (el: HTMLElement | null) => void;
  /** The first row drawn: the space above it. */
  before?: number;
  /**
   * The other members who have the issue open, read by the list for all its rows; without it the row
   * reads them itself.
   */
  present?: readonly string[];
};

// Rows already drawn stay as they are while further pages arrive.
export const IssueRow = memo(function IssueRow({ issue, onOpen, onChange: changeIssue, index, measure, before, present }: RowProps) {
  const { members, self } = useIssueSection();
  const onChange = (change: RowChange) => changeIssue(issue, change);
  const now = new Date();
  const labels = shownLabels(issue.labels);
  const late = overdue(issue.dueOn, now);
  return (
    <li
      data-issue={issue.number}
      data-index={index}
      ref={measure}
      style={before === undefined ? undefined : { marginTop: before }}
      // Narrow, the title takes a line of its own below the marks and wraps.
      className="flex h-10 items-center gap-2 border-b border-hairline-soft px-3 hover:bg-hairline-soft @max-[44em]/view:h-auto @max-[44em]/view:flex-wrap @max-[44em]/view:py-1.5"
    >
      <PriorityPicker look="bare" value={issue.priority} onChange={(priority) => onChange({ priority })} />
      <span className="w-12 shrink-0 text-ui text-mute tabular-nums">{`#${issue.number}`}</span>
      <StatusPicker look="bare" value={issue.status} onChange={(status) => onChange({ status })} />
      <button type="button" onClick={() => onOpen(issue)} className="min-w-0 flex-1 truncate text-start text-ui text-ink @max-[44em]/view:order-last @max-[44em]/view:basis-full @max-[44em]/view:whitespace-normal @max-[44em]/view:[overflow-wrap:anywhere]">
        <bdi>{issue.title}</bdi>
      </button>
      {present === undefined ? <PresenceFaces item={{ kind: "issue", id: issue.id }} members={members} /> : present.length > 0 && <FacesOf ids={present} members={members} />}
      {issue.subIssues.total > 0 && (
        <span data-sub-issues className="inline-flex items-center gap-1 text-body-sm text-mute">
          <ProgressPie done={issue.subIssues.done} total={issue.subIssues.total} label="Sub-issues done" />
          {`${issue.subIssues.done}/${issue.subIssues.total}`}
        </span>
      )}
      {labels.shown.map((label) => (
        <span key={label.id} data-label className="inline-flex items-center gap-1 rounded-full border border-hairline px-2 text-body-sm text-body mark-dot">
          <bdi>{label.name}</bdi>
        </span>
      ))}
      {labels.more > 0 && <span className="text-body-sm text-mute">{`+${labels.more}`}</span>}
      {issue.dueOn !== null && (
        <span data-due={late ? "late" : "due"} className={cx("mark-before inline-flex h-6 items-center gap-1 rounded-full border px-2 text-body-sm", late ? "mark-calendar-late border-danger text-danger" : "mark-calendar border-hairline text-body")}>
          {dayWords(issue.dueOn)}
        </span>
      )}
      <AssigneePicker look="bare" value={issue.assigneeId} members={members} self={self} onChange={(assigneeId) => onChange({ assigneeId })} />
      {/* A day of another year is wider than the column: the title gives way, the day stays on one line. */}
      <span data-created className="min-w-16 shrink-0 whitespace-nowrap text-end text-body-sm text-mute">{createdDay(issue.createdAt, now)}</span>
    </li>
  );
});

