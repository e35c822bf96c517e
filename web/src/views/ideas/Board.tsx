import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type Active,
  type Announcements,
  type CollisionDetection,
  type DragEndEvent,
  type KeyboardCoordinateGetter,
  type Over as DndOver,
} from "@dnd-kit/core";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { GrowingText } from "../../components/fields";
import { InlineText } from "../../editor/InlineText";
import { Select } from "../../components/menus";
import { PresenceFaces } from "../../components/PresenceFaces";
import { useOptimisticRows } from "../../components/rows";
import type { Idea, IdeaGroup } from "../../ipc/generated";
import { usePaged, useLoad } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { dateAndTime, shortDate } from "../../lib/format";
import { useWindow } from "../../components/window";
import { ContentTagPicker, useContentTags } from "../../domains/tags/ContentTagPicker";
import { ideasApi } from "../../api/ideas";
import { columnCount, dropTarget, placed, reordered, sentences, spoken, type Over, type Placement } from "./drag";
import { IssueChip, PlaceRing } from "./marks";
import { cardAt, columnAt, steppedCentre, type Box, type Placed } from "./targets";
import { titleAndRest } from "./text";

// A move stays shown this long after the server took it, so that the refetch arrives first.
const KEPT_MS = 1500;
const SEARCH_MS = 300;
const TOPICS = ["ideas", "issues", "content-tags", "refs"] as const;
const NO_IDEAS: readonly Idea[] = [];
const NO_GROUPS: readonly IdeaGroup[] = [];

export type BoardFilter = { search: string; tag: string | null };

const cardKey = (id: string) => `idea:${id}`;
const columnKey = (id: string) => `group:${id}`;

type CardData = { type: "card"; groupId: string; idea: Idea };
type ColumnData = { type: "column"; group: IdeaGroup };
const dataOf = (thing: Active | DndOver | null) => (thing?.data.current ?? null) as CardData | ColumnData | null;

/** What each column shows now, for the drop rules: its cards and its count. */
type Shown = Map<string, { cards: readonly Idea[]; count: number }>;

// A press in a focused text entry selects text; it never starts a drag.
function inFocusedEntry(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  const entry = el?.closest?.("input, textarea, select, [contenteditable='true']");
  return !!entry && (entry === document.activeElement || entry.contains(document.activeElement));
}

class BoardPointerSensor extends PointerSensor {
  static activators = [
    {
      eventName: "onPointerDown" as const,
      handler: ({ nativeEvent }: ReactPointerEvent) => nativeEvent.isPrimary && nativeEvent.button === 0 && !inFocusedEntry(nativeEvent.target),
    },
  ];
}

const boxOf = (rect: { left: number; top: number; width: number; height: number }): Box => ({ left: rect.left, top: rect.top, width: rect.width, height: rect.height });

function placedOf(containers: Parameters<CollisionDetection>[0]["droppableContainers"], rects: Parameters<CollisionDetection>[0]["droppableRects"], keep: (data: CardData | ColumnData | null) => boolean): Placed[] {
  return containers.flatMap((container) => {
    const rect = rects.get(container.id);
    const data = (container.data.current ?? null) as CardData | ColumnData | null;
    return rect && keep(data) ? [{ id: String(container.id), rect: boxOf(rect) }] : [];
  });
}

/** The cards a column shows, where they are now: read from the page, so cards need no drop target each. */
function cardsIn(groupId: string): Placed[] {
  const column = document.querySelector(`[data-column="${CSS.escape(groupId)}"]`);
  if (!column) return [];
  return [...column.querySelectorAll<HTMLElement>("[data-card]")].map((el) => ({ id: el.dataset.card ?? "", rect: boxOf(el.getBoundingClientRect()) }));
}

const groupOf = (columnId: string) => columnId.slice("group:".length);

/**
 * Columns first, the one under the point or else the nearest; for a card, then the column's nearest
 * card, or its end, kept in `pointing` since only columns are drop targets.
 */
