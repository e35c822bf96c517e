import { useState } from "react";
import { Layer, ResponsiveContainer, Sankey, type SankeyLinkProps, type SankeyNodeProps } from "recharts";
import type { FlowProps } from "./types";

const NODE_WIDTH = 10;
// Every node is labelled on its right, so the last column keeps room for its labels.
const MARGIN = { top: 4, right: 160, bottom: 4, left: 4 };

/** Where each column's nodes start, as the chart lays them out across its width. */
function columnsAt(count: number, width: number): number[] {
  const span = Math.max(0, width - MARGIN.left - MARGIN.right - NODE_WIDTH);
  return Array.from({ length: count }, (_, i) => MARGIN.left + (count > 1 ? (i * span) / (count - 1) : 0));
}

/** Stages as columns of nodes, bands between them as wide as their values. */
export default function FlowChart({ label, stages, nodes, links, format = String }: FlowProps) {
  const [width, setWidth] = useState(0);
  const height = Math.max(160, nodes.length * 36);
  const node = ({ x, y, width: w, height: h, index, payload }: SankeyNodeProps) => {
    const colour = nodes[index]?.colour ?? "var(--c-faint)";
    return (
      <Layer>
        <rect x={x} y={y} width={w} height={Math.max(1, h)} rx={2} fill={colour} />
        <text x={x + w + 6} y={y + h / 2} dominantBaseline="middle" fontSize={12} fill="var(--c-ink)" data-flow-node>
          <tspan>{payload.name}</tspan>
          <tspan dx={6} fill="var(--c-mute)">{format(payload.value)}</tspan>
        </text>
      </Layer>
    );
  };
  const link = ({ sourceX, targetX, sourceY, targetY, sourceControlX, targetControlX, linkWidth, index }: SankeyLinkProps) => (
    <path
      d={`M${sourceX},${sourceY}C${sourceControlX},${sourceY} ${targetControlX},${targetY} ${targetX},${targetY}`}
      fill="none"
      stroke={nodes[links[index]?.target ?? -1]?.colour ?? "var(--c-faint)"}
      strokeOpacity={0.3}
      strokeWidth={Math.max(1, linkWidth)}
    />
  );
  return (
    <figure aria-label={label} className="flex flex-col gap-2">
      <div className="relative h-5 text-body-sm text-mute" aria-hidden="true">
        {columnsAt(stages.length, width).map((at, i) => (
          <span key={stages[i]} className="absolute top-0 whitespace-nowrap" style={{ left: at }}>
            {stages[i]}
          </span>
        ))}
      </div>
      <div style={{ height }}>
        <ResponsiveContainer width="100%" height="100%" onResize={(w) => setWidth(w)}>
          <Sankey
            data={{ nodes, links }}
            node={node}
            link={link}
            nodeWidth={NODE_WIDTH}
            nodePadding={18}
            sort={false}
            align="left"
            margin={MARGIN}
          />
        </ResponsiveContainer>
      </div>
      <ul className="sr-only">
        {links.map((l) => (
          <li key={`${l.source}-${l.target}`}>
            {nodes[l.source].name} to {nodes[l.target].name}: {format(l.value)}
          </li>
        ))}
      </ul>
    </figure>
  );
}
