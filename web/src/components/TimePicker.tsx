import { useState, type ReactNode } from "react";
import { Button, IconButton } from "./buttons";
import { cx } from "./cx";
import { useDismiss } from "./menus";
import type { IconName } from "./icons";
import { dayAndTime } from "../lib/format";
import { farEnoughAhead, monthGrid, quickMoments, sameDay } from "../lib/moments";
import { popoverRef } from "./focus";

const WEEKDAYS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"];

function two(n: number): string {
  return String(n).padStart(2, "0");
}

/** A button opening quick moments, a month calendar and a time field; hands over milliseconds. */
export function TimePicker({ label, icon = "calendar", hint, at, onPick, foot, disabled = false }: { label: string; icon?: IconName; hint?: string; at?: number | null; onPick: (ms: number) => void; foot?: ReactNode; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  const ref = useDismiss(open, () => setOpen(false));
  return (
    <div ref={ref} className="relative inline-flex">
      <Button variant="primary" icon={icon} title={hint} disabled={disabled} aria-haspopup="dialog" aria-expanded={open} onClick={() => setOpen(!open)}>
        {label}
      </Button>
      {open && !disabled && (
        <PickerPanel
          label={label}
          at={at ?? null}
          foot={foot}
          onPick={(ms) => {
            setOpen(false);
            onPick(ms);
          }}
        />
      )}
    </div>
  );
}

function PickerPanel({ label, at, foot, onPick }: { label: string; at: number | null; foot?: ReactNode; onPick: (ms: number) => void }) {
  const now = new Date();
  const moments = quickMoments(now);
  const start = at !== null ? new Date(at) : moments[0].at;
  const [month, setMonth] = useState({ year: start.getFullYear(), month: start.getMonth() });
  const [day, setDay] = useState<Date>(new Date(start.getFullYear(), start.getMonth(), start.getDate()));
  const [time, setTime] = useState(`${two(start.getHours())}:${two(start.getMinutes())}`);
  const [hours, minutes] = time.split(":").map(Number);
  const chosen = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hours || 0, minutes || 0).getTime();
  const ahead = time.length > 0 && farEnoughAhead(chosen, Date.now());
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const title = new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric" }).format(new Date(month.year, month.month, 1));
  const shift = (by: number) => {
    const next = new Date(month.year, month.month + by, 1);
    setMonth({ year: next.getFullYear(), month: next.getMonth() });
  };
  return (
    <div ref={popoverRef} role="dialog" aria-label={label} className="absolute top-full end-0 z-40 mt-1 flex w-72 flex-col gap-2 rounded-lg bg-popover p-3 shadow-lg ring-1 ring-hairline">
      <div className="flex flex-col">
        {moments.map((moment) => (
          <button key={moment.label} type="button" onClick={() => onPick(moment.at.getTime())} className="flex items-center justify-between rounded-md px-2 py-1 text-ui text-ink hover:bg-menu-highlight">
            <span>{moment.label}</span>
            <span className="text-mute">{dayAndTime(moment.at.getTime())}</span>
          </button>
        ))}
      </div>
      <div className="h-px bg-divider" />
      <div className="flex items-center justify-between">
        <IconButton size="sm" icon="chevronLeft" label="The month before" onClick={() => shift(-1)} />
        <span className="text-ui font-medium text-ink">{title}</span>
        <IconButton size="sm" icon="chevronRight" label="The month after" onClick={() => shift(1)} />
      </div>
      <table className="w-full text-center text-body-sm">
        <thead>
          <tr>
            {WEEKDAYS.map((d) => (
              <th key={d} className="font-normal text-mute">
                {d}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthGrid(month.year, month.month).map((week, w) => (
            <tr key={w}>
              {week.map((date, d) => (
                <td key={d} className="p-0.5">
                  {date && (
                    <button
                      type="button"
                      disabled={date < today}
                      aria-pressed={sameDay(date, day)}
                      aria-current={sameDay(date, today) ? "date" : undefined}
                      onClick={() => setDay(date)}
                      className={cx(
                        "size-7 rounded-full disabled:opacity-30",
                        sameDay(date, day) ? "bg-primary text-on-primary" : "hover:bg-hairline-soft",
                        sameDay(date, today) && "ring-1 ring-accent",
                      )}
                    >
                      {date.getDate()}
                    </button>
                  )}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <label className="flex items-center justify-between gap-2 text-ui text-ink">
        Time
        <input type="time" aria-label="Time" value={time} onChange={(e) => setTime(e.target.value)} className="h-7 rounded-md border border-hairline bg-canvas-elevated px-2" />
      </label>
      <Button variant="primary" disabled={!ahead} onClick={() => onPick(chosen)}>
        {label}
      </Button>
      {!ahead && <p className="text-body-sm text-mute">Pick a time at least a minute ahead.</p>}
      {foot}
    </div>
  );
}
