import { useState } from "react";
import { z } from "zod";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { ColumnChart } from "../../components/ColumnChart";
import { LoadFailure } from "../../components/feedback";
import { PageFrame } from "../../components/layout";
import { Avatar } from "../../components/people";
import { SectionBlock } from "../../components/sections";
import { useLoad } from "../../ipc/hooks";
import type { Channel, Insights, Ranked, WhatWorksGroup } from "../../ipc/generated";
import { compactNumber, number, shortDate } from "../../lib/format";
import { useRemembered } from "../../lib/storage";
import { HeaderEnd } from "../../components/frame";
import { useWindow } from "../../components/window";
import { analyticsApi } from "../../api/analytics";
import { newOpening } from "../../domains/publications/seed";
import { bestTimeLine, groupName, percent, PERIODS, spanOf, weightedRate, type Period } from "./insights";
import { EmptyList, OpenedDraft, PillChoice, useChannels } from "./PublicationRow";
import type { DraftOpening } from "../../domains/publications/seed";

const PeriodSchema = z.union([z.literal(30), z.literal(90)]);

export default function InsightsPage() {
  const { openAgent } = useWindow();
  const [period, setPeriod] = useRemembered("insights-period", PeriodSchema, 30);
  const [opening, setOpening] = useState<DraftOpening | null>(null);
  if (opening) return <OpenedDraft opening={opening} back={() => setOpening(null)} />;
  return (
    <div data-view="insights">
      <HeaderEnd>
        <Tooltip label="Ask the agent" hint="Ask what the figures say, and what to post next, and when." side="bottom">
          <Button icon="agent" onClick={() => openAgent({ text: `Looking at our posts' insights for the last ${period} days: ` })}>
            Ask the agent
          </Button>
        </Tooltip>
        <PillChoice
          label="Period"
          value={String(period)}
          options={PERIODS.map((days) => ({ value: String(days), label: `${days} days` }))}
          onChange={(value) => setPeriod(Number(value) as Period)}
        />
      </HeaderEnd>
      <PageFrame>
        <InsightsBody period={period} open={(id) => setOpening(newOpening({ id }))} />
      </PageFrame>
    </div>
  );
}

function InsightsBody({ period, open }: { period: Period; open: (id: string) => void }) {
  const channels = useChannels();
  // The period ends when it is read, so a re-read on a change notice counts up to that moment.
  const [insights] = useLoad(() => analyticsApi.contentInsights(spanOf(period, Date.now())), ["content-insights", period], {
    topics: ["publications", "content-tags", "settings"],
  });
  if (insights.state === "loading") return <Skeleton label="Loading the insights" className="h-40" />;
  if (insights.state === "failed") return <LoadFailure what="the insights" />;
  const data = insights.data;
  if (data.publications === 0) {
    return <EmptyList title={`Nothing out in the last ${period} days`} text="Insights show here once posts go out and Zezarir reports how they did." />;
  }
  return (
    <div className="flex flex-col gap-8 [&>section+section]:border-t [&>section+section]:border-hairline [&>section+section]:pt-8">
      <Totals data={data} />
      <ByWeek data={data} />
      <BestTimes data={data} channels={channels} />
      <WhatWorks data={data} />
      <TopPosts data={data} open={open} />
    </div>
  );
}

