import { useState, type ReactNode } from "react";
import { Button } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { ScreenHeading } from "../../components/frame";
import { LoadFailure } from "../../components/feedback";
import { Avatar } from "../../components/people";
import { PresenceFaces } from "../../components/PresenceFaces";
import { writerOf } from "../../editor/sharing/hooks";
import { RoomNote } from "../../editor/opening";
import type { Item } from "../../editor/sharing/live";
import { MemberStrategy, Strategy, type Member, type Pillar } from "../../ipc/generated";
import { useLoad, type LoadState } from "../../ipc/hooks";
import { pictureAddress } from "../../lib/files";
import { useWindow } from "../../components/window";
import { membersApi } from "../../api/members";
import { strategyApi } from "../../api/strategy";
import { useDrafting, type Calls, type Drafting, type Loaded } from "./drafting";
import { DrawNow, Editable } from "./fields";
import { MemberSections } from "./MemberSections";
import { OrgSections } from "./OrgSections";
import { BriefPanel, HistoryPanel, memberName } from "./panels";
import { headerParts, type Whose } from "./rules";

// Content › Strategy: whose strategy, on the side; the chosen one in the main column, edited by its
// editors as a draft shared live until it is published, and read by everyone else.

const keyOf = (whose: Whose) => (whose.kind === "member" ? `member:${whose.memberId}` : whose.kind);

export default function StrategyPage() {
  const { account } = useWindow();
  const signedIn = account.state === "signed-in" ? account : null;
  const org = signedIn?.orgs.find((o) => o.id === signedIn.org) ?? null;
  const me = signedIn?.user.id ?? null;
  const admin = org?.role === "admin";
  const [members] = useLoad<Member[]>(() => (org ? membersApi.orgMembers(org.id) : Promise.resolve([])), ["strategy-members", org?.id ?? null], { topics: ["members"] });
  const [whose, setWhose] = useState<Whose>({ kind: "org" });
  const known = members.state === "ready" ? members.data : null;

  return (
    // Narrow, whose strategy goes above it, a panel below, and the view scrolls as one.
    <div data-view="strategy" className="flex h-full min-h-0 @max-[44em]/view:flex-col @max-[44em]/view:overflow-y-auto">
      <nav aria-label="Whose strategy" className="flex w-60 shrink-0 flex-col gap-1 overflow-y-auto border-e border-divider px-2 py-4 @max-[44em]/view:w-full @max-[44em]/view:overflow-visible @max-[44em]/view:border-e-0 @max-[44em]/view:border-b">
        <h2 className="px-2 text-body-sm font-medium tracking-wide text-mute uppercase">Org</h2>
        <SideRow chosen={whose.kind === "org"} onClick={() => setWhose({ kind: "org" })} face={<Avatar name={org?.name ?? "Org"} square size="sm" />} name={org?.name ?? "The org"} under="Above all" />
        <h2 className="mt-3 px-2 text-body-sm font-medium tracking-wide text-mute uppercase">Members</h2>
        {members.state === "loading" && <Skeleton label="Loading the members" className="h-20" />}
        {members.state === "failed" && <LoadFailure what="the members" />}
        {known?.map((member) => {
          const mine = member.userId === me;
          const chosen = mine ? whose.kind === "own" : whose.kind === "member" && whose.memberId === member.userId;
          return (
            <SideRow
              key={member.userId}
              chosen={chosen}
              onClick={() => setWhose(mine ? { kind: "own" } : { kind: "member", memberId: member.userId })}
              face={<Avatar name={member.name} tintKey={member.userId} picture={pictureAddress(member.userId, member.pictureAt)} size="sm" />}
              name={member.name}
              tag={mine ? "You" : undefined}
              under={member.role === "admin" ? "Admin" : "Member"}
            />
          );
        })}
      </nav>
      <div className="flex min-w-0 flex-1 @max-[44em]/view:flex-none @max-[44em]/view:flex-col">
        {org && me ? <Shown key={keyOf(whose)} whose={whose} orgId={org.id} me={me} admin={admin} members={known} /> : <LoadFailure what="the strategies" />}
      </div>
    </div>
  );
}

