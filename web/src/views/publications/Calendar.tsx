import { useMemo, useRef, useState } from "react";
import { DndContext, DragOverlay, PointerSensor, useDraggable, useDroppable, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { z } from "zod";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { useLoad } from "../../ipc/hooks";
import { everyPage } from "../../ipc/pages";
import type { Listed } from "../../ipc/generated";
import { error, run } from "../../ipc/toasts";
import { calendarWeeks, dayText, parseDay, periodOf, periodTitle, sameDay, startOfDay, stepAnchor, WEEKDAY_HEADS, type CalendarView } from "../../lib/days";
import { clockTime, dateAndTime } from "../../lib/format";
import { useRemembered } from "../../lib/storage";
import { publicationsApi } from "../../api/publications";
import { dayChips, dropOn, shownTitle, TOO_SOON } from "./lists";
import { LIST_TOPICS, PillChoice } from "./PublicationRow";

const View = z.enum(["week", "month"]);

const VIEWS: { value: CalendarView; label: string }[] = [
  { value: "week", label: "Week" },
  { value: "month", label: "Month" },
];

/** Every scheduled publication of a period, all its pages. */
function scheduledIn(span: { after: number; before: number }): Promise<Listed[]> {
  return everyPage((from) =>
    publicationsApi.publications("scheduled", span, from).then((page) => ({ items: page.publications, next: page.next })),
  );
}

export default function Calendar({ open }: { open: (id: string) => void }) {
  const [view, setView] = useRemembered("scheduled-calendar", View, "week");
  const [anchor, setAnchor] = useState(() => startOfDay(Date.now()));
  const period = periodOf(view, anchor);
  const span = { after: period.after, before: period.before };
  const [loaded, reload] = useLoad(() => scheduledIn(span), ["scheduled-calendar", span], { topics: LIST_TOPICS });
  // A dropped chip shows on its new day until the list is read again or the move fails.
  const [moved, setMoved] = useState<ReadonlyMap<string, number>>(new Map());
  const [dragged, setDragged] = useState<Listed | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 6 } }));
  // Where the pointer was let go. The drag's own `over` is drawn a render behind the pointer, and on a
  // busy page it can still name a day the chip passed over on its way.
  const released = useRef<{ x: number; y: number } | null>(null);
  const watchRelease = () => {
    released.current = null;
    const seen = (e: PointerEvent) => {
      released.current = { x: e.clientX, y: e.clientY };
      window.removeEventListener("pointerup", seen, true);
    };
    window.addEventListener("pointerup", seen, true);
  };

  const rows = useMemo(() => {
    if (loaded.state !== "ready") return null;
    return loaded.data.map((row) => (moved.has(row.id) ? { ...row, scheduledAt: moved.get(row.id) ?? row.scheduledAt } : row));
  }, [loaded, moved]);
  const byDay = useMemo(() => {
    const days = new Map<string, Listed[]>();
    for (const row of rows ?? []) {
      if (row.scheduledAt === null) continue;
      const key = dayText(new Date(row.scheduledAt));
      days.set(key, [...(days.get(key) ?? []), row]);
    }
    return days;
  }, [rows]);

  const forget = (id: string) =>
    setMoved((now) => {
      const next = new Map(now);
      next.delete(id);
      return next;
    });

  const releasedOn = (): Date | null | undefined => {
    const at = released.current;
    if (!at) return undefined;
    // The lifted chip is drawn under the pointer: look through it.
    const cell = document
      .elementsFromPoint(at.x, at.y)
      .map((e) => e.closest<HTMLElement>("[data-day]"))
      .find((e) => e !== null);
    if (!cell || cell.hasAttribute("data-past")) return null;
    return parseDay(cell.dataset.day ?? "");
  };

  const drop = async (event: DragEndEvent) => {
    setDragged(null);
    const row = rows?.find((r) => r.id === event.active.id);
    const landed = releasedOn();
    const day = landed !== undefined ? landed : event.over ? parseDay(String(event.over.id)) : null;
    if (!row || row.scheduledAt === null || !day) return;
    const outcome = dropOn(day, row.scheduledAt, Date.now());
    if (outcome.kind === "same") return;
    if (outcome.kind === "past") {
      error(TOO_SOON);
      return;
    }
    setMoved((now) => new Map(now).set(row.id, outcome.at));
    const done = await run(() => publicationsApi.schedulePublication(row.id, outcome.at));
    if (done) await reload();
    forget(row.id);
  };

  const step = (by: -1 | 1) => setAnchor((now) => stepAnchor(view, now, by));
  const word = view === "week" ? "week" : "month";
  const today = startOfDay(Date.now());

  return (
    <div data-calendar={view} className="flex flex-col gap-3 p-4">
      <div className="flex flex-wrap items-center gap-2">
        <IconButton icon="chevronLeft" label={`The ${word} before`} onClick={() => step(-1)} />
        <Button onClick={() => setAnchor(startOfDay(Date.now()))}>Today</Button>
        <IconButton icon="chevronRight" label={`The ${word} after`} onClick={() => step(1)} />
        <h2 data-period-title className="text-section font-medium text-ink">
          {periodTitle(view, anchor)}
        </h2>
        <div className="flex-1" />
        <PillChoice
          label="Calendar view"
          value={view}
          options={VIEWS}
          onChange={setView}
        />
      </div>
      {loaded.state === "failed" ? (
        <LoadFailure what="what is scheduled" />
      ) : (
        <DndContext
          sensors={sensors}
          onDragStart={(event) => {
            watchRelease();
            setDragged(rows?.find((r) => r.id === event.active.id) ?? null);
          }}
          onDragCancel={() => setDragged(null)}
          onDragEnd={(event) => void drop(event)}
        >
          <div role="grid" aria-label={periodTitle(view, anchor)} className="grid grid-cols-7 overflow-hidden rounded-lg ring-1 ring-hairline">
            <div role="row" className="contents">
              {WEEKDAY_HEADS.map((head) => (
                <div key={head} role="columnheader" className="border-b border-hairline px-2 py-1 text-body-sm text-mute">
                  {head}
                </div>
              ))}
            </div>
            {calendarWeeks(view, anchor).map((week, w) => (
              <div key={w} role="row" className="contents">
                {week.map((day, d) =>
                  day ? (
                    <DayCell key={d} day={day} today={today} rows={rows === null ? null : (byDay.get(dayText(day)) ?? [])} most={view === "month" ? 3 : null} tall={view === "week"} open={open} />
                  ) : (
                    <div key={d} role="gridcell" data-empty-cell className="min-h-24 border-b border-e border-hairline-soft bg-hairline-soft/40" />
                  ),
                )}
              </div>
            ))}
          </div>
          <DragOverlay dropAnimation={null}>{dragged && <ChipFace row={dragged} lifted />}</DragOverlay>
        </DndContext>
      )}
    </div>
  );
}

