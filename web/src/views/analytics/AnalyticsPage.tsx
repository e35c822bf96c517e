// Leads › Analytics: the last 30 days and the list as it stands, as the back end counted them.
import { Skeleton } from "../../components/status";
import { ChartsAfterFirstFrame, ColumnChart, FlowChart, preloadCharts, RingChart, SeriesChart } from "../../components/charts";
import { LoadFailure } from "../../components/feedback";
import { PageFrame } from "../../components/layout";
import { SectionBlock, Tiles } from "../../components/sections";
import type { Analytics } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { number } from "../../lib/format";
import { leadsCount } from "../../domains/leads/words";
import { analyticsApi } from "../../api/analytics";
import {
  DAYS, dayTiles, daySeries, figure, funnelFlow, growthColumns, growthTiles, movesFlow, movesHelp,
  respondedHelp, respondedRing, sumDays, tierHelp, tierRing, type Tile,
} from "../../domains/analytics/figures";

const TOPICS = ["leads", "activities", "proposals", "schedules", "engagements", "runs"] as const;

const TIER_NOTES = [
  "A lead's tier comes from their latest post Quorvel collected. These are the tiers Runs and the Leads screen's tabs show, and the order a run checks your leads in: fresh first, dormant last.",
  "Fresh means never checked: its first check asks for their latest post of the last 60 days, which tells which tier it belongs to. With none, it's dormant.",
  "Only posts count. Their comments, and likes they give to other people's posts, don't move a lead between tiers.",
  "A run stops when its budget per run (Settings) is spent; the leads it did not reach go first in the next run. Until then, a lead not checked lately can show in a quieter tier than it is: Runs shows how much of each tier the budget reaches.",
  "Only the leads on your list today are counted. Leads you removed are left out.",
];

const RESPONDED_NOTES = [
  `Counts the leads you commented on in the last ${DAYS} days, out of the leads on your list today, not your whole list: a lead you never commented on had nothing to respond to.`,
  "Only your comments count, not your likes or reposts: LinkedIn only notifies you of likes and replies to your comments, so those are the only responses Quorvel can see.",
  "Quorvel sees a like or reply when you open LinkedIn's notifications in Chrome with the Quorvel extension. A response you never opened there isn't counted.",
  "Only the lead's own like or reply counts. One from anyone else on your comment doesn't.",
];

const FLOW_NOTES = [
  `Every step counts only the last ${DAYS} days, and only the leads on your list today.`,
  `Had an activity means Quorvel collected a post or comment of theirs from the last ${DAYS} days. It isn't the active tier of Leads by tier, which counts only posts of the last 14 days.`,
  "Engaged means you had an engagement with one of their activities: a like, a repost or a comment. A like you took back doesn't count.",
  "Responded means the lead responded to one of your comments with a like or a reply. Likes and reposts can't get a response, so only leads you commented on can reach this step.",
  `A lead you commented on, whose activity is older than ${DAYS} days, had no activity in this window, so the flow stops it at the second step. That's why the last step can be lower than in Leads who responded.`,
];

const GROWTH_NOTES = [
  "Each bar is one week, Sunday to Saturday, named by its Sunday. The last bar is this week so far, and keeps growing until Saturday.",
  "The average is over the full weeks shown. This week is left out because it isn't over yet.",
  "A lead you removed and then added back counts as added in the week you first added it, and not as removed.",
  "Shows up to the last 26 weeks, from the week you added your first lead.",
];

const MOVES_NOTES = [
  `Compares each lead's stage when the last ${DAYS} days began with its stage now. A lead that went warm and back counts once, where it is now.`,
  "No stage yet is a lead you added since, or one whose stage was first decided since.",
  "Only your own leads on your list today count, archived ones too: they are abandoned.",
  "Leads in the stage they were in are counted in the sentence above, not drawn.",
];

// The charts come in chunks of their own; asking for them now overlaps them with the read.
preloadCharts("ring", "flow", "columns", "series");

const leads = (n: number) => leadsCount(n);
const shown = (tiles: Tile[]) => tiles.map((tile) => ({ label: tile.label, value: figure(tile.value), under: tile.under }));

export default function AnalyticsPage() {
  const [analytics] = useLoad(() => analyticsApi.analytics(DAYS), "analytics", { topics: TOPICS });
  return (
    <PageFrame>
      {analytics.state === "loading" ? (
        <div className="flex flex-col gap-6">
          <Skeleton label="Loading the analytics" className="h-56" />
          <Skeleton className="h-56" />
          <Skeleton className="h-40" />
        </div>
      ) : analytics.state === "failed" ? (
        <LoadFailure what="the analytics" />
      ) : (
        <ChartsAfterFirstFrame>
          <Report data={analytics.data} />
        </ChartsAfterFirstFrame>
      )}
    </PageFrame>
  );
}

function Report({ data }: { data: Analytics }) {
  const funnel = funnelFlow(data.leads.funnel);
  const moves = movesFlow(data.stageMoves);
  const growth = growthColumns(data.leads.weeks);
  const series = daySeries(data.days);
  const today = data.days.length > 0 ? data.days[data.days.length - 1] : null;
  return (
    <div className="flex flex-col gap-6">
      <div className="@container">
        <div className="grid gap-6 @3xl:grid-cols-2">
          <SectionBlock card title="Leads by tier" help={tierHelp(data.tiers)} notes={TIER_NOTES}>
            <RingChart {...tierRing(data.tiers)} format={leads} />
          </SectionBlock>
          <SectionBlock card title="Leads who responded" help={respondedHelp(data.leads.comments)} notes={RESPONDED_NOTES}>
            <RingChart {...respondedRing(data.leads.comments)} format={leads} />
          </SectionBlock>
        </div>
      </div>
      <SectionBlock
        card
        title="From your list to a response"
        help="Follows your leads one step at a time: at each step, the band that goes on is the leads that made it, the one that stops is the leads that fell away."
        notes={FLOW_NOTES}
      >
        {funnel.links.length === 0 ? <p className="text-ui text-mute">No leads on your list yet.</p> : <FlowChart {...funnel} format={leads} />}
      </SectionBlock>
      <SectionBlock
        card
        title="List growth"
        help="How many leads you added to your list each week, Sunday to Saturday. The leads you removed show below the line."
        notes={GROWTH_NOTES}
      >
        <Tiles tiles={shown(growthTiles(data.leads.funnel.listed, data.leads.weeks))} />
        <ColumnChart {...growth} format={(n) => number(n)} />
      </SectionBlock>
      <SectionBlock card title="Where your leads moved" help={movesHelp(data.stageMoves)} notes={MOVES_NOTES}>
        {moves.links.length > 0 && <FlowChart {...moves} format={leads} />}
      </SectionBlock>
      {today && (
        <SectionBlock card title="Today" help="What was collected today, and what became of it so far.">
          <Tiles tiles={shown(dayTiles(today))} />
        </SectionBlock>
      )}
      <SectionBlock card title={`Last ${DAYS} days`} help="Each day: what was collected, and what became of its proposals so far.">
        <Tiles tiles={shown(dayTiles(sumDays(data.days)))} />
        <SeriesChart {...series} format={(n) => number(n)} />
      </SectionBlock>
    </div>
  );
}