function Totals({ data }: { data: Insights }) {
  const impressions = data.weeks.reduce((sum, week) => sum + week.impressions, 0);
  const interactions = data.weeks.reduce((sum, week) => sum + week.interactions, 0);
  const rate = weightedRate(data.weeks);
  const figures = [
    { label: "Publications", value: number(data.publications) },
    { label: "Impressions", value: number(impressions) },
    { label: "Interactions", value: number(interactions) },
    { label: "Rate", value: rate === null ? "–" : percent(rate) },
  ];
  return (
    <section aria-label="Totals" className="@container">
      <dl className="grid grid-cols-2 gap-3 @lg:grid-cols-4">
        {figures.map((figure) => (
          <div key={figure.label} data-total={figure.label} className="flex flex-col">
            <dt className="text-body-sm text-mute">{figure.label}</dt>
            <dd className="text-title text-ink tabular-nums">{figure.value}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

function ByWeek({ data }: { data: Insights }) {
  return (
    <SectionBlock title="Interactions by week" help="Reactions, comments, reposts and quotes on the posts that went out each week.">
      {data.weeks.length < 2 ? (
        <p className="text-ui text-mute">The chart starts once posts go out in a second week.</p>
      ) : (
        <ColumnChart
          label="Interactions each week"
          labels={data.weeks.map((week) => shortDate(week.start))}
          series={[{ key: "interactions", name: "Interactions", colour: "var(--c-link)", values: data.weeks.map((week) => week.interactions) }]}
          format={(n) => compactNumber(n)}
        />
      )}
    </SectionBlock>
  );
}

function ChannelFace({ id, channels }: { id: string; channels: Channel[] }) {
  const channel = channels.find((c) => c.platformId === id);
  const name = channel?.displayName || channel?.username || id;
  return (
    <span className="flex min-w-0 items-center gap-2">
      <Avatar name={name} tintKey={id} picture={channel?.profileImageUrl} size="sm" />
      <bdi className="truncate text-ui text-ink narrow-lines">{name}</bdi>
    </span>
  );
}

function BestTimes({ data, channels }: { data: Insights; channels: Channel[] }) {
  return (
    <SectionBlock
      title="Best times"
      help="The weekday and hour whose posts drew the highest median rate, in your time zone."
      notes={["Only posts a week old or more count: younger ones are still gathering.", "A time needs 3 posts, and a channel 10, to say."]}
    >
      <ul className="flex flex-col gap-2">
        {data.bestTimes.map((time) => (
          <li key={time.channel} data-best-time={time.channel} className="flex items-center justify-between gap-3 narrow-wrap">
            <ChannelFace id={time.channel} channels={channels} />
            <span className="text-ui text-body">{bestTimeLine(time)}</span>
          </li>
        ))}
      </ul>
    </SectionBlock>
  );
}

const WORKS: { list: "formats" | "tags" | "lengths" | "sources"; title: string }[] = [
  { list: "formats", title: "Format" },
  { list: "tags", title: "Tag" },
  { list: "lengths", title: "Length" },
  { list: "sources", title: "Source" },
];

function WhatWorks({ data }: { data: Insights }) {
  const lists = WORKS.filter(({ list }) => data.whatWorks[list].length > 0);
  return (
    <SectionBlock title="What works" help="The median rate of each kind of post. Few posts make a weak sign: each says how many.">
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
        {lists.map(({ list, title }) => (
          <div key={list} role="group" aria-label={title} className="flex flex-col gap-1">
            <h3 className="text-body-sm font-medium text-mute">{title}</h3>
            <ul>
              {data.whatWorks[list].map((group: WhatWorksGroup) => (
                <li key={group.key} className="flex items-baseline gap-2 text-ui">
                  <bdi className="min-w-0 flex-1 truncate text-ink">{groupName(list, group.key)}</bdi>
                  <span className="text-mute">{group.posts === 1 ? "1 post" : `${number(group.posts)} posts`}</span>
                  <span className="w-14 text-end text-ink tabular-nums">{percent(group.rate)}</span>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
    </SectionBlock>
  );
}

function Ranking({ title, rows, open }: { title: string; rows: Ranked[]; open: (id: string) => void }) {
  if (rows.length === 0) return null;
  return (
    <div role="group" aria-label={title} className="flex flex-col gap-1">
      <h3 className="text-body-sm font-medium text-mute">{title}</h3>
      <ol className="flex flex-col">
        {rows.map((row) => (
          <li key={row.id}>
            <button type="button" onClick={() => open(row.id)} className="flex w-full items-baseline gap-2 rounded-md px-2 py-1 text-start text-ui hover:bg-hairline-soft">
              <bdi dir="auto" className="min-w-0 flex-1 truncate text-ink">
                {row.title}
              </bdi>
              <span className="text-mute">{shortDate(row.at)}</span>
              <span className="text-body tabular-nums">
                {compactNumber(row.interactions)}
                {row.rate !== null && ` · ${percent(row.rate)}`}
              </span>
            </button>
          </li>
        ))}
      </ol>
    </div>
  );
}

function TopPosts({ data, open }: { data: Insights; open: (id: string) => void }) {
  return (
    <SectionBlock title="Top posts" help="The publications that did best, all their channels together.">
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
        <Ranking title="By interactions" rows={data.top.byInteractions} open={open} />
        <Ranking title="By rate" rows={data.top.byRate} open={open} />
      </div>
    </SectionBlock>
  );
}
