import { Skeleton } from "../../components/status";
import { ColumnChart } from "../../components/ColumnChart";
import { LoadFailure } from "../../components/feedback";
import { VisitsRing } from "../../components/gauges";
import { SettingsBlock, SettingsRow, SettingsSection, WithStatus } from "../../components/layout";
import { Select, type Option } from "../../components/menus";
import { Avatar } from "../../components/people";
import type { LinkedinPlan, Member, MemberVisits, SourceCounts, VisitsLevel } from "../../ipc/generated";
import { useLoad, useSetting } from "../../ipc/hooks";
import { pictureAddress } from "../../lib/files";
import { useWindow } from "../../components/window";
import { visitsApi } from "../../api/visits";
import { againstLimit, dayLabels, PLAN_LABELS } from "./health";

const ACCOUNT_HELP =
  "LinkedIn may warn or restrict an account that views too many profiles. Quorvel counts every profile your account viewed, what it opened for you and your own browsing alike, against the limits your org set for your plan.";
const PLANS: Option<LinkedinPlan>[] = (Object.keys(PLAN_LABELS) as LinkedinPlan[]).map((p) => ({ value: p, label: PLAN_LABELS[p] }));
const FIGURE_TONE: Record<VisitsLevel, string> = { calm: "text-ink", near: "text-modified", over: "text-danger" };
const PERIODS = [
  { key: "day", title: "Today" },
  { key: "week", title: "This week" },
  { key: "month", title: "This month" },
] as const;

const total = (c: SourceCounts) => c.quorvel + c.own;

export default function HealthPage() {
  const { account } = useWindow();
  const admin = account.state === "signed-in" && account.orgs.some((o) => o.id === account.org && o.role === "admin");
  return (
    <WithStatus>
      {(status) => (
        <>
          <SettingsSection title="Your account" help={ACCOUNT_HELP}>
            {status.visits === null ? <LoadFailure what="your profile views" /> : <YourAccount visits={status.visits} />}
          </SettingsSection>
          {admin && <MembersVisits />}
        </>
      )}
    </WithStatus>
  );
}

function YourAccount({ visits }: { visits: MemberVisits }) {
  const { reloadStatus } = useWindow();
  const [plan, setPlan] = useSetting(visits.plan, visitsApi.setLinkedinPlan, reloadStatus);
  const dailyLimit = visits.limits.day;
  return (
    <>
      <SettingsRow label="LinkedIn plan" help="The plan your LinkedIn account is on. Weighed as Free until you pick one.">
        <Select label="LinkedIn plan" value={plan} options={PLANS} placeholder="Not set" onChange={(p) => void setPlan(p)} />
      </SettingsRow>
      <SettingsBlock label="Profiles viewed">
        <div className="grid grid-cols-3 gap-3">
          {PERIODS.map(({ key, title }) => {
            const counts = visits.profiles[key];
            const shown = againstLimit(total(counts), visits.limits[key]);
            return (
              <div key={key} role="group" aria-label={title} className="flex flex-col gap-1 rounded-lg p-3 ring-1 ring-hairline">
                <span role="img" aria-label={`${shown} profiles ${title.toLowerCase()}`} className="self-start">
                  <VisitsRing app={counts.quorvel} own={counts.own} limit={visits.limits[key]} level={visits.levels[key]} />
                </span>
                <span className="text-ui text-mute">{title}</span>
                <span className={`text-heading-lg tabular-nums ${FIGURE_TONE[visits.levels[key]]}`}>{shown}</span>
                <span className="text-body-sm text-mute">
                  {counts.quorvel} Quorvel · {counts.own} yours
                </span>
              </div>
            );
          })}
        </div>
      </SettingsBlock>
      <SettingsBlock label="Last 30 days" help="Profiles viewed each day, by who opened them.">
        <ColumnChart
          label="Profiles viewed each day, the last 30 days"
          labels={dayLabels(visits.days)}
          series={[
            { key: "quorvel", name: "Quorvel", colour: "var(--c-link)", values: visits.days.map((d) => d.quorvel) },
            { key: "own", name: "Yours", colour: "var(--c-mute)", values: visits.days.map((d) => d.own) },
          ]}
          limit={dailyLimit === null ? undefined : { name: "Daily limit", value: dailyLimit }}
        />
      </SettingsBlock>
    </>
  );
}

function MembersVisits() {
  const { members } = useWindow();
  return (
    <SettingsSection title="Members" help="What each member's LinkedIn account viewed, against their plan's limits. Only the counts: never the pages.">
      {members.map((member) => (
        <MemberVisitsRow key={member.userId} member={member} />
      ))}
    </SettingsSection>
  );
}

function MemberVisitsRow({ member }: { member: Member }) {
  const [visits] = useLoad(() => visitsApi.countMemberVisits(member.userId), ["member-visits", member.userId], { topics: ["visits", "members"] });
  const loaded = visits.state === "ready" ? visits.data : null;
  return (
    <div className="flex min-h-[60px] items-center gap-3 px-4 py-2 narrow-wrap">
      <Avatar name={member.name} tintKey={member.userId} picture={pictureAddress(member.userId, member.pictureAt)} size="sm" />
      <div className="min-w-0 flex-1 narrow-text">
        <div dir="auto" className="truncate text-body-md text-ink">
          {member.name}
        </div>
        {loaded && <div className="text-ui text-mute">{loaded.plan === null ? "Plan not set" : PLAN_LABELS[loaded.plan]}</div>}
      </div>
      {visits.state === "loading" && <Skeleton label="Loading their profile views" className="h-8 w-40" />}
      {visits.state === "failed" && <span className="text-ui text-mute">Couldn't load their counts</span>}
      {loaded && (
        <div className="flex items-center gap-2">
          <VisitsRing app={loaded.profiles.day.quorvel} own={loaded.profiles.day.own} limit={loaded.limits.day} level={loaded.levels.worst} />
          <div className="flex flex-col text-end">
            <span className="text-ui text-ink tabular-nums">
              {againstLimit(total(loaded.profiles.day), loaded.limits.day)} today · {againstLimit(total(loaded.profiles.week), loaded.limits.week)} week
            </span>
            <span className="text-body-sm text-mute">
              {loaded.profiles.day.quorvel} Quorvel · {loaded.profiles.day.own} their own
            </span>
          </div>
        </div>
      )}
    </div>
  );
}
