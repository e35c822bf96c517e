import { call } from "../ipc/call";
import {
  AnalyticsAnswer,
  ChannelStatsAnswer,
  ContentInsightsAnswer,
  CostsAnswer,
  CoverageAnswer,
  PublicationMetricsAnswer,
  UsageAnswer,
  type InsightsSpan,
} from "../ipc/generated";

// The reports. The windowed ones count `days` local days ending today (the page asks for 30); the
// content figures are read live at the publishing service, in milliseconds since 1970.
export const analyticsApi = {
  costs: () => call(CostsAnswer, "costs"),
  coverage: (days: number) => call(CoverageAnswer, "coverage", { days }),
  analytics: (days: number) => call(AnalyticsAnswer, "analytics", { days }),
  usage: (days: number) => call(UsageAnswer, "usage", { days }),
  contentInsights: (span: InsightsSpan) => call(ContentInsightsAnswer, "content_insights", { span }),
  channelStats: (channel: string) => call(ChannelStatsAnswer, "channel_stats", { channel }),
  publicationMetrics: (id: string) => call(PublicationMetricsAnswer, "publication_metrics", { id }),
};
