// Leads › Leads: the org's leads in the order a run checks them, with filters, picking and actions.
import { memo, useEffect, useMemo, useRef, useState } from "react";
import type { Lead, Mark, Member, Stage } from "../../ipc/generated";
import { usePaged, useLoad, type Page } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { ListTips } from "../../components/tooltips";
import { ChoicePicker } from "../../components/ChoicePicker";
import { useNearRows } from "../../components/NearRows";
import { FindBox } from "../../components/fields";
import { FilterChips, FilterMenu, HiddenByFilters, type IconedGroup } from "../../components/filters";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { Select } from "../../components/menus";
import { Avatar, NameChips } from "../../components/people";
import { address, dateAndTime, leadName, shortDate } from "../../lib/format";
import { pictureAddress } from "../../lib/files";
import { HeaderEnd } from "../../components/frame";
import { useWindow } from "../../components/window";
import { stagesApi } from "../../api/stages";
import { tagsApi } from "../../api/tags";
import { visitsApi } from "../../api/visits";
import { AddLeadsDialog } from "./AddLeads";
import { leadsApi } from "../../api/leads";
import { LeadNotes } from "./LeadNotes";
import { bandCounts, inChunks, emptyLine, filterDescription, leadLine, leadQuery, NO_FILTERS, statusChanged, storedFilters, storeFilters, tierCount, type LeadFilters } from "./list";
import { StageMark } from "../../domains/leads/StageMark";
import { BAND_WORDS, BANDS, leadsCount, markedStage, STAGE_FILTER_ORDER, STAGE_WORDS, TIER_WORDS, TIERS } from "../../domains/leads/words";

const TOPICS = ["leads", "companies", "tags", "runs", "proposals", "activities"] as const;

// The back end takes marks for at most 100 leads a call.
const MARKS_A_CALL = 100;

/** The typed search, trimmed, once the typing has paused for 300 ms. */
function useSettled(text: string): string {
  const [settled, setSettled] = useState(text.trim());
  useEffect(() => {
    const timer = setTimeout(() => setSettled(text.trim()), 300);
    return () => clearTimeout(timer);
  }, [text]);
  return settled;
}

export function useIsAdmin(): boolean {
  const { account } = useWindow();
  return account.state === "signed-in" && account.orgs.some((org) => org.id === account.org && org.role === "admin");
}

// What a change shows before the re-read after it: rows gone, new owners, new stages.
type Overlay = { gone: Set<string>; owners: Map<string, string>; stages: Map<string, Stage | null> };
const CLEAR: Overlay = { gone: new Set(), owners: new Map(), stages: new Map() };

