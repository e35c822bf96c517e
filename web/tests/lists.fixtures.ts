// Publications, channels and insights as the back end answers them to the lists.
import type { ChannelStats, Insights, Listed, Metrics, Publication, PublicationMetrics } from "../src/ipc/generated";
import { draft } from "./drafts.fixtures";

export function listed(id: string, content: string, change: Partial<Listed> = {}): Listed {
  return {
    id,
    status: "draft",
    content,
    channels: [],
    scheduledAt: null,
    media: 0,
    createdAt: new Date(2026, 1, 1, 9).getTime(),
    updatedAt: new Date(2026, 1, 9, 16, 20).getTime(),
    ideaId: null,
    tags: [],
    ...change,
  };
}

// The channel is the one the draft editor's tests are given.
export { channel } from "./drafts.fixtures";

export const NO_METRICS: Metrics = { impressions: null, reach: null, reactions: null, comments: null, reposts: null, quotes: null, saves: null };

export function postMetrics(id: string, ...posts: Partial<Metrics>[]): PublicationMetrics {
  return {
    id,
    posts: posts.map((m, i) => ({ channel: `c${i}`, platform: "linkedin", link: null, metrics: { ...NO_METRICS, ...m }, unmeasured: null })),
  };
}

export function stats(channelId: string, followers: number | null, totals: Partial<Metrics> | null = null): ChannelStats {
  return { channel: channelId, platform: "linkedin", followers, totals: totals && { ...NO_METRICS, ...totals }, unmeasured: null };
}

export function insights(change: Partial<Insights> = {}): Insights {
  return {
    after: 0,
    before: 0,
    publications: 6,
    posts: 9,
    weeks: [
      { start: "2026-01-19", posts: 3, impressions: 1000, interactions: 40, rate: 0.04 },
      { start: "2026-01-26", posts: 3, impressions: 3000, interactions: 30, rate: 0.01 },
    ],
    bestTimes: [
      { channel: "li-ada", counted: 14, best: { weekday: "tuesday", hour: 9, rate: 0.052, posts: 4 } },
      { channel: "li-north", counted: 7, best: null },
    ],
    whatWorks: {
      formats: [{ key: "image", posts: 4, rate: 0.05 }, { key: "text", posts: 1, rate: 0.02 }],
      tags: [],
      lengths: [{ key: "short", posts: 5, rate: 0.03 }],
      sources: [{ key: "ref", posts: 2, rate: 0.04 }],
    },
    top: {
      byInteractions: [{ id: "p-top", title: "Our launch", at: new Date(2026, 0, 27, 9).getTime(), interactions: 1520, impressions: 9000, rate: 0.061 }],
      byRate: [],
    },
    ...change,
  };
}

export function publication(id: string, content: string, change: Partial<Publication> = {}): Publication {
  return draft(id, { content, channels: [], ...change });
}
