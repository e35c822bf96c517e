import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ActivityFeed, type CommentCalls } from "../../editor/ActivityFeed";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure } from "../../components/feedback";
import { Select } from "../../components/menus";
import { PresenceFaces } from "../../components/PresenceFaces";
import { MarkdownEditor } from "../../editor";
import { putText } from "../../editor/sharing/fragments";
import { useLatest, useRoom, useTextPart, writerOf } from "../../editor/sharing/hooks";
import { sentenceOf } from "../../ipc/call";
import { Idea, type IdeaGroup } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { report, run } from "../../ipc/toasts";
import { dateAndTime } from "../../lib/format";
import { useTrail } from "../../components/frame";
import { useWindow } from "../../components/window";
import { formatReference } from "../../domains/agent/codec";
import { contentLibrary } from "../../domains/assets/library";
import type { DraftSeed } from "../../domains/publications/seed";
import { ContentTagPicker } from "../../domains/tags/ContentTagPicker";
import { visitsApi } from "../../api/visits";
import { ideasApi } from "../../api/ideas";
import { IssuesPanel } from "./IssuesPanel";
import { memberFace, PlaceRing } from "./marks";
import { draftSeed, shortTitle } from "./text";

const SAVE_MS = 600;
const TOPICS = ["ideas", "issues", "content-tags", "refs"] as const;

/** Plain Escape outside fields, dialogs, lists and menus goes back to the board. */
function backKey(event: KeyboardEvent): boolean {
  if (event.key !== "Escape" || event.metaKey || event.ctrlKey || event.altKey || event.shiftKey || event.defaultPrevented) return false;
  const el = event.target as HTMLElement | null;
  return !el?.closest?.("input, textarea, select, [contenteditable='true'], [role='dialog'], [role='listbox'], [role='menu']");
}

/** One idea: its body, its activity, its properties and its issues. */
export function IdeaPage({ id, back, draft }: { id: string; back: () => void; draft: (seed: DraftSeed) => void }) {
  const [load, reload] = useLoad(() => ideasApi.idea(id), `idea:${id}`, { topics: TOPICS });
  const [groups] = useLoad(ideasApi.ideaGroups, "idea-groups", { topics: ["ideas"] });
  const title = load.state === "ready" ? shortTitle(load.data.body) : undefined;
  useTrail(title, back);
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (backKey(event)) back();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [back]);
  if (load.state === "loading") return <Skeleton label="Loading the idea" className="m-3 h-40" />;
  if (load.state === "failed") return <LoadFailure what="this idea" />;
  return <Loaded key={id} fetched={load.data} groups={groups.state === "ready" ? groups.data : []} reload={reload} back={back} draft={draft} />;
}