export function LeadList({ hidden, open }: { hidden: boolean; open: (lead: Lead) => void }) {
  const { members } = useWindow();
  const admin = useIsAdmin();
  const [filters, setFiltersNow] = useState<LeadFilters>(storedFilters);
  const [archived, setArchived] = useState(false);
  const [typed, setTyped] = useState("");
  const search = useSettled(typed);
  const [picked, setPicked] = useState<Set<string>>(new Set());
  const [overlay, setOverlay] = useState<Overlay>(CLEAR);
  const [notesOf, setNotesOf] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  const setFilters = (next: LeadFilters) => {
    storeFilters(next);
    setFiltersNow(next);
  };

  const [list, more, reload] = usePaged<Lead>(
    async (cursor): Promise<Page<Lead>> => {
      const page = archived
        ? await leadsApi.archivedLeads(search.length > 0 ? search : null, cursor === null ? null : String(cursor))
        : await leadsApi.listLeads(leadQuery(filters, search, cursor === null ? null : String(cursor)));
      return { items: page.leads, next: page.next, total: page.total };
    },
    ["leads", archived, filters, search],
    { id: (lead) => lead.id, topics: TOPICS },
  );
  const [counts] = useLoad(() => leadsApi.countLeads(leadQuery({ ...filters, tiers: [], importance: [] }, search, null, null)), ["count_leads", filters, search], { topics: TOPICS, quiet: true });
  const [every] = useLoad(() => leadsApi.countLeads(leadQuery(NO_FILTERS, search, null, null)), ["count_leads", search], { topics: TOPICS, quiet: true });
  const [archivedPage] = useLoad(() => leadsApi.archivedLeads(search.length > 0 ? search : null, null), ["archived_leads", search], { topics: ["leads"], quiet: true });
  const [leadTags] = useLoad(() => tagsApi.subjectTags("lead"), ["subject-tags", "lead"], { topics: ["tags"], quiet: true });
  const [companyTags] = useLoad(() => tagsApi.subjectTags("company"), ["subject-tags", "company"], { topics: ["tags"], quiet: true });

  const rows = useMemo(() => {
    if (list.state !== "ready") return [];
    // Without a pending change the list is the loaded one, as it is: a page's arrival walks no row.
    if (overlay === CLEAR) return list.items;
    // A lead without a pending change stays the same object, so its row need not draw again.
    return list.items
      .filter((lead) => !overlay.gone.has(lead.id))
      .map((lead) =>
        !overlay.owners.has(lead.id) && !overlay.stages.has(lead.id)
          ? lead
          : {
              ...lead,
              ownerId: overlay.owners.get(lead.id) ?? lead.ownerId,
              stage: overlay.stages.has(lead.id) ? (overlay.stages.get(lead.id) ?? null) : lead.stage,
            },
      );
  }, [list, overlay]);

  // Picked rows stay picked while they are shown.
  const pickedShown = useMemo(() => {
    if (picked.size === 0) return [];
    const shownIds = new Set(rows.map((row) => row.id));
    return [...picked].filter((id) => shownIds.has(id));
  }, [picked, rows]);

  // The whole list starts again on a new filter, search or mode, with nothing picked.
  const restart = () => {
    setPicked(new Set());
    setNotesOf(null);
  };

  /** Shows a change at once, sends it, and takes the re-read list as the truth. */
  const change = async (show: (o: Overlay) => Overlay, command: () => Promise<unknown>) => {
    setOverlay(show);
    await run(command);
    try {
      await reload();
    } finally {
      setOverlay(CLEAR);
    }
  };
  const hide = (ids: string[], command: () => Promise<unknown>) => {
    setPicked((now) => new Set([...now].filter((id) => !ids.includes(id))));
    return change((o) => ({ ...o, gone: new Set([...o.gone, ...ids]) }), command);
  };
  const archive = (ids: string[]) => hide(ids, () => (archived ? leadsApi.unarchiveLeads(ids) : leadsApi.archiveLeads(ids)));
  const remove = (ids: string[]) => hide(ids, () => leadsApi.removeLeads(ids));
  const assign = (ids: string[], owner: string) =>
    change((o) => ({ ...o, owners: new Map([...o.owners, ...ids.map((id) => [id, owner] as const)]) }), () => leadsApi.assignLeads(ids, owner));
  const mark = (ids: string[], marking: Mark) => {
    const stages = new Map(rows.filter((row) => ids.includes(row.id)).map((row) => [row.id, markedStage(row.stage, marking)] as const));
    return change((o) => ({ ...o, stages: new Map([...o.stages, ...stages]) }), () => inChunks(ids, MARKS_A_CALL, (some) => stagesApi.setLeadMarks(some, marking)));
  };

  // The filters are drawn again when they change, not with each page of leads that arrives.
  const groups = useMemo(
    () =>
      filterGroups({
        filters,
        archived,
        counts: counts.state === "ready" ? counts.data : null,
        archivedCount: archivedPage.state === "ready" ? archivedPage.data.total : null,
        members,
        leadTags: leadTags.state === "ready" ? leadTags.data : [],
        companyTags: companyTags.state === "ready" ? companyTags.data : [],
      }),
    [filters, archived, counts, archivedPage, members, leadTags, companyTags],
  );
  const onGroup = (group: IconedGroup) => {
    const values = group.kind === "multiple" ? group.values : [];
    restart();
    if (group.key === "tiers") {
      const next = statusChanged({ archived, filters }, values);
      setArchived(next.archived);
      setFilters(next.filters);
      return;
    }
    setFilters({ ...filters, [group.key as keyof LeadFilters]: values });
  };
  const clearFilters = () => {
    restart();
    setFilters(NO_FILTERS);
  };

  // One set of row handlers for the list's life, reading the latest state, so rows need not redraw.
  const latest = useRef({ open, archive, remove, assign, onGroup });
  latest.current = { open, archive, remove, assign, onGroup };
  const tools = useMemo<ToolHandlers>(
    () => ({
      type: (text) => {
        setPicked(new Set());
        setNotesOf(null);
        setTyped(text);
      },
      filter: (group) => latest.current.onGroup(group),
      add: () => setAdding(true),
    }),
    [],
  );
  const handlers = useMemo<RowHandlers>(
    () => ({
      pick: (id, on) => setPicked((now) => (on ? new Set([...now, id]) : new Set([...now].filter((other) => other !== id)))),
      open: (lead) => latest.current.open(lead),
      toggleNotes: (id) => setNotesOf((now) => (now === id ? null : id)),
      archive: (id) => void latest.current.archive([id]),
      remove: (id) => void latest.current.remove([id]),
      assign: (id, owner) => void latest.current.assign([id], owner),
    }),
    [],
  );
  const tagNames = useMemo(() => new Map((leadTags.state === "ready" ? leadTags.data : []).map((tag) => [tag.id, tag.name])), [leadTags]);

  const total = list.state === "ready" ? (list.total ?? rows.length) : 0;
  const hiddenByFilters = !archived && list.state === "ready" && every.state === "ready" ? every.data.all - total : 0;

  return (
    <div hidden={hidden} className="flex min-h-full flex-col">
      <ListTools hidden={hidden} typed={typed} groups={groups} handlers={tools} />
      {list.state === "loading" && (
        <div role="status" aria-label="Loading leads" className="flex flex-col gap-2 p-3">
          <Skeleton className="h-10" />
          <Skeleton className="h-10" />
          <Skeleton className="h-10" />
        </div>
      )}
      {list.state === "failed" && <LoadFailure what="the leads" />}
      {list.state === "ready" && (
        <>
          <ListHeader
            rows={rows}
            picked={pickedShown}
            setPicked={(ids) => setPicked(new Set(ids))}
            total={total}
            line={archived ? "Left out of runs and the review until unarchived. Oldest added first." : `${filterDescription(filters)} In the order a run checks them.`}
            archived={archived}
            admin={admin}
            members={members}
            actions={{ archive, remove, assign, mark }}
          />
          {total === 0 && rows.length === 0 ? (
            <p className="px-6 py-10 text-center text-ui text-mute">{emptyLine(filters, search, archived)}</p>
          ) : (
            <VirtualRows rows={rows}>
              {(lead) => (
                <LeadRow
                  lead={lead}
                  archived={archived}
                  admin={admin}
                  members={members}
                  tagNames={tagNames}
                  anyPicked={pickedShown.length > 0}
                  picked={picked.has(lead.id)}
                  notesOpen={notesOf === lead.id}
                  handlers={handlers}
                />
              )}
            </VirtualRows>
          )}
          {list.next !== null && <MoreSentinel next={list.next} more={more} />}
          <HiddenByFilters hidden={hiddenByFilters} onClear={clearFilters} counted={(n) => leadsCount(n)} />
        </>
      )}
      {adding && <AddLeadsDialog onClose={() => setAdding(false)} />}
    </div>
  );
}

