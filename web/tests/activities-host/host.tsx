// A test page that holds the activity blocks the way a review list does: each card of `review` with
// its activity, proposal, schedules and engagements, re-read after every action. The window's values
// are the test's own: the advanced flag from the address, and the agent's draft written out.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "./host.css";
import { Toasts } from "../../src/components/feedback";
import type { ActivityCard } from "../../src/ipc/generated";
import { useLoad } from "../../src/ipc/hooks";
import { DEFAULT_PAGES, DEFAULT_VIEWS } from "../../src/lib/navigation";
import { WindowContext, type WindowValues } from "../../src/components/window";
import { signedIn } from "../fixtures";
import { reviewApi } from "../../src/api/review";
import { ActivityView, DoneOnLinkedIn, type PendingPart, ProposalView, ScheduledSection } from "../../src/views/activities";

function Card({ card, reload }: { card: ActivityCard; reload: () => Promise<void> }) {
  const [pending, setPending] = useState<PendingPart[] | null>(null);
  return (
    <li data-card={card.activity.id} className="rounded-lg p-4 ring-1 ring-hairline">
      <ActivityView activity={card.activity}>
        {card.proposal && card.proposal.status === "written" && (
          <ProposalView proposal={card.proposal} activity={card.activity} onSending={setPending} onSent={reload} />
        )}
        <ScheduledSection schedules={card.schedules} pending={pending ?? []} reload={reload} />
        <DoneOnLinkedIn engagements={card.engagements} />
      </ActivityView>
    </li>
  );
}

function Host() {
  const [cards, reload] = useLoad(() => reviewApi.review(null, null), "review", { topics: ["activities", "schedules"] });
  if (cards.state !== "ready") return <p>{cards.state}</p>;
  return (
    <ul className="flex flex-col gap-4 p-4">
      {cards.data.activities.map((c) => (
        <Card key={c.activity.id} card={c} reload={reload} />
      ))}
    </ul>
  );
}

function App() {
  const [draft, setDraft] = useState<string | null>(null);
  const values: WindowValues = {
    account: signedIn(),
    reloadAccount: async () => {},
    members: [],
    status: { state: "loading" },
    reloadStatus: async () => {},
    advanced: new URLSearchParams(location.search).has("advanced"),
    navigation: { section: "leads", pages: DEFAULT_PAGES, views: DEFAULT_VIEWS },
    go: () => {},
    openAgent: (d) => setDraft(JSON.stringify(d ?? null)),
    shown: null,
    takeShown: () => null,
  };
  return (
    <WindowContext.Provider value={values}>
      <Host />
      {draft && <output data-agent-draft>{draft}</output>}
      <Toasts />
    </WindowContext.Provider>
  );
}

createRoot(document.getElementById("root")!).render(<App />);
