// The sentences and figures of a lead's page, drawn from its profile.
import type { Company, Cost, Path, Shares, Summary } from "../../ipc/generated";
import { countWith, money } from "../../lib/format";
import type { FlowLink, FlowNode } from "../../components/charts";

/** How their activities went, from your comments to their responses, and what checking them cost. */
export function wentLine(summary: Summary, cost: Cost): string {
  const comments = countWith(summary.yourComments, "comment", "comments");
  const responses =
    summary.yourComments === 0
      ? "No engagement of yours they could respond to yet."
      : summary.answered === 0
        ? `No response from them to your ${comments} yet.`
        : summary.yourComments === 1
          ? "They responded to your comment."
          : `They responded to ${summary.answered} of your ${comments}.`;
  const costs = cost.checks === 0 ? "No check of theirs has a cost from Apify yet." : `Checking them cost ${money(cost.usd)} over ${countWith(cost.checks, "check", "checks")}.`;
  return `${responses} ${costs}`;
}

/** Each judged level's share of the judged activities, in whole percent. */
export function importanceShares(shares: Shares): { name: string; value: number }[] {
  const judged = shares.high + shares.medium + shares.low;
  const share = (n: number) => (judged === 0 ? 0 : Math.round((n / judged) * 100));
  return [
    { name: "High", value: share(shares.high) },
    { name: "Medium", value: share(shares.medium) },
    { name: "Low", value: share(shares.low) },
  ];
}

const LEVELS = [
  ["high", "High", "var(--c-accent)"],
  ["medium", "Medium", "var(--c-tint-3, var(--c-accent))"],
  ["low", "Low", "var(--c-faint)"],
  ["unjudged", "Not judged yet", "var(--c-hairline)"],
] as const;
const MOVES = [
  ["commented", "Comment", "var(--c-accent)"],
  ["reacted", "Like or repost", "var(--c-tint-5, var(--c-accent))"],
  ["nothing", "No engagement", "var(--c-hairline)"],
] as const;
const OUTCOMES = [
  ["answered", "Responded", "var(--c-success)"],
  ["unanswered", "No response yet", "var(--c-hairline)"],
] as const;

export type Flow = { stages: string[]; nodes: FlowNode[]; links: FlowLink[] };

/**
 * Importance to your engagement, and on to their response when any path has one: the nodes that
 * occur, in their fixed orders, and links weighing the activities of the matching paths.
 */
export function activityFlow(paths: readonly Path[]): Flow {
  const responded = paths.some((path) => path.they !== null && path.activities > 0);
  const first = new Map<string, number>();
  const second = new Map<string, number>();
  for (const path of paths) {
    if (path.activities <= 0) continue;
    const a = `${path.level}>${path.you}`;
    first.set(a, (first.get(a) ?? 0) + path.activities);
    if (responded && path.they !== null) {
      const b = `${path.you}>${path.they}`;
      second.set(b, (second.get(b) ?? 0) + path.activities);
    }
  }
  const used = (column: Map<string, number>, side: 0 | 1, key: string) => [...column.keys()].some((pair) => pair.split(">")[side] === key);
  const columns = [
    LEVELS.filter(([key]) => used(first, 0, key)),
    MOVES.filter(([key]) => used(first, 1, key) || used(second, 0, key)),
    responded ? OUTCOMES.filter(([key]) => used(second, 1, key)) : [],
  ];
  const nodes: FlowNode[] = [];
  const at = new Map<string, number>();
  columns.forEach((column, c) =>
    column.forEach(([key, name, colour]) => {
      at.set(`${c}:${key}`, nodes.length);
      nodes.push({ name, colour });
    }),
  );
  const links: FlowLink[] = [];
  for (const [pair, value] of first) {
    const [from, to] = pair.split(">");
    links.push({ source: at.get(`0:${from}`)!, target: at.get(`1:${to}`)!, value });
  }
  for (const [pair, value] of second) {
    const [from, to] = pair.split(">");
    links.push({ source: at.get(`1:${from}`)!, target: at.get(`2:${to}`)!, value });
  }
  links.sort((a, b) => a.source - b.source || a.target - b.target);
  return { stages: responded ? ["Importance", "Your engagement", "Their response"] : ["Importance", "Your engagement"], nodes, links };
}

/** A company's name, else the last part of its address, percent-decoded. */
export function companyName(company: Pick<Company, "name" | "linkedinUrl">): string {
  if (company.name && company.name.trim().length > 0) return company.name;
  const tail = company.linkedinUrl.replace(/[?#].*$/, "").replace(/\/+$/, "").split("/").pop() ?? "";
  if (tail.length === 0) return company.linkedinUrl;
  try {
    return decodeURIComponent(tail);
  } catch {
    return tail;
  }
}