function detector(pointing: { current: Over | null }): CollisionDetection {
  return ({ active, collisionRect, droppableRects, droppableContainers, pointerCoordinates }) => {
    const point = pointerCoordinates ?? { x: collisionRect.left + collisionRect.width / 2, y: collisionRect.top + collisionRect.height / 2 };
    const columns = placedOf(droppableContainers, droppableRects, (data) => data?.type === "column");
    const column = columnAt(point, columns);
    if (column === null) {
      pointing.current = null;
      return [];
    }
    if (dataOf(active)?.type === "card") {
      const groupId = groupOf(column);
      const card = cardAt(point, cardsIn(groupId));
      pointing.current = card === null ? { kind: "end", groupId } : { kind: "card", id: card, groupId };
    }
    return [{ id: column }];
  };
}

/** The arrows carry a dragged thing to the next column sideways, or to the next card up or down. */
const arrows: KeyboardCoordinateGetter = (event, { context }) => {
  const { collisionRect, droppableRects, droppableContainers, active } = context;
  if (!collisionRect) return;
  const at = { x: collisionRect.left + collisionRect.width / 2, y: collisionRect.top + collisionRect.height / 2 };
  const columns = placedOf([...droppableContainers.values()], droppableRects, (data) => data?.type === "column");
  const isColumn = active !== null && String(active).startsWith("group:");
  if (isColumn && event.code !== "ArrowRight" && event.code !== "ArrowLeft") return;
  const next = steppedCentre(event.code, at, columns, (column) => cardsIn(groupOf(column)));
  if (!next) return;
  event.preventDefault();
  return { x: next.x - collisionRect.width / 2, y: next.y - collisionRect.height / 2 };
};

