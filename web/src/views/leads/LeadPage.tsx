// A lead's page: who they are, their year, how their activities went, their stage and properties.
import { useEffect, useState } from "react";
import type { ActivityCard, Company, LeadStage, Profile, Response } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { shownThen } from "../../components/accessibleName";
import { Button, TextButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { ChoicePicker } from "../../components/ChoicePicker";
import { FlowChart, RadarChart } from "../../components/charts";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { Avatar } from "../../components/people";
import { SectionBlock } from "../../components/sections";
import { address, dateAndTime, leadName, number, relativePast, shortDate } from "../../lib/format";
import { HeaderEnd, ScreenHeading, useTrail } from "../../components/frame";
import { useWindow } from "../../components/window";
import { ActivityView, Clamped, DoneOnLinkedIn } from "../activities";
import { ReactionMark } from "../activities/ActivityView";
import { reactionLabel } from "../../domains/activities/rules";
import { companiesApi } from "../../api/companies";
import { profilesApi } from "../../api/profiles";
import { stagesApi } from "../../api/stages";
import { SubjectTagsPicker } from "../../components/SubjectTagsPicker";
import { visitsApi } from "../../api/visits";
import { leadsApi } from "../../api/leads";
import { LeadNotes } from "./LeadNotes";
import { activityFlow, companyName, importanceShares, wentLine } from "../../domains/leads/profile";
import { StageMark } from "../../domains/leads/StageMark";
import { BAND_WORDS, ordinal, STAGE_WORDS, TIER_WORDS } from "../../domains/leads/words";
import { TheirYear } from "./TheirYear";

const TOPICS = ["leads", "tags", "activities", "proposals", "schedules", "engagements", "runs"] as const;
const ACTIVITY_TOPICS = ["tags", "activities", "proposals", "schedules", "engagements", "runs"] as const;

export function LeadPage({ id, back }: { id: string; back: () => void }) {
  const [profile, reload] = useLoad(() => profilesApi.leadProfile(id), ["lead_profile", id], { topics: TOPICS });
  const ready = profile.state === "ready" ? profile.data : null;
  const name = ready ? leadName(ready.lead.name, ready.lead.linkedinUrl) : undefined;
  useTrail(name ?? "Lead", back);
  if (profile.state === "loading") {
    return (
      <div role="status" aria-label="Loading this lead" className="flex flex-col gap-4 p-6">
        <Skeleton className="h-14" />
        <Skeleton className="h-32" />
        <Skeleton className="h-32" />
      </div>
    );
  }
  if (profile.state === "failed") return <LoadFailure what="this lead" />;
  return <Loaded profile={profile.data} name={name ?? ""} reload={reload} />;
}

function Loaded({ profile, name, reload }: { profile: Profile; name: string; reload: () => Promise<void> }) {
  const { lead } = profile;
  const [archivedNow, setArchivedNow] = useState<boolean | null>(null);
  const archived = archivedNow ?? lead.archivedAt !== null;
  const toggleArchive = async () => {
    setArchivedNow(!archived);
    await run(() => (archived ? leadsApi.unarchiveLeads([lead.id]) : leadsApi.archiveLeads([lead.id])));
    try {
      await reload();
    } finally {
      setArchivedNow(null);
    }
  };
  const line = [lead.headline, lead.location].filter((part) => part && part.trim().length > 0).join(" · ");
  return (
    <div data-quote-title={name} data-quote-kind="lead" data-quote-id={lead.id} className="flex flex-wrap items-start gap-8 p-6 @max-[44em]/view:p-3">
      {lead.removedAt === null && (
        <HeaderEnd>
          <Button icon={archived ? "unarchive" : "archive"} onClick={() => void toggleArchive()} className="max-w-full">
            <span className="min-w-0 whitespace-normal text-start">
              {archived ? "Unarchive" : "Archive"} <bdi>{name}</bdi>
            </span>
          </Button>
        </HeaderEnd>
      )}
      <div className="flex min-w-0 max-w-[48rem] flex-[1_1_32rem] flex-col gap-8">
        <header className="flex items-center gap-3">
          <Avatar name={name} picture={lead.pictureUrl} size="lg" />
          <div className="min-w-0">
            <ScreenHeading className="text-title text-ink">
              <bdi>{name}</bdi>
            </ScreenHeading>
            {line && <p dir="auto" className="text-ui text-mute">{line}</p>}
          </div>
        </header>
        <TheirYear calendar={profile.calendar} />
        <Importance profile={profile} />
        <Went profile={profile} />
        <Activities id={lead.id} />
      </div>
      <aside aria-label="The lead's properties" className="flex w-80 shrink-0 flex-col gap-6 @max-[44em]/view:w-full">
        <StageBlock leadId={lead.id} />
        <Standing profile={profile} />
        <Properties profile={profile} name={name} reload={reload} />
        <LeadNotes leadId={lead.id} name={name} />
      </aside>
    </div>
  );
}

function Importance({ profile }: { profile: Profile }) {
  const { high, medium, low } = profile.importance;
  const judged = high + medium + low;
  return (
    <SectionBlock
      title="How important their activities are"
      help={judged === 0 ? "Claude hasn't judged any activity of theirs yet." : `Of their ${activities(judged)}, as Claude judged each.`}
      notes={[
        "Claude judges each activity as it writes its suggestion, by what you described for each level in Settings.",
        "Shares are of their activities Claude has judged, rounded to a whole percent. An activity whose suggestion is still being written, or failed to be written, has no importance yet, and is left out until it has one.",
      ]}
    >
      {judged === 0 ? (
        <p className="text-ui text-mute">Nothing judged yet.</p>
      ) : (
        <RadarChart label="Their activities by importance" axes={importanceShares(profile.importance)} format={(n) => `${n}%`} />
      )}
    </SectionBlock>
  );
}

function activities(n: number): string {
  return `${number(n)} ${n === 1 ? "activity" : "activities"}`;
}

function Went({ profile }: { profile: Profile }) {
  const flow = activityFlow(profile.paths);
  return (
    <SectionBlock
      title="How their activities went"
      help={wentLine(profile.summary, profile.cost)}
      notes={[
        "Every activity of theirs Quorvel collected, ever, not only lately, from how important Claude judged it, to your engagement with it, to their response.",
        "Your engagement is the most you did: a comment, else a like or a repost, else none. A like you took back doesn't count.",
        "Only a comment can get a response: a like or a reply from them on it, as LinkedIn's notifications told the Quorvel extension. Someone else's doesn't count.",
        "The cost is what Apify charged for every check of theirs. For the runs that checked every lead at once, each lead's share is the run's cost split evenly.",
      ]}
    >
      {flow.links.length === 0 ? (
        <p className="text-ui text-mute">Nothing of theirs yet.</p>
      ) : (
        <FlowChart label="How their activities went, from importance to your engagement to their response" stages={flow.stages} nodes={flow.nodes} links={flow.links} format={(n) => activities(n)} />
      )}
    </SectionBlock>
  );
}

function Activities({ id }: { id: string }) {
  const [cards, more] = usePaged<ActivityCard>(
    async (cursor) => {
      const page = await profilesApi.leadActivities(id, cursor === null ? null : String(cursor));
      return { items: page.activities, next: page.next };
    },
    ["lead_activities", id],
    { id: (card) => card.activity.id, topics: ACTIVITY_TOPICS },
  );
  return (
    <SectionBlock title="Activities" help="The latest first, each with your engagements and the responses to them.">
      {cards.state === "loading" && (
        <div role="status" aria-label="Loading their activities" className="flex flex-col gap-3">
          <Skeleton className="h-24" />
          <Skeleton className="h-24" />
        </div>
      )}
      {cards.state === "failed" && <LoadFailure what="their activities" />}
      {cards.state === "ready" && cards.items.length === 0 && <p className="text-ui text-mute">Nothing of theirs collected yet. Their activities show here after a run checks them.</p>}
      {cards.state === "ready" && cards.items.length > 0 && (
        <ul className="flex flex-col gap-4">
          {cards.items.map((card) => (
            <li key={card.activity.id} data-activity-card={card.activity.id} className="rounded-xl p-4 ring-1 ring-hairline">
              <ActivityView activity={card.activity}>
                <DoneOnLinkedIn engagements={card.engagements} heading="Your engagements" />
                <Responses responses={card.responses} />
              </ActivityView>
            </li>
          ))}
        </ul>
      )}
      {cards.state === "ready" && cards.next !== null && <MoreSentinel next={cards.next} more={more} />}
    </SectionBlock>
  );
}

function responseWords(response: Response): string {
  if (response.part === "reply") return "responded with a reply";
  if (response.reaction === null) return "responded";
  if (response.reaction === "like") return "responded with a like";
  return `responded with ${reactionLabel(response.reaction)}`;
}

function Responses({ responses }: { responses: Response[] }) {
  if (responses.length === 0) return null;
  return (
    <section aria-label="Responses" className="flex flex-col">
      <h3 className="text-body-sm font-medium text-mute">Responses</h3>
      <ul>
        {responses.map((response) => (
          <li key={response.id} data-response={response.id} className="flex items-start gap-2 py-1">
            <span aria-hidden="true" className="flex h-5 w-5 shrink-0 items-center justify-center text-mute">
              {response.part === "reply" ? <Icon name="reply" size={14} /> : <ReactionMark reaction={response.reaction ?? "like"} />}
            </span>
            <div className="min-w-0 flex-1">
              <span className="text-ui text-ink">
                <bdi className="font-medium">{response.by.name}</bdi>
                {response.byLead && " (the lead)"} {responseWords(response)}
              </span>
              {response.part === "reply" && <Clamped text={response.text} className="text-ui text-body" />}
              <Tooltip label={dateAndTime(response.madeAt)}>
                <time tabIndex={0} className="block text-body-sm text-mute">
                  {relativePast(response.madeAt)}
                </time>
              </Tooltip>
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}

function PanelBlock({ title, notes, actions, children }: { title: string; notes?: string[]; actions?: React.ReactNode; children: React.ReactNode }) {
  return (
    <SectionBlock title={title} notes={notes}>
      {actions}
      <dl className="flex flex-col gap-1.5">{children}</dl>
    </SectionBlock>
  );
}

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div data-row={label} className="flex items-baseline gap-3 narrow-wrap">
      <dt className="w-20 shrink-0 text-ui text-mute">{label}</dt>
      <dd className="min-w-0 flex-1 text-ui text-ink narrow-text [overflow-wrap:anywhere]">{children}</dd>
    </div>
  );
}

function StageBlock({ leadId }: { leadId: string }) {
  const { members } = useWindow();
  const [stage, reload] = useLoad(() => stagesApi.leadStage(leadId), ["read_lead_stage", leadId], { topics: ["leads"], quiet: true });
  const [pressedNow, setPressedNow] = useState<Partial<Record<"messaged" | "converted", boolean>>>({});
  const data: LeadStage | null = stage.state === "ready" ? stage.data : null;
  const carries = (mark: "messaged" | "converted") => pressedNow[mark] ?? (data?.marks.some((m) => m.mark === mark) ?? false);
  const toggle = async (mark: "messaged" | "converted") => {
    const on = !carries(mark);
    setPressedNow((now) => ({ ...now, [mark]: on }));
    await run(() => (on ? stagesApi.setLeadMarks([leadId], mark) : stagesApi.clearLeadMarks([leadId], mark)));
    try {
      await reload();
    } finally {
      setPressedNow((now) => {
        const { [mark]: _, ...rest } = now;
        return rest;
      });
    }
  };
  const memberName = (id: string) => members.find((member) => member.userId === id)?.name ?? "A former member";
  const toggles = (
    <div className="flex flex-col gap-1.5">
      {(
        [
          ["messaged", "I sent them the first message"],
          ["converted", "They became a customer"],
        ] as const
      ).map(([mark, label]) => (
        <button
          key={mark}
          type="button"
          aria-pressed={carries(mark)}
          onClick={() => void toggle(mark)}
          className="inline-flex h-7 items-center gap-2 rounded-md border border-hairline px-2 text-start text-ui text-ink aria-pressed:border-accent aria-pressed:bg-hairline-soft"
        >
          <span className="w-4">{carries(mark) && <Icon name="check" size={14} />}</span>
          {label}
        </button>
      ))}
    </div>
  );
  return (
    <PanelBlock
      title="Stage"
      notes={[
        "A lead's stage is its owner's: what you did on their posts, what they did back (a reply, a reaction to your comment, a view of your profile), and how you're connected on LinkedIn, as their profile last showed it in Chrome.",
        "Warm means they answered lately: a reply and one more signal, or a signal after three of your comments, within the org's window (Settings → Org → Stages).",
        "Quorvel only recommends: you connect and send the messages yourself, and say so with the marks.",
      ]}
      actions={toggles}
    >
      {stage.state === "loading" && <Skeleton label="Loading their stage" className="h-16" />}
      {stage.state === "failed" && <Row label="Stage">Can't be read now</Row>}
      {data && (
        <>
          <Row label="Stage">
            <span className="inline-flex items-center gap-1.5">
              <StageMark stage={data.stage} />
              {STAGE_WORDS[data.stage].label} since {shortDate(data.since)}
            </span>
          </Row>
          <Row label="Why">{data.line}</Row>
          <Row label="Next">{STAGE_WORDS[data.stage].next}</Row>
          {data.connections.length === 0 ? (
            <Row label="Connected">Not read yet</Row>
          ) : (
            data.connections.map((connection) => (
              <Row key={connection.memberId} label={memberName(connection.memberId)}>
                {CONNECTION_WORDS[connection.state]} · {shortDate(connection.seenAt)}
              </Row>
            ))
          )}
          {data.history.length > 0 && <Row label="History">{data.history.map((change) => `${STAGE_WORDS[change.toStage].label} ${shortDate(change.changedAt)}`).join(" · ")}</Row>}
        </>
      )}
    </PanelBlock>
  );
}

const CONNECTION_WORDS = { connected: "1st degree", invited: "Invitation pending", "not-connected": "Not connected" } as const;

function Standing({ profile }: { profile: Profile }) {
  const { lead, standing } = profile;
  const notes = [
    "Runs check your leads in this order: fresh ones first, then active, quiet and dormant ones. Within a tier, the leads checked longest ago go first, then those with more activities of high and medium importance, then those with your priority tags.",
    "The place is where they would be if a run started now. A run stops once its budget per run is spent, so a lead far down the list may wait for a later run.",
  ];
  if (!standing) {
    const runs =
      lead.removedAt !== null
        ? `Removed from your list on ${shortDate(lead.removedAt)}: no run checks them.`
        : lead.archivedAt !== null
          ? `Archived on ${shortDate(lead.archivedAt)}: no run checks them until you unarchive them.`
          : "Not in the order yet: the next run reads it afresh.";
    return (
      <PanelBlock title="Where they stand" notes={notes}>
        <Row label="Runs">{runs}</Row>
      </PanelBlock>
    );
  }
  const tier = TIER_WORDS[standing.tier];
  const banded = standing.tier === "active" || standing.tier === "quiet";
  const tip = banded ? `${tier.detail}, with ${BAND_WORDS[standing.band].detail}.` : `${tier.detail}.`;
  return (
    <PanelBlock title="Where they stand" notes={notes}>
      <Row label="Tier">
        <Tooltip label={tip}>
          <span tabIndex={0}>{banded ? `${tier.name} · ${BAND_WORDS[standing.band].name} importance` : tier.name}</span>
        </Tooltip>
      </Row>
      <Row label="Place">
        {ordinal(standing.place)} of {number(standing.of)} leads in the next run
      </Row>
      <Row label="Checked">{standing.checkedAt === null ? "Never yet" : dateAndTime(standing.checkedAt)}</Row>
      <Row label="Active">{standing.postedAt === null ? "Nothing collected" : dateAndTime(standing.postedAt)}</Row>
    </PanelBlock>
  );
}

function Properties({ profile, name, reload }: { profile: Profile; name: string; reload: () => Promise<void> }) {
  const { lead } = profile;
  return (
    <PanelBlock title="Properties">
      <Row label="Tags">
        <SubjectTagsPicker subject="lead" id={lead.id} tagIds={lead.tagIds} saved={reload} />
      </Row>
      <Row label="Companies">
        <CompaniesPicker leadId={lead.id} />
      </Row>
      <Row label="Added">{dateAndTime(lead.createdAt)}</Row>
      <Row label="LinkedIn">
        <TextButton aria-label={shownThen(address(lead.linkedinUrl), `${name} on LinkedIn`)} onClick={() => void run(() => visitsApi.openLinkedin(lead.linkedinUrl))} className="truncate">
          {address(lead.linkedinUrl)}
        </TextButton>
      </Row>
    </PanelBlock>
  );
}

function CompaniesPicker({ leadId }: { leadId: string }) {
  const [typed, setTyped] = useState("");
  const [query, setQuery] = useState("");
  useEffect(() => {
    const timer = setTimeout(() => setQuery(typed.trim()), 300);
    return () => clearTimeout(timer);
  }, [typed]);
  const [linked, reload] = useLoad(() => companiesApi.leadCompanies(leadId), ["lead_companies", leadId], { topics: ["companies"] });
  const [found] = useLoad(() => companiesApi.companies({ search: query.length > 0 ? query : null, assignee: null }, null), ["companies", query], { topics: ["companies"], quiet: true });
  const [pending, setPending] = useState<Company[] | null>(null);
  const now = pending ?? (linked.state === "ready" ? linked.data : []);
  const known = new Map<string, Company>();
  for (const company of [...now, ...(found.state === "ready" ? found.data.companies : [])]) known.set(company.id, company);

  const change = async (ids: string[]) => {
    const before = new Set(now.map((company) => company.id));
    const after = new Set(ids);
    setPending(ids.map((id) => known.get(id)).filter((company): company is Company => company !== undefined));
    await run(() =>
      Promise.all([
        ...ids.filter((id) => !before.has(id)).map((id) => companiesApi.linkLeads(id, [leadId])),
        ...[...before].filter((id) => !after.has(id)).map((id) => companiesApi.unlinkLeads(id, [leadId])),
      ]),
    );
    try {
      await reload();
    } finally {
      setPending(null);
    }
  };

  return (
    <ChoicePicker
      multiple
      look="row"
      label="Companies"
      placeholder="Link to a company…"
      value={now.map((company) => company.id)}
      onChange={(ids) => void change(ids)}
      onSearch={setTyped}
      choices={[...known.values()].map((company) => ({
        value: company.id,
        label: companyName(company),
        icon: <Avatar name={companyName(company)} picture={company.logoUrl} size="xs" square />,
      }))}
      trigger={
        <>
          <Icon name="building" size={14} className="shrink-0 text-mute" />
          <bdi className={now.length === 0 ? "truncate text-mute" : "truncate"}>{now.length === 0 ? "Link to a company" : now.map(companyName).join(", ")}</bdi>
        </>
      }
    />
  );
}