function SideRow({ chosen, onClick, face, name, tag, under }: { chosen: boolean; onClick: () => void; face: ReactNode; name: string; tag?: string; under: string }) {
  return (
    <button type="button" aria-current={chosen || undefined} onClick={onClick} className={cx("flex items-center gap-2 rounded-md px-2 py-1.5 text-start", chosen ? "bg-hairline" : "hover:bg-hairline-soft")}>
      {face}
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-1.5">
          <bdi className="truncate text-ui text-ink">{name}</bdi>
          {tag && <span className="rounded-full bg-hairline-soft px-1.5 text-body-sm text-body">{tag}</span>}
        </span>
        <span className="block truncate text-body-sm text-mute">{under}</span>
      </span>
    </button>
  );
}

type ShownProps = { whose: Whose; orgId: string; me: string; admin: boolean; members: readonly Member[] | null };

async function orgLoaded(admin: boolean): Promise<Loaded<Strategy>> {
  const [published, draft] = await Promise.all([strategyApi.strategy(), admin ? strategyApi.strategyDraft() : Promise.resolve(null)]);
  return { ...published, draft };
}

async function ownLoaded(): Promise<Loaded<MemberStrategy> & { orgPillars: Pillar[] }> {
  const [published, draft, ofOrg] = await Promise.all([strategyApi.ownStrategy(), strategyApi.ownStrategyDraft(), strategyApi.strategy()]);
  return { ...published, draft, orgPillars: ofOrg.strategy.pillars };
}

async function theirsLoaded(memberId: string): Promise<Loaded<MemberStrategy> & { orgPillars: Pillar[] }> {
  const [published, ofOrg] = await Promise.all([strategyApi.memberStrategy(memberId), strategyApi.strategy()]);
  return { ...published, draft: null, orgPillars: ofOrg.strategy.pillars };
}

const orgCalls: Calls<Strategy> = { saveDraft: strategyApi.saveStrategyDraft, discard: strategyApi.discardStrategyDraft, publish: strategyApi.saveStrategy };
const ownCalls: Calls<MemberStrategy> = { saveDraft: strategyApi.saveOwnStrategyDraft, discard: strategyApi.discardOwnStrategyDraft, publish: strategyApi.saveOwnStrategy };

function Shown(props: ShownProps) {
  const { whose, admin } = props;
  if (whose.kind === "org") return <OrgShown {...props} />;
  return <MemberShown {...props} memberId={whose.kind === "member" ? whose.memberId : null} admin={admin} />;
}

function Loading<T>({ state, children }: { state: LoadState<T>; children: (data: T) => ReactNode }) {
  if (state.state === "loading") return <Skeleton label="Loading the strategies" className="m-6 h-60 flex-1" />;
  if (state.state === "failed") return <div className="flex-1"><LoadFailure what="the strategies" /></div>;
  return <>{children(state.data)}</>;
}

function OrgShown({ orgId, admin, members }: ShownProps) {
  const [state] = useLoad(() => orgLoaded(admin), ["org-strategy", admin], { topics: ["strategy"] });
  return (
    <Loading state={state}>
      {(loaded) => (
        <Editor
          loaded={loaded}
          item={{ kind: "org-strategy", id: orgId }}
          editable={admin}
          schema={Strategy}
          calls={orgCalls}
          members={members}
          whose="org"
          admin={admin}
          panels
          sections={(drafting) => <OrgSections value={drafting.value} change={drafting.change} />}
        />
      )}
    </Loading>
  );
}

function MemberShown({ memberId, members, me, admin }: ShownProps & { memberId: string | null }) {
  const own = memberId === null;
  const [state] = useLoad(() => (own ? ownLoaded() : theirsLoaded(memberId)), ["member-strategy", memberId], { topics: ["strategy"] });
  return (
    <Loading state={state}>
      {(loaded) => (
        <Editor
          loaded={loaded}
          item={{ kind: "member-strategy", id: memberId ?? me }}
          editable={own}
          schema={MemberStrategy}
          calls={ownCalls}
          members={members}
          whose={own ? "own" : "member"}
          admin={admin}
          panels={own}
          name={own ? undefined : memberName(members, memberId)}
          sections={(drafting) => <MemberSections value={drafting.value} change={drafting.change} orgPillars={loaded.orgPillars} />}
        />
      )}
    </Loading>
  );
}