export function Board({ filter, setFilter, onOpen }: { filter: BoardFilter; setFilter: (filter: BoardFilter) => void; onOpen: (id: string) => void }) {
  const [groupsLoad, reloadGroups] = useLoad(ideasApi.ideaGroups, "idea-groups", { topics: ["ideas"] });
  const groups = useOptimisticRows(groupsLoad.state === "ready" ? groupsLoad.data : NO_GROUPS, (group) => group.id, reloadGroups);
  const [tags] = useContentTags();
  const [typed, setTyped] = useState(filter.search);
  // The search goes out a moment after the typing stops, onto the filter as it is then: a tag chosen
  // in that moment stays chosen.
  const filterNow = useRef(filter);
  filterNow.current = filter;
  useEffect(() => {
    const timer = setTimeout(() => {
      const search = typed.trim();
      const now = filterNow.current;
      if (search !== now.search) setFilter({ ...now, search });
    }, SEARCH_MS);
    return () => clearTimeout(timer);
  }, [typed]);
  const [boxIn, setBoxIn] = useState<string | null>(null);
  const [placements, setPlacements] = useState<Placement<Idea>[]>([]);
  const [order, setOrder] = useState<{ key: number; ids: string[] } | null>(null);
  const [overColumn, setOverColumn] = useState<string | null>(null);
  const [dragged, setDragged] = useState<CardData | ColumnData | null>(null);
  const shown = useRef<Shown>(new Map());
  const nextKey = useRef(1);
  const pointing = useRef<Over | null>(null);
  const detect = useMemo(() => detector(pointing), []);

  const sorted = useMemo(() => [...groups.rows].sort((a, b) => a.position - b.position), [groups.rows]);
  const columns = useMemo(() => {
    if (!order) return sorted;
    const byId = new Map(sorted.map((group) => [group.id, group]));
    const listed = order.ids.flatMap((id) => byId.get(id) ?? []);
    return [...listed, ...sorted.filter((group) => !order.ids.includes(group.id))];
  }, [sorted, order]);
  const filtered = filter.search.length > 0 || filter.tag !== null;

  const report = useCallback((groupId: string, cards: readonly Idea[], count: number) => {
    shown.current.set(groupId, { cards, count });
  }, []);

  const ideaName = (id: string) => {
    for (const { cards } of shown.current.values()) {
      const found = cards.find((card) => card.id === id);
      if (found) return spoken({ idea: titleAndRest(found.body).title });
    }
    return spoken(null);
  };
  const columnName = (groupId: string) => spoken(columns.some((g) => g.id === groupId) ? { column: columns.find((g) => g.id === groupId)!.name } : null);
  const nameOf = (thing: Active | DndOver | null): string => {
    const data = dataOf(thing);
    if (!data) return spoken(null);
    return data.type === "card" ? spoken({ idea: titleAndRest(data.idea.body).title }) : spoken({ column: data.group.name });
  };
  const pointedName = (to: Over) => (to.kind === "card" ? ideaName(to.id) : columnName(to.groupId));
  const cardTarget = (active: Active) => {
    const data = dataOf(active);
    const to = pointing.current;
    if (data?.type !== "card" || !to) return null;
    const cards = shown.current.get(data.groupId)?.cards ?? [];
    const from = { groupId: data.groupId, index: cards.findIndex((card) => card.id === data.idea.id) };
    return dropTarget(from, to, (g) => shown.current.get(g)?.cards ?? [], (g) => shown.current.get(g)?.count ?? 0);
  };
  const columnTarget = (active: Active, over: DndOver | null) => {
    const data = dataOf(active);
    const to = dataOf(over);
    if (data?.type !== "column" || to?.type !== "column" || to.group.id === data.group.id) return null;
    return reordered(columns.map((group) => group.id), data.group.id, to.group.id);
  };

  // What a screen reader heard last of where the dragged thing is; a card's place changes between
  // cards of one column, which is no change of drop target, so it is told from each move.
  const told = useRef<string | null>(null);
  const overSentence = (active: Active, over: DndOver | null) => {
    const card = dataOf(active)?.type === "card";
    const to = card ? pointing.current : over ? { kind: "end" as const, groupId: groupOf(String(over.id)) } : null;
    const key = to ? (to.kind === "card" ? `card:${to.id}` : `end:${to.groupId}`) : "away";
    const own = card ? to?.kind === "card" && to.id === (dataOf(active) as CardData).idea.id : to?.groupId === (dataOf(active) as ColumnData | null)?.group.id;
    if (key === told.current) return undefined;
    // Over its own place before it has moved there is nothing new to tell.
    if (told.current === null && own) {
      told.current = key;
      return undefined;
    }
    told.current = key;
    return to ? sentences.over(nameOf(active), card ? pointedName(to) : columnName(to.groupId)) : sentences.away(nameOf(active));
  };
  const announcements: Announcements = {
    onDragStart: ({ active }) => {
      told.current = null;
      return sentences.picked(nameOf(active));
    },
    onDragMove: ({ active, over }) => overSentence(active, over),
    onDragOver: ({ active, over }) => overSentence(active, over),
    onDragEnd: ({ active, over }) => {
      const column = dataOf(active)?.type === "column";
      const moves = column ? columnTarget(active, over) : cardTarget(active);
      const to = pointing.current;
      if (!moves) return sentences.stayed(nameOf(active));
      return sentences.dropped(nameOf(active), column || !to ? nameOf(over) : pointedName(to));
    },
    onDragCancel: ({ active }) => sentences.cancelled(nameOf(active)),
  };

  const moveCard = async (idea: Idea, to: { groupId: string; index: number }) => {
    const key = nextKey.current++;
    setPlacements((now) => [...now.filter((p) => p.idea.id !== idea.id), { key, idea: { ...idea, groupId: to.groupId }, groupId: to.groupId, index: to.index }]);
    const drop = () => setPlacements((now) => now.filter((p) => p.key !== key));
    const ok = await run(() => ideasApi.moveIdea(idea.id, to.groupId, to.index));
    if (ok) setTimeout(drop, KEPT_MS);
    else drop();
  };
  const moveColumns = async (ids: string[]) => {
    const key = nextKey.current++;
    setOrder({ key, ids });
    const drop = () => setOrder((now) => (now?.key === key ? null : now));
    const ok = await run(() => ideasApi.orderIdeaGroups(ids));
    if (ok) setTimeout(drop, KEPT_MS);
    else drop();
  };

  const dragEnd = ({ active, over }: DragEndEvent) => {
    setDragged(null);
    setOverColumn(null);
    const data = dataOf(active);
    if (data?.type === "card") {
      const to = cardTarget(active);
      if (to) void moveCard(data.idea, to);
    } else if (data?.type === "column") {
      const ids = columnTarget(active, over);
      if (ids) void moveColumns(ids);
    }
  };

  const sensors = useSensors(
    useSensor(BoardPointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: arrows, keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space"] } }),
  );

  const addGroup = (name: string) => {
    const pending: IdeaGroup = { id: `pending:${Date.now()}`, name, position: Math.max(0, ...groups.rows.map((g) => g.position)) + 1, ideas: 0, createdAt: Date.now() };
    return groups.add(pending, () => ideasApi.addIdeaGroup(name));
  };

  const tagOptions = tags.state === "ready" ? [{ value: "", label: "Any tag" }, ...tags.data.map((tag) => ({ value: tag.id, label: tag.name }))] : [];

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex shrink-0 flex-wrap items-center gap-2 border-b border-hairline px-3 py-2">
        <input
          type="search"
          aria-label="Search ideas"
          placeholder="Search ideas"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          className="h-7 w-56 max-w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 text-ui text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
        />
        {tags.state === "ready" && tags.data.length > 0 && (
          <Select label="Tag" value={filter.tag ?? ""} options={tagOptions} onChange={(value) => setFilter({ ...filter, tag: value === "" ? null : value })} />
        )}
        <div className="flex-1" />
        <Button variant="primary" icon="plus" disabled={columns.length === 0} onClick={() => setBoxIn(columns[0]?.id ?? null)}>
          New idea
        </Button>
      </div>
      {groupsLoad.state === "loading" && <Skeleton label="Loading the ideas" className="m-3 h-40" />}
      {groupsLoad.state === "failed" && <LoadFailure what="the ideas" />}
      {groupsLoad.state === "ready" && (
        <DndContext
          sensors={sensors}
          collisionDetection={detect}
          accessibility={{ announcements }}
          onDragStart={({ active }) => {
            pointing.current = null;
            setDragged(dataOf(active));
          }}
          onDragOver={({ active, over }) => setOverColumn(dataOf(active)?.type === "card" && over ? groupOf(String(over.id)) : null)}
          onDragEnd={dragEnd}
          onDragCancel={() => {
            setDragged(null);
            setOverColumn(null);
          }}
        >
          {/* Narrow, the groups go one below the other and the board scrolls up and down. */}
          <div className="flex min-h-0 flex-1 items-start gap-3 overflow-x-auto p-3 @max-[44em]/view:flex-col @max-[44em]/view:items-stretch @max-[44em]/view:overflow-x-hidden @max-[44em]/view:overflow-y-auto">
          <div role="list" aria-label="The board" className="flex h-full items-start gap-3 @max-[44em]/view:h-auto @max-[44em]/view:flex-col @max-[44em]/view:items-stretch">
            {columns.map((group, place) => (
              <Column
                key={group.id}
                group={group}
                place={place}
                columns={columns.length}
                filter={filter}
                filtered={filtered}
                placements={placements}
                boxOpen={boxIn === group.id}
                setBoxIn={setBoxIn}
                highlighted={overColumn === group.id}
                dimmed={dragged?.type === "column" && dragged.group.id === group.id}
                rename={groups.update}
                remove={groups.hide}
                only={columns.length <= 1}
                report={report}
                onOpen={onOpen}
              />
            ))}
          </div>
            <NewGroup add={addGroup} />
          </div>
          <DragOverlay dropAnimation={null}>
            {dragged?.type === "card" ? <CardFace idea={dragged.idea} /> : dragged?.type === "column" ? <ColumnFace name={dragged.group.name} /> : null}
          </DragOverlay>
        </DndContext>
      )}
    </div>
  );
}

