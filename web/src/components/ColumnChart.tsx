import { useState } from "react";
import { Bar, BarChart, ReferenceLine, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { chartRows, keptLabels } from "../lib/chart";

export type Series = { key: string; name: string; colour: string; values: number[]; below?: boolean };

type TooltipProps = { active?: boolean; label?: string | number; payload?: readonly { dataKey?: unknown; value?: unknown }[] };

/** Stacked columns, one per label, with an optional dashed limit; drawn without animation. */
export function ColumnChart({ label, labels, series, limit, format = (n) => String(n) }: { label: string; labels: string[]; series: Series[]; limit?: { name: string; value: number }; format?: (n: number) => string }) {
  const [width, setWidth] = useState(0);
  const kept = keptLabels(labels.length, Math.max(0, width - 16));
  const rows = chartRows(labels, series);
  const highest = Math.max(0, limit?.value ?? 0, ...rows.map((row) => series.filter((s) => !s.below).reduce((sum, s) => sum + (row[s.key] as number), 0)));
  const lowest = Math.min(0, ...rows.map((row) => series.filter((s) => s.below).reduce((sum, s) => sum + (row[s.key] as number), 0)));
  return (
    <figure aria-label={label} className="flex flex-col gap-2">
      <figcaption className="flex flex-wrap items-center justify-end gap-3 text-body-sm text-mute">
        {series.map((s) => (
          <span key={s.key} className="inline-flex items-center gap-1">
            <span className="size-2 rounded-sm" style={{ background: s.colour }} />
            {s.name}
          </span>
        ))}
        {limit && (
          <span className="inline-flex items-center gap-1">
            <span className="h-px w-3 border-t border-dashed border-mute" />
            {limit.name}
          </span>
        )}
      </figcaption>
      <div className="h-48">
        <ResponsiveContainer width="100%" height="100%" onResize={(w) => setWidth(w)}>
          <BarChart data={rows} stackOffset="sign" margin={{ top: 4, right: 8, bottom: 0, left: 8 }}>
            <XAxis
              dataKey="label"
              interval={0}
              tickLine={false}
              axisLine={false}
              tick={{ fontSize: 11, fill: "var(--c-mute)" }}
              tickFormatter={(value: string, index: number) => (kept[index] ? value : "")}
            />
            <YAxis hide domain={[lowest, highest]} />
            <ReferenceLine y={0} stroke="var(--c-hairline)" />
            {limit && <ReferenceLine y={limit.value} stroke="var(--c-mute)" strokeDasharray="4 3" />}
            <Tooltip
              cursor={{ fill: "var(--c-hairline-soft)" }}
              isAnimationActive={false}
              content={({ active, label: at, payload }: TooltipProps) =>
                active && payload ? (
                  <div className="rounded-md bg-popover px-2 py-1 text-body-sm text-ink shadow-lg ring-1 ring-hairline">
                    <div className="font-medium">{at}</div>
                    {series.map((s) => {
                      const entry = payload.find((p) => p.dataKey === s.key);
                      return (
                        <div key={s.key}>
                          {s.name}: {format(Math.abs(Number(entry?.value ?? 0)))}
                        </div>
                      );
                    })}
                  </div>
                ) : null
              }
            />
            {series.map((s, i) => (
              <Bar key={s.key} dataKey={s.key} stackId="columns" fill={s.colour} maxBarSize={32} isAnimationActive={false} radius={i === series.length - 1 ? [3, 3, 0, 0] : 0} />
            ))}
          </BarChart>
        </ResponsiveContainer>
      </div>
    </figure>
  );
}
