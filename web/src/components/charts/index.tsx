// The charts, each a chunk of its own loaded on its first drawing (or ahead of it, by a view that
// knows it will draw one); the charting library comes with the first of them. Views import these,
// never the drawings themselves.
import { createContext, lazy, Suspense, useContext, type ComponentProps, type ReactElement, type ReactNode } from "react";
import { useAfterFirstPaint } from "../../lib/settled";
import { Skeleton } from "../status";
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

const Waiting = createContext(false);

/**
 * Holds the charts inside back in their placeholders until the frame that shows everything else has
 * been painted: a page of figures and charts shows its figures first.
 */
export function ChartsAfterFirstFrame({ children }: { children: ReactNode }) {
  const painted = useAfterFirstPaint();
  return <Waiting.Provider value={!painted}>{children}</Waiting.Provider>;
}

// Called at the top of each chart's component, so the hook's order holds.
function held(chart: ReactElement, label: string, height: string) {
  const waiting = useContext(Waiting);
  const placeholder = <Skeleton label={label} className={height} />;
  return waiting ? placeholder : <Suspense fallback={placeholder}>{chart}</Suspense>;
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
