import type { Channel, Metrics, Platform } from "../../ipc/generated";
import { compactNumber, number } from "../../lib/format";

// The channel list's groups and its lines of figures.

/** The platforms whose follower counts the publishing service reports. */
export const WITH_FOLLOWERS: ReadonlySet<Platform> = new Set(["linkedin", "mastodon", "bluesky"]);

/** Channels by platform, platforms in the order first met. */
export function byPlatform(channels: readonly Channel[]): { platform: Platform; channels: Channel[] }[] {
  const groups = new Map<Platform, Channel[]>();
  for (const channel of channels) groups.set(channel.platform, [...(groups.get(channel.platform) ?? []), channel]);
  return [...groups].map(([platform, list]) => ({ platform, channels: list }));
}

const WORDS: { key: keyof Metrics; one: string; many: string }[] = [
  { key: "impressions", one: "impression", many: "impressions" },
  { key: "reach", one: "reached", many: "reached" },
  { key: "reactions", one: "reaction", many: "reactions" },
  { key: "comments", one: "comment", many: "comments" },
  { key: "reposts", one: "repost", many: "reposts" },
  { key: "quotes", one: "quote", many: "quotes" },
  { key: "saves", one: "save", many: "saves" },
];

/** Every figure that was counted, as the number and its word, joined by " · ". */
export function figuresLine(metrics: Metrics, locale?: string): string {
  return WORDS.flatMap(({ key, one, many }) => {
    const value = metrics[key];
    return value === null ? [] : [`${number(value, locale)} ${value === 1 ? one : many}`];
  }).join(" · ");
}

/** "1 follower", and the impressions after it when they were counted; null without a count. */
export function followersLine(followers: number | null, totals: Metrics | null, locale?: string): string | null {
  if (followers === null) return null;
  const head = `${number(followers, locale)} ${followers === 1 ? "follower" : "followers"}`;
  const impressions = totals?.impressions ?? null;
  return impressions === null ? head : `${head} · ${compactNumber(impressions, locale)} impressions`;
}