function Loaded({ fetched, groups, reload, back, draft }: { fetched: Idea; groups: readonly IdeaGroup[]; reload: () => Promise<void>; back: () => void; draft: (seed: DraftSeed) => void }) {
  const { account, members, openAgent } = useWindow();
  const writer = useMemo(() => writerOf(account, members), [account, members]);
  const item = useMemo(() => ({ kind: "idea" as const, id: fetched.id }), [fetched.id]);
  const fetchedRef = useRef(fetched);
  fetchedRef.current = fetched;
  const { room, ready } = useRoom(item, (doc) => putText(doc, "page", "page", fetchedRef.current.body), writer);
  const page = useTextPart(room, "page", "page", ready, writer);
  const [idea, setLatest] = useLatest(room, fetched, Idea);
  const shown = idea ?? fetched;
  const [text, setText] = useState(shown.body);
  const written = useRef(shown.body);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [group, setGroup] = useState<string | null>(null);

  const save = useCallback(
    async (body: string) => {
      page.saving(body);
      try {
        setLatest(await ideasApi.updateIdea(shown.id, { body, tagIds: null, refIds: null }));
      } catch (failure) {
        report(sentenceOf(failure));
      }
    },
    [page, setLatest, shown.id],
  );
  const changed = (body: string) => {
    page.wrote(body);
    written.current = body;
    setText(body);
    clearTimeout(timer.current);
    if (body.trim().length === 0 || body === shown.body) return;
    timer.current = setTimeout(() => void save(body), SAVE_MS);
  };
  useEffect(() => () => clearTimeout(timer.current), []);

  // A body saved elsewhere (another window, the agent) comes in: through the room's keeper, or
  // straight into the editor when editing alone.
  useEffect(() => {
    if (room) page.follow(shown.body);
    else if (shown.body !== written.current) {
      written.current = shown.body;
      setText(shown.body);
    }
  }, [shown.body, room]);

  const calls: CommentCalls = useMemo(
    () => ({
      list: (from) => ideasApi.ideaComments(shown.id, from),
      add: (body, replyTo) => ideasApi.commentOnIdea(shown.id, body, replyTo),
      edit: (commentId, body) => ideasApi.editIdeaComment(commentId, body),
      remove: (commentId) => ideasApi.removeIdeaComment(commentId),
    }),
    [shown.id],
  );
  const events = useMemo(() => [{ kind: "created" as const, at: shown.createdAt, by: shown.createdBy }], [shown.createdAt, shown.createdBy]);
  const short = shortTitle(shown.body);
  const author = members.find((m) => m.userId === shown.createdBy);
  const sorted = [...groups].sort((a, b) => a.position - b.position);
  const chosenGroup = group ?? shown.groupId;

  const move = async (groupId: string) => {
    setGroup(groupId);
    await run(() => ideasApi.moveIdea(shown.id, groupId, 0));
    try {
      await reload();
    } finally {
      setGroup(null);
    }
  };
  const remove = () => {
    back();
    void run(() => ideasApi.removeIdea(shown.id));
  };

  return (
    <div className="mx-auto flex max-w-6xl gap-6 p-4 @max-[44em]/view:flex-col @max-[44em]/view:p-3">
      <article data-quote-title={short} data-quote-kind="idea" data-quote-id={shown.id} className="flex min-w-0 flex-1 flex-col gap-6">
        <div className="flex flex-wrap items-center gap-2">
          <PresenceFaces item={item} members={members} />
          <span className="flex-1" />
          <Tooltip label="Ask the agent" hint="Have it draft a post from this idea, from the strategy, for the channel you name.">
            <Button icon="agent" onClick={() => openAgent({ text: `Let's draft a post from this idea. ${formatReference({ kind: "idea", id: shown.id, title: short })} ` })}>
              Ask the agent
            </Button>
          </Tooltip>
          <Button icon="trash" onClick={remove}>
            Delete this idea
          </Button>
          <Button variant="primary" onClick={() => draft(draftSeed(shown))}>
            Draft a post
          </Button>
        </div>
        <div className="min-h-48 rounded-lg border border-hairline p-3">
          <MarkdownEditor label="The idea" placeholder="Write it out, or type / for headings, lists, images…" value={text} onChange={changed} shared={page.shared} library={contentLibrary} />
        </div>
        <ActivityFeed feedKey={`idea:${shown.id}`} noun="idea" events={events} calls={calls} topics={["ideas"]} onLink={(url) => void run(() => visitsApi.openLink(url))} />
      </article>
      <aside className="flex w-72 shrink-0 flex-col gap-6 @max-[44em]/view:w-full">
        <section aria-label="The idea's properties" className="flex flex-col gap-3">
          <Property label="Status">
            <Select
              label="Status"
              look="row"
              placeholder="Move to…"
              value={chosenGroup}
              icon={<PlaceRing place={Math.max(0, sorted.findIndex((g) => g.id === chosenGroup))} columns={sorted.length} />}
              options={sorted.map((g) => ({ value: g.id, label: g.name }))}
              onChange={(groupId) => void move(groupId)}
            />
          </Property>
          <Property label="Tags">
            <div className="flex flex-wrap items-center gap-1">
              {shown.tags.map((tag) => (
                <span key={tag.id} className="rounded-full bg-hairline-soft px-2 text-body-sm text-body">
                  <bdi>{tag.name}</bdi>
                </span>
              ))}
              <ContentTagPicker chosen={shown.tags.map((tag) => tag.id)} onChange={(tagIds) => ideasApi.updateIdea(shown.id, { body: null, tagIds, refIds: null }).then(reload)} />
            </div>
          </Property>
          <Property label="Written by">
            <span className="flex items-center gap-2 text-ui text-ink">
              {memberFace(members, shown.createdBy, "sm")}
              <bdi>{author?.name ?? "someone"}</bdi>
            </span>
          </Property>
          <Property label="Edited">
            <span className="text-ui text-ink">{dateAndTime(shown.updatedAt)}</span>
          </Property>
        </section>
        <IssuesPanel idea={shown} members={members} reload={reload} />
      </aside>
    </div>
  );
}

function Property({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-col gap-1" data-property={label}>
      <span className="text-body-sm text-mute">{label}</span>
      {children}
    </div>
  );
}