type EditorProps<T> = {
  loaded: Loaded<T>;
  item: Item;
  editable: boolean;
  schema: typeof Strategy | typeof MemberStrategy;
  calls: Calls<T>;
  members: readonly Member[] | null;
  whose: Whose["kind"];
  admin: boolean;
  /** Whether the brief and history show. */
  panels: boolean;
  name?: string;
  sections: (drafting: Drafting<T>) => ReactNode;
};

function Editor<T extends object>({ loaded, item, editable, schema, calls, members, whose, admin, panels, name, sections }: EditorProps<T>) {
  const { account, openAgent } = useWindow();
  const writer = editable ? writerOf(account, members ?? []) : null;
  const drafting = useDrafting<T>({ loaded, item, editable, writer, schema: schema as never, calls });
  const [panel, setPanel] = useState<"brief" | "history" | null>(null);
  const title = whose === "org" ? "The org's strategy" : whose === "own" ? "Your strategy" : (name ?? "A member");
  const line = headerParts(whose, loaded.version, drafting.dirty, admin).join(" · ");
  const mark = drafting.saving ? "Saving…" : drafting.dirty ? "Saved as a draft, not published yet" : null;
  const toggle = (which: "brief" | "history") => setPanel((open) => (open === which ? null : which));
  return (
    <>
      <div className="flex min-w-0 flex-1 flex-col @max-[44em]/view:flex-none">
        <div className="flex flex-wrap items-center gap-2 border-b border-divider bg-canvas px-6 py-2 @max-[44em]/view:px-3">
          <PresenceFaces item={item} members={members ?? []} />
          <span role="status" className="min-w-0 flex-1 truncate text-ui text-mute">
            {editable ? mark : null}
          </span>
          {editable && (
            <Tooltip label="Set up with Quorvel" hint="The agent reads what Quorvel knows, then goes through it with you a part at a time">
              <Button icon="agent" onClick={() => openAgent({ text: whose === "org" ? "Let's set up our org's strategy together." : "Let's set up my strategy together." })}>
                Set up with Quorvel
              </Button>
            </Tooltip>
          )}
          {panels && (
            <>
              <Tooltip label="See the brief" hint="What a writer reads for a post or a comment">
                <Button aria-pressed={panel === "brief"} onClick={() => toggle("brief")}>
                  See the brief
                </Button>
              </Tooltip>
              <Tooltip label="History" hint="Every published version">
                <Button aria-pressed={panel === "history"} onClick={() => toggle("history")}>
                  History
                </Button>
              </Tooltip>
            </>
          )}
          {editable && (
            <>
              <Tooltip label="Discard changes" hint={drafting.dirty ? "Back to the version published" : "Nothing changed since the version published"}>
                <Button disabled={!drafting.dirty || drafting.opening} onClick={() => void drafting.discard()}>
                  Discard changes
                </Button>
              </Tooltip>
              <Button variant="primary" busy={drafting.publishing} disabled={!drafting.dirty || drafting.opening} onClick={() => void drafting.publish()}>
                Publish
              </Button>
            </>
          )}
        </div>
        {/* Read only, it may hold nothing to focus: the keyboard scrolls it itself. */}
        <div role="region" aria-label={title} tabIndex={0} className="min-h-0 flex-1 overflow-y-auto @max-[44em]/view:flex-none @max-[44em]/view:overflow-visible">
        <div className="mx-auto flex w-full max-w-[48rem] flex-col gap-6 px-6 py-6 @max-[44em]/view:px-3">
          <header className="flex flex-col gap-1">
            <ScreenHeading className="text-title text-ink">{title}</ScreenHeading>
            <p className="text-ui text-mute">{line}</p>
          </header>
          {/* While the room opens the strategy shows as published or drafted, read-only. */}
          <RoomNote waiting={drafting.opening} />
          <Editable.Provider value={editable && !drafting.opening}>
            <DrawNow.Provider value={drafting.drawNow}>
              <div aria-busy={drafting.opening || undefined} className={cx("flex flex-col gap-6", drafting.opening && "room-waiting")}>
                {sections(drafting)}
              </div>
            </DrawNow.Provider>
          </Editable.Provider>
        </div>
        </div>
      </div>
      {panel === "brief" && <BriefPanel org={whose === "org"} onClose={() => setPanel(null)} />}
      {panel === "history" && <HistoryPanel<T> own={whose !== "org"} editor={editable} members={members} onRestore={drafting.edit} onClose={() => setPanel(null)} />}
    </>
  );
}