function DayCell({ day, today, rows, most, tall, open }: { day: Date; today: Date; rows: Listed[] | null; most: number | null; tall: boolean; open: (id: string) => void }) {
  const past = day.getTime() < today.getTime();
  const { setNodeRef, isOver } = useDroppable({ id: dayText(day), disabled: past });
  const isToday = sameDay(day, today);
  const shown = rows === null ? null : dayChips(rows, most);
  return (
    <div
      ref={setNodeRef}
      role="gridcell"
      data-day={dayText(day)}
      data-past={past || undefined}
      className={cx(
        "flex min-w-0 flex-col gap-1 border-b border-e border-hairline-soft p-1.5",
        tall ? "min-h-64" : "min-h-24",
        past && "bg-hairline-soft/60",
        isOver && !past && "bg-accent/10",
      )}
    >
      <span
        aria-current={isToday ? "date" : undefined}
        className={cx("inline-flex size-6 items-center justify-center self-start rounded-full text-body-sm tabular-nums", isToday ? "bg-primary text-on-primary" : "text-mute")}
      >
        {day.getDate()}
      </span>
      {shown === null ? (
        <Skeleton className="h-4" />
      ) : (
        <>
          {shown.chips.map((row) => (
            <Chip key={row.id} row={row} open={() => open(row.id)} />
          ))}
          {shown.more > 0 && <span className="px-1 text-body-sm text-mute">+{shown.more} more</span>}
        </>
      )}
    </div>
  );
}

function Chip({ row, open }: { row: Listed; open: () => void }) {
  const { setNodeRef, attributes, listeners, isDragging } = useDraggable({ id: row.id });
  const title = shownTitle(row.content);
  const when = row.scheduledAt === null ? "at no time yet" : dateAndTime(row.scheduledAt);
  return (
    <Tooltip label={`${title} · goes out ${when}`}>
      <button
        ref={setNodeRef}
        type="button"
        data-chip={row.id}
        onClick={open}
        {...attributes}
        {...listeners}
        className={cx("block w-full min-w-0 touch-none rounded-md text-start", isDragging && "opacity-40")}
      >
        <ChipFace row={row} />
      </button>
    </Tooltip>
  );
}

function ChipFace({ row, lifted = false }: { row: Listed; lifted?: boolean }) {
  return (
    <span className={cx("flex min-w-0 items-baseline gap-1 rounded-md bg-raised px-1.5 py-0.5 text-body-sm ring-1 ring-hairline", lifted && "shadow-lg")}>
      <span className="shrink-0 text-mute tabular-nums">{row.scheduledAt === null ? "" : clockTime(row.scheduledAt)}</span>
      <bdi dir="auto" className="truncate text-ink">
        {shownTitle(row.content)}
      </bdi>
    </span>
  );
}