function CardFace({ idea }: { idea: Idea }) {
  const { title, rest } = titleAndRest(idea.body);
  return (
    <div className="w-72 rounded-lg border border-hairline bg-canvas-elevated p-3 shadow-lg">
      <bdi className="line-clamp-3 text-body-md font-medium text-ink [overflow-wrap:anywhere]">{title}</bdi>
      {rest && <p className="line-clamp-2 text-ui whitespace-pre-line text-mute [overflow-wrap:anywhere]">{rest}</p>}
    </div>
  );
}

function ColumnFace({ name }: { name: string }) {
  return <div className="w-72 rounded-lg border border-hairline bg-canvas-elevated px-3 py-2 text-body-md font-medium text-ink shadow-lg">{name}</div>;
}

type ColumnProps = {
  group: IdeaGroup;
  place: number;
  columns: number;
  filter: BoardFilter;
  filtered: boolean;
  placements: readonly Placement<Idea>[];
  boxOpen: boolean;
  setBoxIn: (groupId: string | null) => void;
  highlighted: boolean;
  dimmed: boolean;
  rename: (key: string, patch: (group: IdeaGroup) => IdeaGroup, action: () => Promise<unknown>) => Promise<boolean>;
  remove: (key: string, action: () => Promise<unknown>) => Promise<boolean>;
  only: boolean;
  report: (groupId: string, cards: readonly Idea[], count: number) => void;
  onOpen: (id: string) => void;
};

