import type { Diff, Progress } from "../../../ipc/generated";
import { relativePast } from "../../../lib/format";

/** How a member is named in a sentence about a desktop: "your", or their name and "'s". */
export type Namer = (userId: string) => { mine: boolean; name: string };

export type StatusLine = { text: string; tone: "plain" | "danger" };

/** Where the latest order stands, as the top bar says it. */
export function statusLine(latest: Diff | null, who: Namer, now = Date.now()): StatusLine {
  if (!latest || latest.status === "superseded") return { text: "Not prepared for review yet.", tone: "plain" };
  if (latest.status === "failed") return { text: latest.error ? `Couldn't prepare it: ${latest.error}` : "Couldn't prepare it.", tone: "danger" };
  const starter = who(latest.startedBy);
  const whose = starter.mine ? "your" : `${starter.name}'s`;
  if (latest.status === "built") return { text: `Prepared by ${whose} desktop · ${relativePast(latest.updatedAt, now)}`, tone: "plain" };
  if (latest.status === "building" && latest.leaseUntil !== null && latest.leaseUntil > now) {
    const on = latest.leasedOn ? ` on ${latest.leasedOn}` : "";
    return { text: `${starter.mine ? "You're" : `${starter.name} is`} preparing it${on} · ${relativePast(latest.createdAt, now)}`, tone: "plain" };
  }
  return { text: `Waiting for ${whose} desktop · ${relativePast(latest.heardAt ?? latest.createdAt, now)}`, tone: "plain" };
}

/** The preparing desktop's progress: its step, then how many patches it read of how many. */
export function progressLine(progress: Progress): string {
  const step = progress.step || "Preparing";
  return progress.read > 0 ? `${step} · read ${progress.read} of ${progress.patches}` : step;
}

/** The start-over question names whose preparing stops. */
export function startOverTitle(latest: Diff | null, who: Namer): string {
  if (!latest) return "Start over?";
  const starter = who(latest.startedBy);
  return `Stop ${starter.mine ? "yours" : `${starter.name}'s`} and start over?`;
}

export function isPreparing(diff: Diff | null): boolean {
  return diff !== null && (diff.status === "waiting" || diff.status === "building");
}

/** The pull request's address, or one made of its owner, name and number when GitHub gave none. */
export function pullAddress(owner: string, name: string, number: number, url: string | null | undefined): string {
  return url || `https://github.com/${owner}/${name}/pull/${number}`;
}
