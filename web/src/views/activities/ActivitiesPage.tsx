// Leads › Activities: the view tabs with their counts, the filters, one banner at most and the view.
import { useState, type ReactNode } from "react";
import { TextButton } from "../../components/buttons";
import { Callout } from "../../components/status";
import { TabBar } from "../../components/choices";
import { FilterChips, FilterMenu, type IconedGroup } from "../../components/filters";
import { useLoad } from "../../ipc/hooks";
import { useWindow } from "../../components/window";
import { leadsApi } from "../../api/leads";
import { reviewApi } from "../../api/review";
import { FeedView } from "./FeedView";
import { LeadsMenu } from "./LeadsMenu";
import { changeOf, feedGroups, feedKind, narrowed, reviewGroups, storedNarrowing, storeNarrowing, type Change, type Narrowing } from "./narrowing";
import { ReviewView } from "./ReviewView";
import { WritingView } from "./WritingView";

type Narrow = { narrowing: Narrowing; change: (wanted: Change) => void };

export default function ActivitiesPage() {
  const { navigation } = useWindow();
  const view = navigation.views.activities;
  const [narrowing, setNarrowing] = useState<Narrowing>(storedNarrowing);
  const change = (wanted: Change) => {
    const next = narrowed(narrowing, wanted);
    storeNarrowing(next);
    setNarrowing(next);
  };
  if (view === "writing") {
    return (
      <Frame end={null} chips={null}>
        <WritingView />
      </Frame>
    );
  }
  if (view === "feed") return <FeedScreen narrowing={narrowing} change={change} />;
  return <ReviewScreen narrowing={narrowing} change={change} />;
}

function groupChange(change: (wanted: Change) => void) {
  return (group: IconedGroup) => {
    const wanted = changeOf(group);
    if (wanted) change(wanted);
  };
}

function ReviewScreen({ narrowing, change }: Narrow) {
  const { status } = useWindow();
  const groups = reviewGroups(narrowing, status.state === "ready" ? status.data.toReview : null);
  const onGroup = groupChange(change);
  return (
    <Frame end={<FilterMenu groups={groups} onChange={onGroup} />} chips={<FilterChips groups={groups} onChange={onGroup} />}>
      <ReviewView shelf={narrowing.shelf} importance={narrowing.importance} />
    </Frame>
  );
}

function FeedScreen({ narrowing, change }: Narrow) {
  const kind = feedKind(narrowing);
  const [counts] = useLoad(() => reviewApi.countFeed(narrowing.leadIds, kind), ["count_feed", kind, narrowing.leadIds], {
    topics: ["runs", "proposals", "activities"],
    quiet: true,
  });
  const [leads] = useLoad(leadsApi.leads, "leads", { topics: ["leads"], quiet: true });
  const groups = feedGroups(narrowing, counts.state === "ready" ? counts.data : null);
  const onGroup = groupChange(change);
  const all = leads.state === "ready" ? leads.data : [];
  return (
    <Frame
      end={
        <>
          <FilterMenu groups={groups} onChange={onGroup} />
          {all.length > 0 && <LeadsMenu leads={all} chosen={narrowing.leadIds} onChange={(leadIds) => change({ leadIds })} />}
        </>
      }
      chips={<FilterChips groups={groups} onChange={onGroup} />}
    >
      <FeedView narrowing={narrowing} />
    </Frame>
  );
}

function Frame({ end, chips, children }: { end: ReactNode; chips: ReactNode; children: ReactNode }) {
  const { navigation, go, status } = useWindow();
  const loaded = status.state === "ready" ? status.data : null;
  return (
    // In a narrow window the bars above scroll away with the list, which is given the whole height.
    <div className="flex h-full min-h-0 flex-col @max-[44em]/view:overflow-y-auto">
      {/* In a narrow window the menus wrap below the tabs rather than leave the window. */}
      <div className="flex min-h-11 shrink-0 flex-wrap items-center gap-2 px-3">
        <TabBar
          label="Views"
          value={navigation.views.activities}
          onChange={(next) => go("leads", "activities", next)}
          tabs={[
            { value: "review", label: "To review", count: loaded?.toReview.total ?? null },
            { value: "writing", label: "Writing", count: loaded ? loaded.writing + loaded.failedWriting : null },
            { value: "feed", label: "Feed" },
          ]}
        />
        <div className="flex-1" />
        {end}
      </div>
      {chips && <div className="shrink-0 px-3 empty:hidden">{chips}</div>}
      <Banner />
      <div data-scroll="activities" className="min-h-0 flex-1 overflow-y-auto @max-[44em]/view:h-full @max-[44em]/view:flex-none">
        {children}
      </div>
    </div>
  );
}

function Banner() {
  const { status, go } = useWindow();
  if (status.state !== "ready") return null;
  if (status.data.apifyTokenHint === null) {
    return (
      <div className="shrink-0 px-3 py-2">
        <Callout tone="warning" title="Connect Apify to start monitoring">
          add your Apify API token in <TextButton onClick={() => go("settings", "collection")}>Settings</TextButton>
        </Callout>
      </div>
    );
  }
  if (status.data.leads === 0) {
    return (
      <div className="shrink-0 px-3 py-2">
        <Callout title="Nobody to monitor yet">
          add the LinkedIn profiles you want to follow in <TextButton onClick={() => go("leads", "leads")}>Leads</TextButton>
        </Callout>
      </div>
    );
  }
  return null;
}
