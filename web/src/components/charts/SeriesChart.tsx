import { useState } from "react";
import { Area, ComposedChart, Line, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { chartRows, keptLabels } from "../../lib/chart";
import type { SeriesProps } from "./types";

type TooltipProps = { active?: boolean; label?: string | number; payload?: readonly { dataKey?: unknown; value?: unknown }[] };

/** Areas and lines over labels; the label axis keeps only the ticks it has room for. */
export default function SeriesChart({ label, labels, series, format = String }: SeriesProps) {
  const [width, setWidth] = useState(0);
  const kept = keptLabels(labels.length, Math.max(0, width - 16), 56);
  const rows = chartRows(labels, series);
  return (
    <figure aria-label={label} className="flex flex-col gap-2">
      <figcaption className="flex flex-wrap items-center justify-end gap-3 text-body-sm text-mute">
        {series.map((s) => (
          <span key={s.key} className="inline-flex items-center gap-1">
            <span className={s.look === "area" ? "size-2 rounded-sm" : "h-0.5 w-3 rounded-full"} style={{ background: s.colour }} />
            {s.name}
          </span>
        ))}
      </figcaption>
      <div className="h-48">
        <ResponsiveContainer width="100%" height="100%" onResize={(w) => setWidth(w)}>
          <ComposedChart data={rows} margin={{ top: 4, right: 24, bottom: 0, left: 24 }}>
            <XAxis
              dataKey="label"
              interval={0}
              tickLine={false}
              axisLine={{ stroke: "var(--c-hairline)" }}
              tick={{ fontSize: 11, fill: "var(--c-mute)" }}
              tickFormatter={(value: string, index: number) => (kept[index] ? value : "")}
            />
            <YAxis hide domain={[0, "auto"]} />
            <Tooltip
              isAnimationActive={false}
              content={({ active, label: at, payload }: TooltipProps) =>
                active && payload ? (
                  <div className="rounded-md bg-popover px-2 py-1 text-body-sm text-ink shadow-lg ring-1 ring-hairline">
                    <div className="font-medium">{at}</div>
                    {series.map((s) => (
                      <div key={s.key}>
                        {s.name}: {format(Number(payload.find((p) => p.dataKey === s.key)?.value ?? 0))}
                      </div>
                    ))}
                  </div>
                ) : null
              }
            />
            {series.map((s) =>
              s.look === "area" ? (
                <Area key={s.key} type="monotone" dataKey={s.key} stroke={s.colour} fill={s.colour} fillOpacity={0.2} isAnimationActive={false} />
              ) : (
                <Line key={s.key} type="monotone" dataKey={s.key} stroke={s.colour} strokeWidth={2} dot={false} isAnimationActive={false} />
              ),
            )}
          </ComposedChart>
        </ResponsiveContainer>
      </div>
    </figure>
  );
}
