import type { KeyChange, Owner, PaceNow, Platform, Status, ZezarirAccount, ZezarirKey } from "../../ipc/generated";
import { dayAndTime } from "../../lib/format";
import { PLATFORM_NAMES } from "./platforms";

// The rules of the publishing settings that need no screen.

/** The publishing service's web application, where members connect accounts and make keys. */
export const ZEZARIR_APP = "https://app.zezarir.com";

export function accountName(account: Pick<ZezarirAccount, "name" | "username" | "platformId">): string {
  return account.name || account.username || account.platformId;
}

/** The service can be used when it is mocked or the org has a key. */
export function zezarirUsable(status: Pick<Status, "mockZezarir" | "zezarirKeyHint">): boolean {
  return status.mockZezarir === true || status.zezarirKeyHint !== null;
}

/** The accounts a member may comment as: nobody's yet, or their own. */
export function commentableAccounts(accounts: readonly ZezarirAccount[], userId: string): ZezarirAccount[] {
  return accounts.filter((account) => account.owner === null || (account.owner.kind === "member" && account.owner.memberId === userId));
}

export function queuedSentence(queued: number, waiting: boolean): string | null {
  if (queued <= 0) return null;
  const head = `${queued} ${queued === 1 ? "approved comment" : "approved comments"}`;
  return head + (waiting ? " will wait until an account is chosen." : " queued to publish.");
}

/** The line on LinkedIn's limits, when the account is paused or paced slower than usual. */
export function paceLine(pace: PaceNow, locale?: string): { tone: "paused" | "slower"; text: string } | null {
  if (pace.pausedUntil === null && pace.minGapMinutes <= 10) return null;
  const gap =
    `${pace.minGapMinutes} to ${pace.maxGapMinutes} minutes apart` + (pace.mostADay !== null ? `, at most ${pace.mostADay} a day` : "");
  if (pace.pausedUntil !== null) {
    return {
      tone: "paused",
      text: `LinkedIn is limiting your account: nothing goes out until ${dayAndTime(pace.pausedUntil, locale)}, and your queue moved to after it. Then ${gap}. Quorvel eases back on its own as they go out.`,
    };
  }
  return { tone: "slower", text: `Paced slower since LinkedIn limited your account: ${gap}. Quorvel eases back on its own as they go out.` };
}

/** What an edit of a key sends: the name only when it changed, the value only when one was typed. */
export function keyChange(key: Pick<ZezarirKey, "name">, name: string, value: string): KeyChange {
  const trimmed = name.trim();
  return { name: trimmed !== key.name ? trimmed : null, key: value.trim().length > 0 ? value.trim() : null, publishes: null };
}

export function sameAsSentence(sameAs: readonly Pick<ZezarirKey, "name">[]): string | null {
  if (sameAs.length === 0) return null;
  return `The same key as ${sameAs.map((key) => key.name).join(", ")}, kept as a key of its own.`;
}

/** The platforms that have accounts, in the platforms' order, with their counts. */
export function platformCounts(accounts: readonly Pick<ZezarirAccount, "platform">[]): { platform: Platform; count: number }[] {
  return (Object.keys(PLATFORM_NAMES) as Platform[])
    .map((platform) => ({ platform, count: accounts.filter((account) => account.platform === platform).length }))
    .filter((entry) => entry.count > 0);
}

/** An owner as a choice value, and back. */
export function ownerValue(owner: Owner | null): string {
  if (owner === null) return "nobody";
  return owner.kind === "org" ? "org" : `member:${owner.memberId}`;
}

export function ownerOf(value: string): Owner | null {
  if (value === "org") return { kind: "org" };
  if (value.startsWith("member:")) return { kind: "member", memberId: value.slice("member:".length) };
  return null;
}