type ToolHandlers = { type: (text: string) => void; filter: (group: IconedGroup) => void; add: () => void };

// The search, the filters and the add button, in the header and above the list.
const ListTools = memo(function ListTools({ hidden, typed, groups, handlers }: { hidden: boolean; typed: string; groups: IconedGroup[]; handlers: ToolHandlers }) {
  return (
    <>
      {!hidden && (
        <HeaderEnd>
          <FindBox value={typed} onChange={handlers.type} />
          <FilterMenu groups={groups} onChange={handlers.filter} />
          <Button variant="primary" icon="plus" onClick={handlers.add}>
            Add leads
          </Button>
        </HeaderEnd>
      )}
      <div className="px-3 pt-2 empty:hidden">
        <FilterChips groups={groups} onChange={handlers.filter} />
      </div>
    </>
  );
});

/**
 * Only the rows near the visible part of the view are drawn, each measured as it is drawn, in runs in
 * the list's flow: the rows drawn change only when the view nears a run not drawn yet.
 */
function VirtualRows({ rows, children }: { rows: Lead[]; children: (lead: Lead) => React.ReactNode }) {
  const { list, virtual, drawn, flowStyle, before } = useNearRows<HTMLUListElement>({ items: rows, estimate: 49, key: (index) => rows[index].id, block: 16 });
  return (
    <ul ref={list} aria-label="Leads" data-list data-loaded={rows.length} className="near-rows relative px-1" style={flowStyle}>
      {drawn.map((at, k) => (
        <li key={at.key} data-index={at.index} data-lead={rows[at.index].id} ref={virtual.measureElement} style={k === 0 ? { marginTop: before } : undefined} className="group relative flex flex-col border-b border-divider focus-within:z-20 hover:z-10">
          {children(rows[at.index])}
        </li>
      ))}
      <ListTips of={list} />
    </ul>
  );
}

type Actions = {
  archive: (ids: string[]) => Promise<void>;
  remove: (ids: string[]) => Promise<void>;
  assign: (ids: string[], owner: string) => Promise<void>;
  mark: (ids: string[], mark: Mark) => Promise<void>;
};

