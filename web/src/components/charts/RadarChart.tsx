import { PolarAngleAxis, PolarGrid, PolarRadiusAxis, Radar, RadarChart as Chart, ResponsiveContainer, Tooltip } from "recharts";
import type { RadarProps } from "./types";

/** One filled shape over as many arms as there are axes. */
export default function RadarChart({ label, axes, colour = "var(--c-accent)", format = String }: RadarProps) {
  return (
    <figure aria-label={label} className="h-56">
      <ResponsiveContainer width="100%" height="100%">
        <Chart data={axes} outerRadius="75%">
          <PolarGrid stroke="var(--c-hairline)" />
          <PolarAngleAxis dataKey="name" tick={{ fontSize: 12, fill: "var(--c-mute)" }} />
          <PolarRadiusAxis tick={false} axisLine={false} domain={[0, "dataMax"]} />
          <Radar dataKey="value" stroke={colour} fill={colour} fillOpacity={0.25} isAnimationActive={false} />
          <Tooltip isAnimationActive={false} formatter={(value) => format(Number(value))} />
        </Chart>
      </ResponsiveContainer>
    </figure>
  );
}
