import { useState, type ReactNode } from "react";
import { IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { Select } from "../../components/menus";
import { Avatar } from "../../components/people";
import type { Brief, Member, Task, Version } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { pictureAddress } from "../../lib/files";
import { relativePast } from "../../lib/format";
import { strategyApi } from "../../api/strategy";
import { AIMS, FORMATS, PURPOSES } from "./parts";
import { TONE_SCALES, toneLabel, toneSteps } from "./rules";

// The side panels beside a strategy: the brief a writer reads, and the versions published.

function Panel({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  return (
    <aside aria-label={title} className="flex w-[22rem] shrink-0 flex-col gap-4 overflow-y-auto border-s border-divider bg-raised px-4 py-4 @max-[44em]/view:w-full @max-[44em]/view:overflow-visible @max-[44em]/view:border-s-0 @max-[44em]/view:border-t">
      <div className="flex items-center justify-between">
        <h2 className="text-section font-medium text-ink">{title}</h2>
        <IconButton icon="close" label="Close" onClick={onClose} />
      </div>
      {children}
    </aside>
  );
}

export function memberName(members: readonly Member[] | null, id: string): string {
  if (members === null) return "A member";
  return members.find((m) => m.userId === id)?.name ?? "Someone no longer in the org";
}

const MEMBER_TASKS: { value: Task; label: string }[] = [
  { value: "member-post", label: "A post on your channels" },
  { value: "comment", label: "A comment on a lead's post" },
  { value: "reply", label: "A reply to a lead's comment" },
];

function BriefSection({ title, help, lines }: { title: string; help?: string; lines: (string | null | false)[] }) {
  const shown = lines.filter((line): line is string => typeof line === "string" && line.trim().length > 0);
  return (
    <section aria-label={title} className="flex flex-col gap-1">
      <h3 className="text-ui font-medium text-ink">{title}</h3>
      {help && <p className="text-ui text-mute">{help}</p>}
      {shown.length === 0 ? (
        <p className="text-ui text-mute">Empty</p>
      ) : (
        <ul className="flex flex-col gap-0.5">
          {shown.map((line, at) => (
            <li key={at} className="text-ui text-body" dir="auto">
              {line}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

const labelOf = <V extends string>(choices: readonly { value: V; label: string }[], value: V | null) => choices.find((c) => c.value === value)?.label ?? null;
const list = (label: string, words: readonly string[]) => (words.length > 0 ? `${label}: ${words.join(", ")}` : null);

function BriefBody({ brief, org }: { brief: Brief; org: boolean }) {
  const forComment = brief.task === "comment" || brief.task === "reply";
  const author = brief.author;
  const { positioning, messaging, voice, style } = brief;
  return (
    <div className="flex flex-col gap-4">
      {org ? (
        <BriefSection title="Who you write as" help="The org itself, on its own channel, as “we”." lines={["Nothing of a member's goes in a post of the org's."]} />
      ) : (
        <BriefSection
          title="Who you write as"
          help="The user, as “I”: who they are, and what may be said of them."
          lines={[
            author?.role ? `Role: ${author.role}` : null,
            author ? list("What they know", author.expertise) : null,
            author ? list("Why they post", author.goals.map((g) => labelOf(AIMS, g) ?? g)) : null,
            ...(author?.facts.map((f) => `Fact: ${f.text}${f.source ? ` (${f.source})` : ""}`) ?? []),
            author?.instructions ? `Instructions: ${author.instructions}` : null,
          ]}
        />
      )}
      <BriefSection
        title="Positioning"
        lines={[positioning.oneLiner, positioning.category, ...positioning.alternatives.map((a) => `Instead: ${a.name}${a.why ? ` (${a.why})` : ""}`), ...positioning.differentiators.map((d) => `${d.attribute}: ${d.value}`)]}
      />
      <BriefSection title="Audiences" lines={brief.audiences.map((a) => [a.name, list("roles", a.roles)].filter(Boolean).join(" · "))} />
      <BriefSection title="Messages" lines={[messaging.valueProposition, ...messaging.messages.map((m) => m.text)]} />
      {!forComment && (
        <BriefSection
          title="Pillars"
          help="What a post may be about."
          lines={brief.pillars.map((p) => [p.name, labelOf(PURPOSES, p.goal), p.share === null ? null : `${p.share}%`, list("formats", p.formats.map((f) => labelOf(FORMATS, f) ?? f))].filter(Boolean).join(" · "))}
        />
      )}
      <BriefSection
        title="Voice"
        help="The user's, each part they left empty the org's; the org's on its own channels."
        lines={[
          ...voice.traits.map((t) => `${t.is}${t.isNot ? `, not ${t.isNot}` : ""}`),
          ...TONE_SCALES.map(({ key, first, second }) => {
            const step = toneSteps(first, second).find((s) => s.value === voice.tone[key]);
            return step ? `${toneLabel(first, second)}: ${step.label}` : null;
          }),
          ...voice.situations.map((s) => `${s.when}: ${s.how}`),
        ]}
      />
      <BriefSection
        title="Words and form"
        help="The org's settings, then the user's where it left one open, then the task's defaults."
        lines={[
          list("Languages", style.languages.map((l) => l.code)),
          ...style.prefer.map((p) => `${p.term} instead of ${p.insteadOf.join(", ")}`),
          list("Never write", style.avoid),
          style.hashtags === null ? null : `At most ${style.hashtags} hashtags`,
          style.length.post === null ? null : `At most ${style.length.post} characters a post`,
          style.length.comment === null ? null : `At most ${style.length.comment} characters a comment`,
          style.formatting,
        ]}
      />
      <BriefSection title="Examples" help="At most 3, the user's first, those of the pillars posted about or of the voice." lines={brief.examples.map((e) => `${e.verdict === "good" ? "Done right" : "Done wrong"}: ${e.text ?? `The ref ${e.refId}`} (${e.why})`)} />
      {!forComment && <BriefSection title="Goals and channels" lines={[...brief.goals.map((g) => g.what), ...brief.channels.map((c) => [c.channel, c.cadence].filter(Boolean).join(" · "))]} />}
    </div>
  );
}

/** What a writer reads: on the org's page a post of the org's; on one's own page the chosen task. */
export function BriefPanel({ org, onClose }: { org: boolean; onClose: () => void }) {
  const [task, setTask] = useState<Task>(org ? "org-post" : "member-post");
  const [state] = useLoad(() => strategyApi.brief(task), ["brief", task], { topics: ["strategy"] });
  return (
    <Panel title="The brief" onClose={onClose}>
      {!org && <Select label="What is written" look="row" value={task} options={MEMBER_TASKS} onChange={setTask} />}
      {state.state === "loading" && <Skeleton label="Loading the brief" className="h-40" />}
      {state.state === "failed" && <LoadFailure what="the brief" />}
      {state.state === "ready" && <BriefBody brief={state.data} org={org} />}
    </Panel>
  );
}

type Published<T> = { strategy: T; version: Version | null };

/** The versions published, newest first; an editor restores or deletes one. */
export function HistoryPanel<T>({ own, editor, members, onRestore, onClose }: { own: boolean; editor: boolean; members: readonly Member[] | null; onRestore: (strategy: T) => void; onClose: () => void }) {
  const [state, more] = usePaged<Published<T>>(
    async (from) => {
      const page = own ? await strategyApi.ownStrategyVersions(from === null ? null : String(from)) : await strategyApi.strategyVersions(from === null ? null : String(from));
      return { items: page.versions as Published<T>[], next: page.next };
    },
    ["strategy-history", own],
    { id: (entry) => entry.version?.id ?? "", topics: ["strategy"] },
  );
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const remove = async (id: string) => {
    setHidden((now) => new Set([...now, id]));
    const ok = await run(own ? strategyApi.deleteOwnStrategyVersion(id) : strategyApi.deleteStrategyVersion(id));
    if (!ok) setHidden((now) => new Set([...now].filter((h) => h !== id)));
  };
  return (
    <Panel title="History" onClose={onClose}>
      {state.state === "loading" && <Skeleton label="Loading the history" className="h-40" />}
      {state.state === "failed" && <LoadFailure what="the history" />}
      {state.state === "ready" && state.items.length === 0 && (
        <div className="flex flex-col gap-1 py-4">
          <p className="text-ui font-medium text-ink">Not published yet</p>
          <p className="text-ui text-mute">Each time this strategy is published, it keeps a version here, with who published it and when, to look back at and restore.</p>
        </div>
      )}
      {state.state === "ready" && (
        <ul aria-label="Versions" className="flex flex-col gap-1">
          {state.items.map((entry, at) => {
            const version = entry.version;
            if (!version || hidden.has(version.id)) return null;
            const name = memberName(members, version.savedBy);
            const member = members?.find((m) => m.userId === version.savedBy);
            return (
              <li key={version.id} className="group flex items-center gap-2 rounded-md px-2 py-1.5 hover:bg-hairline-soft focus-within:bg-hairline-soft">
                <Avatar name={name} tintKey={version.savedBy} picture={member ? pictureAddress(member.userId, member.pictureAt) : null} size="sm" />
                <div className="min-w-0 flex-1">
                  <div className="truncate text-ui text-ink">
                    <bdi>{name}</bdi>
                  </div>
                  <div className="text-ui text-mute">
                    Version {version.number} · {relativePast(version.savedAt)}
                    {at === 0 && <span className="ms-2 rounded-full bg-hairline-soft px-1.5 text-body-sm text-body">Current</span>}
                  </div>
                </div>
                {editor && (
                  <span className={cx("flex gap-1 opacity-0 group-hover:opacity-100 group-focus-within:opacity-100")}>
                    <IconButton
                      size="sm"
                      icon="retry"
                      label="Restore this version"
                      hint="Loads it into the draft, to look at and publish."
                      onClick={() => {
                        onRestore(entry.strategy);
                        onClose();
                      }}
                    />
                    <IconButton size="sm" icon="trash" label="Delete this version" hint="For good; the others keep their numbers." onClick={() => void remove(version.id)} />
                  </span>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {state.state === "ready" && state.next !== null && <MoreSentinel next={state.next} more={more} />}
    </Panel>
  );
}
