import { useState } from "react";
import { Layer, ResponsiveContainer, Sankey, type SankeyLinkProps, type SankeyNodeProps } from "recharts";
import type { FlowProps } from "./types";

const NODE_WIDTH = 10;

/** Stages as columns of nodes, bands between them as wide as their values. */
export default function FlowChart({ label, stages, nodes, links, format = String }: FlowProps) {
  const [width, setWidth] = useState(0);
  const last = stages.length - 1;
  const height = Math.max(160, nodes.length * 36);
  const node = ({ x, y, width: w, height: h, index, payload }: SankeyNodeProps) => {
    const end = payload.depth === last && last > 0;
    const colour = nodes[index]?.colour ?? "var(--c-faint)";
    const tx = end ? x - 6 : x + w + 6;
    return (
      <Layer>
        <rect x={x} y={y} width={w} height={Math.max(1, h)} rx={2} fill={colour} />
        <text x={tx} y={y + h / 2} textAnchor={end ? "end" : "start"} dominantBaseline="middle" fontSize={12} fill="var(--c-ink)" data-flow-node>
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
    <figure aria-label={label} className="flex flex-col gap-2" data-width={width}>
      <div className="flex justify-between text-body-sm text-mute" aria-hidden="true">
        {stages.map((stage) => (
          <span key={stage}>{stage}</span>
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
            margin={{ top: 4, right: 4, bottom: 4, left: 4 }}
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
