// The charts, each a chunk of its own loaded on its first drawing (or ahead of it, by a view that
// knows it will draw one); the charting library comes with the first of them. Views import these,
// never the drawings themselves.
import { lazy, Suspense, type ComponentProps, type ReactElement } from "react";
import { Skeleton } from "../basics";
import type { FlowProps, RadarProps, RingProps, SeriesProps } from "./types";

export type { FlowLink, FlowNode, FlowProps, Format, Line, RadarProps, RingProps, SeriesProps, Slice } from "./types";

const loads = {
  ring: () => import("./RingChart"),
  flow: () => import("./FlowChart"),
  radar: () => import("./RadarChart"),
  series: () => import("./SeriesChart"),
  columns: () => import("../ColumnChart").then((module) => ({ default: module.ColumnChart })),
};

const Ring = lazy(loads.ring);
const Flow = lazy(loads.flow);
const Radar = lazy(loads.radar);
const Series = lazy(loads.series);
const Columns = lazy(loads.columns);

/** Starts fetching the charts a view will draw while its data is still on its way. */
export function preloadCharts(...charts: (keyof typeof loads)[]): void {
  for (const chart of charts) void loads[chart]();
}

function held(chart: ReactElement, label: string, height: string) {
  return <Suspense fallback={<Skeleton label={label} className={height} />}>{chart}</Suspense>;
}

export function RingChart(props: RingProps) {
  return held(<Ring {...props} />, props.label, "h-36");
}

export function FlowChart(props: FlowProps) {
  return held(<Flow {...props} />, props.label, "h-40");
}

export function RadarChart(props: RadarProps) {
  return held(<Radar {...props} />, props.label, "h-56");
}

export function SeriesChart(props: SeriesProps) {
  return held(<Series {...props} />, props.label, "h-48");
}

/** The shared column chart, drawn from its own chunk. */
export function ColumnChart(props: ComponentProps<typeof Columns>) {
  return held(<Columns {...props} />, props.label, "h-48");
}