// Kept from drawing again while a drag moves elsewhere: a column of 500 cards is costly.
const Column = memo(function Column({ group, place, columns, filter, filtered, placements, boxOpen, setBoxIn, highlighted, dimmed, rename, remove, only, report, onOpen }: ColumnProps) {
  const setBoxOpen = useCallback((open: boolean) => setBoxIn(open ? group.id : null), [setBoxIn, group.id]);
  const pending = group.id.startsWith("pending:");
  const { account } = useWindow();
  const [page, more, reload] = usePaged(
    async (from) => {
      if (pending) return { items: [] as Idea[], next: null };
      const answer = await ideasApi.ideas({ group: group.id, tag: filter.tag, search: filter.search.length > 0 ? filter.search : null }, from === null ? null : String(from));
      return { items: answer.ideas, next: answer.next };
    },
    { group: group.id, tag: filter.tag, search: filter.search },
    { id: (idea) => idea.id, topics: TOPICS },
  );
  const rows = useOptimisticRows(page.state === "ready" ? page.items : NO_IDEAS, (idea) => idea.id, reload);
  const cards = placed(rows.rows, group.id, placements);
  const adding = rows.rows.filter((idea) => rows.isAdded(idea.id)).length;
  const count = columnCount(filtered, cards.length, group.ideas, adding);
  report(group.id, cards, count);

  const drop = useDroppable({ id: columnKey(group.id), data: { type: "column", group } satisfies ColumnData, disabled: pending });
  const drag = useDraggable({ id: columnKey(group.id), data: { type: "column", group } satisfies ColumnData, disabled: pending });

  const addIdea = (body: string) => {
    const me = account.state === "signed-in" ? account.user.id : "";
    const now = Date.now();
    const idea: Idea = { id: `pending:${now}`, groupId: group.id, position: 0, body, createdBy: me, tags: [], refIds: [], issues: [], createdAt: now, updatedAt: now };
    return rows.add(idea, () => ideasApi.addIdea({ body, groupId: group.id, tagIds: [], refIds: [] }), "start");
  };

  return (
    <div
      ref={drop.setNodeRef}
      role="listitem"
      aria-label={group.name}
      data-column={group.id}
      className={cx("group/column flex max-h-full w-72 shrink-0 flex-col rounded-xl bg-hairline-soft @max-[44em]/view:max-h-none @max-[44em]/view:w-full", highlighted && "ring-2 ring-accent", dimmed && "opacity-40")}
    >
      {/* The pointer drags the column by its whole header; the keyboard by its handle, the ring. */}
      <header ref={drag.setNodeRef} onPointerDown={pointerOf(drag.listeners)} className="flex items-center gap-1.5 px-2 pt-2 pb-1">
        <button
          ref={drag.setActivatorNodeRef}
          type="button"
          {...drag.attributes}
          onKeyDown={keysOf(drag.listeners)}
          aria-label={`The column ${group.name}`}
          aria-roledescription="column"
          className="inline-flex shrink-0 cursor-grab rounded-full"
        >
          <PlaceRing place={place} columns={columns} />
        </button>
        <div className="min-w-0 flex-1">
          <InlineText
            label="The group's name"
            value={group.name}
            className="w-full font-medium"
            save={(name) => rename(group.id, (g) => ({ ...g, name }), () => ideasApi.renameIdeaGroup(group.id, name))}
          />
        </div>
        <span data-count className="text-ui text-mute tabular-nums">
          {count}
        </span>
        {!pending && (
          <span className="flex opacity-0 group-focus-within/column:opacity-100 group-hover/column:opacity-100">
            <IconButton icon="plus" size="sm" label={`A new idea in ${group.name}`} onClick={() => setBoxOpen(true)} />
            <IconButton
              icon="trash"
              size="sm"
              label={`Remove ${group.name}`}
              hint="Its ideas go to the bottom of the first group left. The board keeps at least one group."
              disabled={only}
              onClick={() => void remove(group.id, () => ideasApi.removeIdeaGroup(group.id))}
            />
          </span>
        )}
      </header>
      <div className="flex min-h-12 flex-col gap-2 overflow-y-auto px-2 pb-2">
        {boxOpen ? <NewIdeaBox name={group.name} add={addIdea} close={() => setBoxOpen(false)} /> : null}
        {page.state === "loading" && <Skeleton label="Loading the ideas" className="h-16" />}
        {page.state === "failed" && <LoadFailure what="its ideas" />}
        {page.state === "ready" && (
          <ol aria-label={`Ideas in ${group.name}`} className="flex flex-col gap-2">
            {cards.map((idea) => (
              <Card key={idea.id} idea={idea} groupId={group.id} pending={rows.isAdded(idea.id)} hide={rows.hide} onOpen={onOpen} />
            ))}
          </ol>
        )}
        {page.state === "ready" && page.next !== null && (
          <>
            <MoreSentinel next={page.next} more={more} />
            <Skeleton label="Loading more ideas" className="h-16" />
          </>
        )}
        {!boxOpen && !pending && (
          <button type="button" onClick={() => setBoxOpen(true)} className="flex h-8 items-center gap-1.5 rounded-md px-2 text-ui text-mute hover:bg-hairline hover:text-ink">
            New idea
          </button>
        )}
      </div>
    </div>
  );
});