function ListHeader({ rows, picked, setPicked, total, line, archived, admin, members, actions }: {
  rows: Lead[];
  picked: string[];
  setPicked: (ids: string[]) => void;
  total: number;
  line: string;
  archived: boolean;
  admin: boolean;
  members: Member[];
  actions: Actions;
}) {
  const all = rows.length > 0 && rows.every((row) => picked.includes(row.id));
  const n = picked.length;
  return (
    <div data-list-header className="sticky top-0 z-10 flex min-h-11 items-center gap-3 border-b border-hairline bg-canvas-elevated px-3 py-1.5">
      <input
        type="checkbox"
        aria-label="Select all leads loaded"
        disabled={rows.length === 0}
        checked={all}
        onChange={() => setPicked(all ? [] : rows.map((row) => row.id))}
        className="size-4 shrink-0"
      />
      {n > 0 ? (
        <span className="text-ui font-medium text-ink">{n} selected</span>
      ) : (
        <span className="min-w-0 flex-1">
          <span className="text-ui font-medium text-ink">{leadsCount(total)}</span>
          <span className="ms-2 text-ui text-mute">{line}</span>
        </span>
      )}
      {n > 0 && (
        <span className="ms-auto flex flex-wrap items-center gap-2">
          {!archived && (
            <>
              <Button onClick={() => void actions.mark(picked, "messaged")}>I sent {n} the first message</Button>
              <Button onClick={() => void actions.mark(picked, "converted")}>Mark {n} converted</Button>
            </>
          )}
          {admin && (
            <Select
              label="Assign the picked leads to"
              placeholder="Assign to…"
              value={null}
              options={members.map((member) => ({ value: member.userId, label: member.name }))}
              onChange={(owner) => void actions.assign(picked, owner)}
            />
          )}
          <Button icon={archived ? "unarchive" : "archive"} onClick={() => void actions.archive(picked)}>
            {archived ? `Unarchive ${n}` : `Archive ${n}`}
          </Button>
          <Button icon="trash" onClick={() => void actions.remove(picked)}>
            Delete {n}
          </Button>
        </span>
      )}
    </div>
  );
}

type RowHandlers = {
  pick: (id: string, on: boolean) => void;
  open: (lead: Lead) => void;
  toggleNotes: (id: string) => void;
  archive: (id: string) => void;
  remove: (id: string) => void;
  assign: (id: string, owner: string) => void;
};

const LeadRow = memo(function LeadRow({ lead, archived, admin, members, tagNames, anyPicked, picked, notesOpen, handlers }: {
  lead: Lead;
  archived: boolean;
  admin: boolean;
  members: Member[];
  tagNames: Map<string, string>;
  anyPicked: boolean;
  picked: boolean;
  notesOpen: boolean;
  handlers: RowHandlers;
}) {
  const name = leadName(lead.name, lead.linkedinUrl);
  const owner = members.find((member) => member.userId === lead.ownerId);
  const names = lead.tagIds.map((id) => tagNames.get(id)).filter((tag): tag is string => tag !== undefined);
  // The list's item is the row's box (its lead, its border, the group its hover shows): a row is an
  // element fewer for every lead drawn while the list scrolls.
  return (
    <>
      {/* Narrow, the lead's name and line take the row's first line and wrap; the rest goes below. */}
      <div className="flex min-h-12 items-center gap-2 px-2 @max-[44em]/view:flex-wrap">
        <input
          type="checkbox"
          aria-label={`Select ${name}`}
          checked={picked}
          onChange={(e) => handlers.pick(lead.id, e.target.checked)}
          className={cx("size-4 shrink-0", !anyPicked && !picked && "row-check")}
        />
        <button type="button" data-open onClick={() => handlers.open(lead)} className="flex min-w-0 flex-1 items-center gap-2 py-1.5 text-start @max-[44em]/view:basis-[calc(100%-1.5rem)] @max-[44em]/view:flex-wrap">
          {lead.stage ? <StageMark stage={lead.stage} inList /> : <span className="w-3.5 shrink-0" />}
          <Avatar name={name} picture={lead.pictureUrl} size="sm" />
          <bdi className="max-w-[45%] shrink-0 truncate text-body-md font-medium text-ink @max-[44em]/view:max-w-full @max-[44em]/view:whitespace-normal @max-[44em]/view:[overflow-wrap:anywhere]">{name}</bdi>
          <bdi className="min-w-0 truncate text-ui text-mute @max-[44em]/view:basis-full @max-[44em]/view:whitespace-normal @max-[44em]/view:[overflow-wrap:anywhere]">{leadLine(lead, address)}</bdi>
        </button>
        <NameChips names={names} />
        {/* The actions sit in the row itself, side by side (each after the first takes the row's gap back),
            and show only with the row's hover or focus: a box to hold and fade them would be another
            element and layer in every row drawn. */}
        <IconButton inList size="sm" icon="link" label={`${name} on LinkedIn`} onClick={() => void run(() => visitsApi.openLinkedin(lead.linkedinUrl))} />
        <IconButton inList size="sm" icon="file" label={`Notes about ${name}`} pressed={notesOpen} onClick={() => handlers.toggleNotes(lead.id)} className="-ms-2" />
        <IconButton inList size="sm" icon={archived ? "unarchive" : "archive"} label={archived ? `Unarchive ${name}` : `Archive ${name}`} onClick={() => handlers.archive(lead.id)} className="-ms-2" />
        <IconButton inList size="sm" icon="trash" label={`Delete ${name}`} onClick={() => handlers.remove(lead.id)} className="-ms-2" />
        <Owner lead={lead} admin={admin} members={members} owner={owner} assign={(to) => handlers.assign(lead.id, to)} />
        <span tabIndex={0} data-tip={`Added ${dateAndTime(lead.createdAt)}`} className="w-14 shrink-0 text-end text-body-sm text-mute">
          {shortDate(lead.createdAt)}
        </span>
      </div>
      {notesOpen && <LeadNotes leadId={lead.id} name={name} className="px-10 pb-3" />}
    </>
  );
});

