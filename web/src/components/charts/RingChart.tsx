import { Cell, Pie, PieChart } from "recharts";
import type { RingProps } from "./types";

const SIZE = 144;

function shareOf(value: number, total: number): string {
  return total === 0 ? "–" : `${Math.round((value / total) * 100)}%`;
}

/** Starts at the top and goes clockwise; slices apart by a thin gap, one neutral ring at 0. */
export default function RingChart({ label, slices, figure, caption, format = String }: RingProps) {
  const total = slices.reduce((sum, slice) => sum + slice.value, 0);
  const drawn = slices.filter((slice) => slice.value > 0);
  const data = total === 0 ? [{ name: "", value: 1, colour: "var(--c-hairline)" }] : drawn;
  return (
    <figure aria-label={label} className="flex flex-wrap items-center gap-6">
      <div className="relative shrink-0" style={{ width: SIZE, height: SIZE }} data-ring={total === 0 ? "neutral" : "slices"}>
        <PieChart width={SIZE} height={SIZE} margin={{ top: 0, right: 0, bottom: 0, left: 0 }}>
          <Pie
            data={data}
            dataKey="value"
            nameKey="name"
            cx="50%"
            cy="50%"
            innerRadius={52}
            outerRadius={70}
            startAngle={90}
            endAngle={-270}
            paddingAngle={data.length > 1 ? 1.5 : 0}
            stroke="none"
            isAnimationActive={false}
          >
            {data.map((slice, i) => (
              <Cell key={i} fill={slice.colour} />
            ))}
          </Pie>
        </PieChart>
        <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center">
          <span data-ring-figure className="text-title text-ink tabular-nums">{figure}</span>
          <span className="text-body-sm text-mute">{caption}</span>
        </div>
      </div>
      <ul className="flex min-w-0 flex-1 flex-col gap-2 narrow-text" aria-label={`${label}: legend`}>
        {slices.map((slice) => (
          <li key={slice.name} className="flex items-start gap-2 text-ui">
            <span className="mt-1.5 size-2 shrink-0 rounded-full" style={{ background: slice.colour }} />
            <span className="min-w-0 flex-1">
              <span className="flex flex-wrap items-baseline gap-x-2">
                <span className="text-ink">{slice.name}</span>
                <span className="text-ink tabular-nums">{format(slice.value)}</span>
                <span className="text-mute tabular-nums">{shareOf(slice.value, total)}</span>
              </span>
              {slice.detail && <span className="block text-body-sm text-mute">{slice.detail}</span>}
            </span>
          </li>
        ))}
      </ul>
    </figure>
  );
}