function NewIdeaBox({ name, add, close }: { name: string; add: (body: string) => Promise<boolean>; close: () => void }) {
  const [text, setText] = useState("");
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => box.current?.focus(), []);
  const submit = () => {
    const body = text.trim();
    if (body.length === 0) return;
    setText("");
    void add(body).then((ok) => {
      if (!ok) setText((now) => (now.length === 0 ? body : now));
    });
  };
  return (
    <GrowingText
      ref={box}
      singleLine
      label={`A new idea in ${name}`}
      placeholder="What's the idea? Enter adds it"
      value={text}
      onChange={setText}
      onSubmit={submit}
      onCancel={close}
      onBlur={() => {
        if (text.trim().length === 0) close();
      }}
      className="w-full rounded-lg border border-accent bg-canvas-elevated px-3 py-2 text-body-md text-ink placeholder:text-faint focus:outline-none focus:ring-1 focus:ring-focus"
    />
  );
}

// The drag library's listeners apart: the pointer's go on the whole item, the keyboard's on its handle.
type Listeners = ReturnType<typeof useDraggable>["listeners"];
const pointerOf = (listeners: Listeners) => listeners?.onPointerDown as React.PointerEventHandler | undefined;
const keysOf = (listeners: Listeners) => listeners?.onKeyDown as React.KeyboardEventHandler | undefined;

type CardProps = { idea: Idea; groupId: string; pending: boolean; hide: (key: string, action: () => Promise<unknown>) => Promise<boolean>; onOpen: (id: string) => void };