function Owner({ lead, admin, members, owner, assign }: { lead: Lead; admin: boolean; members: Member[]; owner: Member | undefined; assign: (owner: string) => void }) {
  const face = owner ? <Avatar name={owner.name} tintKey={owner.userId} picture={pictureAddress(owner.userId, owner.pictureAt)} size="sm" /> : <span className="size-6 rounded-full border border-dashed border-hairline" />;
  if (admin) {
    return (
      <ChoicePicker
        look="bare"
        align="end"
        label={`Owned by ${owner?.name ?? "a former member"}: give to…`}
        placeholder="Give to…"
        value={lead.ownerId}
        choices={members.map((member) => ({ value: member.userId, label: member.name, icon: <Avatar name={member.name} tintKey={member.userId} picture={pictureAddress(member.userId, member.pictureAt)} size="xs" /> }))}
        onChange={assign}
        trigger={face}
      />
    );
  }
  if (!owner) return <span className="size-7 shrink-0" />;
  return (
    <span tabIndex={0} data-tip={`Owned by ${owner.name}`} className="inline-flex size-7 shrink-0 items-center justify-center">
      {face}
    </span>
  );
}

function filterGroups({ filters, archived, counts, archivedCount, members, leadTags, companyTags }: {
  filters: LeadFilters;
  archived: boolean;
  counts: import("../../ipc/generated").Counts | null;
  archivedCount: number | null;
  members: Member[];
  leadTags: { id: string; name: string }[];
  companyTags: { id: string; name: string }[];
}): IconedGroup[] {
  const status: IconedGroup = {
    key: "tiers",
    label: "Status",
    icon: "clock",
    kind: "multiple",
    values: archived ? ["archived"] : filters.tiers,
    options: [
      ...TIERS.map((tier) => ({ value: tier, label: TIER_WORDS[tier].name, count: counts ? tierCount(counts, tier) : null })),
      { value: "archived", label: "Archived", count: archivedCount },
    ],
  };
  if (archived) return [status];
  const bands = counts ? bandCounts(counts, filters.tiers) : null;
  const groups: IconedGroup[] = [
    status,
    { key: "importance", label: "Importance", icon: "alert", kind: "multiple", values: filters.importance, options: BANDS.map((band) => ({ value: band, label: BAND_WORDS[band].name, count: bands ? bands[band] : null })) },
    { key: "stages", label: "Stage", icon: "chevronRight", kind: "multiple", values: filters.stages, options: STAGE_FILTER_ORDER.map((stage) => ({ value: stage, label: STAGE_WORDS[stage].label })) },
  ];
  if (members.length > 0) {
    groups.push({ key: "owners", label: "Assignee", icon: "leads", kind: "multiple", values: filters.owners, options: members.map((member) => ({ value: member.userId, label: member.name })) });
  }
  if (leadTags.length > 0) {
    groups.push({ key: "leadTags", label: "Lead tag", icon: "tag", kind: "multiple", values: filters.leadTags, options: leadTags.map((tag) => ({ value: tag.id, label: tag.name })) });
  }
  if (companyTags.length > 0) {
    groups.push({ key: "companyTags", label: "Company tag", icon: "building", kind: "multiple", values: filters.companyTags, options: companyTags.map((tag) => ({ value: tag.id, label: tag.name })) });
  }
  return groups;
}
