import type { FlowLink, FlowNode, FlowProps } from "./types";

export type StagedNode = FlowNode & { key: string; column: number };
export type KeyedLink = { from: string; to: string; value: number };

/**
 * A flow as the chart draws it: links of 0 dropped, nodes no link touches dropped, the rest in
 * their given order, and as many stage headings as the deepest column still used.
 */
export function flowOf(label: string, headings: string[], nodes: StagedNode[], links: KeyedLink[]): FlowProps {
  const kept = links.filter((link) => link.value > 0);
  const used = nodes.filter((node) => kept.some((link) => link.from === node.key || link.to === node.key));
  const index = new Map(used.map((node, i) => [node.key, i]));
  const deepest = used.reduce((most, node) => Math.max(most, node.column), -1);
  return {
    label,
    stages: headings.slice(0, deepest + 1),
    nodes: used.map(({ name, colour }): FlowNode => ({ name, colour })),
    links: kept.map((link): FlowLink => ({ source: index.get(link.from)!, target: index.get(link.to)!, value: link.value })),
  };
}