/** A card as a drag source; what it shows is drawn apart, so that a drag redraws only this. */
function Card({ idea, groupId, pending, hide, onOpen }: CardProps) {
  const data = useMemo(() => ({ type: "card", groupId, idea }) satisfies CardData, [groupId, idea]);
  const drag = useDraggable({ id: cardKey(idea.id), data, disabled: pending });
  const title = useMemo(() => titleAndRest(idea.body).title, [idea.body]);
  return (
    // The pointer drags and opens the card anywhere; the keyboard reaches it by its title, its handle.
    <li
      ref={drag.setNodeRef}
      onPointerDown={pointerOf(drag.listeners)}
      aria-label={title.length > 0 ? title : "Untitled idea"}
      data-card={idea.id}
      onClick={() => !pending && onOpen(idea.id)}
      className={cx(
        "group/card relative flex cursor-pointer flex-col gap-1.5 rounded-lg border border-hairline bg-canvas-elevated p-3 text-start",
        drag.isDragging && "opacity-40",
        pending && "opacity-60",
      )}
    >
      <button
        ref={drag.setActivatorNodeRef}
        type="button"
        {...drag.attributes}
        onKeyDown={keysOf(drag.listeners)}
        aria-roledescription="idea"
        className="rounded-sm pe-14 text-start"
      >
        {/* Clamped, long words broken: the card opens the whole idea. */}
        <bdi className="line-clamp-3 text-body-md font-medium text-ink [overflow-wrap:anywhere]">{title.length > 0 ? title : "Untitled idea"}</bdi>
      </button>
      <CardBody idea={idea} pending={pending} hide={hide} />
    </li>
  );
}

const CardBody = memo(function CardBody({ idea, pending, hide }: { idea: Idea; pending: boolean; hide: CardProps["hide"] }) {
  const { members } = useWindow();
  const { rest } = titleAndRest(idea.body);
  const chosen = idea.tags.map((tag) => tag.id);
  return (
    <>
      {rest && <p className="line-clamp-2 text-ui whitespace-pre-line text-mute [overflow-wrap:anywhere]">{rest}</p>}
      {idea.issues.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {idea.issues.map((issue) => (
            <IssueChip key={issue.id} issue={issue} members={members} />
          ))}
        </div>
      )}
      {idea.tags.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {idea.tags.map((tag) => (
            <span key={tag.id} className="rounded-full bg-hairline-soft px-2 text-body-sm text-body">
              <bdi>{tag.name}</bdi>
            </span>
          ))}
        </div>
      )}
      <div className="flex items-center gap-2">
        <PresenceFaces item={{ kind: "idea", id: idea.id }} members={members} />
        <span className="flex-1" />
        <Tooltip label={`Last edited ${dateAndTime(idea.updatedAt)}`}>
          <span tabIndex={-1} className="text-body-sm text-mute">
            {shortDate(idea.updatedAt)}
          </span>
        </Tooltip>
      </div>
      {!pending && (
        <div
          className="absolute end-2 top-2 flex rounded-full bg-canvas-elevated opacity-0 group-focus-within/card:opacity-100 group-hover/card:opacity-100"
          onClick={(event) => event.stopPropagation()}
          onPointerDown={(event) => event.stopPropagation()}
          onKeyDown={(event) => event.stopPropagation()}
        >
          <ContentTagPicker size="sm" chosen={chosen} onChange={(tagIds) => ideasApi.updateIdea(idea.id, { body: null, tagIds, refIds: null })} />
          <IconButton icon="trash" size="sm" label="Remove this idea" onClick={() => void hide(idea.id, () => ideasApi.removeIdea(idea.id))} />
        </div>
      )}
    </>
  );
});

function NewGroup({ add }: { add: (name: string) => Promise<boolean> }) {
  const [name, setName] = useState("");
  return (
    <div className="w-72 shrink-0 @max-[44em]/view:w-full">
      <input
        aria-label="A new group"
        placeholder="New group…"
        dir="auto"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            setName("");
          } else if (event.key === "Enter") {
            event.preventDefault();
            const typed = name.trim();
            if (typed.length === 0) return;
            setName("");
            void add(typed).then((ok) => {
              if (!ok) setName((now) => (now.length === 0 ? typed : now));
            });
          }
        }}
        className="h-9 w-full rounded-lg border border-dashed border-hairline bg-transparent px-3 text-ui text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
      />
    </div>
  );
}
