import { useEffect, useRef, useState, type ReactNode } from "react";
import { TextField } from "./index";
import { usePaged } from "../ipc/hooks";
import type { Topic } from "../ipc/topics";
import { feedEntries, type FeedEvent, type FeedEventKind } from "../lib/feed";
import { pictureAddress } from "../lib/files";
import { relativePast } from "../lib/format";
import { modifierCap } from "../lib/keys";
import { useWindow } from "../components/window";
import { Button } from "../components/buttons";
import { Skeleton } from "../components/status";
import { Tooltip } from "../components/tooltips";
import { LoadFailure, MoreSentinel } from "../components/feedback";
import { InlineText } from "./InlineText";
import { Markdown } from "../components/Markdown";
import { ActionsMenu, type Action } from "../components/menus";
import { Avatar } from "../components/people";
import { useOptimisticRows } from "../components/rows";

export type { FeedEvent, FeedEventKind } from "../lib/feed";

/** A comment as both ideas and issues keep them: threads one level deep. */
export type FeedComment = {
  id: string;
  parentId: string | null;
  body: string;
  createdBy: string;
  createdAt: number;
  updatedAt: number;
  replies: FeedComment[];
};

/** The thing's comment commands, already bound to it. */
export type CommentCalls = {
  list: (from: string | null) => Promise<{ comments: FeedComment[]; next: string | null }>;
  add: (body: string, replyTo: string | null) => Promise<unknown>;
  edit: (id: string, body: string) => Promise<unknown>;
  remove: (id: string) => Promise<unknown>;
};

export type ActivityFeedProps = {
  /** What the comments are loaded for, e.g. "idea:…": a new key loads them afresh. */
  feedKey: string;
  /** The thing's name in "… created the idea". */
  noun: string;
  events: readonly FeedEvent[];
  calls: CommentCalls;
  topics: readonly Topic[];
  /** The icon of a status event (started, completed, canceled). */
  eventIcon?: (kind: FeedEventKind) => ReactNode;
  /** Opens a link of a comment's text. */
  onLink: (url: string) => void;
};

const EVENT_WORDS: Record<Exclude<FeedEventKind, "created">, string> = { started: "Started", completed: "Completed", canceled: "Canceled" };

const pendingId = () => `pending:${Date.now()}`;

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 30_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

/** "Activity": the thing's events and threads of comments in time order, with the boxes to write more. */
export function ActivityFeed({ feedKey, noun, events, calls, topics, eventIcon, onLink }: ActivityFeedProps) {
  const { members, account } = useWindow();
  const me = account.state === "signed-in" ? account.user.id : null;
  const admin = account.state === "signed-in" && account.orgs.some((org) => org.id === account.org && org.role === "admin");
  const callsRef = useRef(calls);
  callsRef.current = calls;
  const [page, more, reload] = usePaged(
    async (cursor) => {
      const answer = await callsRef.current.list(cursor === null ? null : String(cursor));
      return { items: answer.comments, next: answer.next };
    },
    feedKey,
    { id: (comment) => comment.id, topics },
  );
  const threads = useOptimisticRows(page.state === "ready" ? page.items : [], (comment) => comment.id, reload);
  const now = useNow();
  const nameOf = (id: string | null | undefined) => members.find((member) => member.userId === id)?.name ?? "someone";
  const face = (id: string | null | undefined) => {
    const member = members.find((m) => m.userId === id);
    return <Avatar name={nameOf(id)} tintKey={id ?? undefined} picture={member ? pictureAddress(member.userId, member.pictureAt) : null} size="sm" />;
  };

  const send = async (body: string, replyTo: string | null) => {
    const comment: FeedComment = { id: pendingId(), parentId: replyTo, body, createdBy: me ?? "", createdAt: Date.now(), updatedAt: Date.now(), replies: [] };
    const action = () => callsRef.current.add(body, replyTo);
    if (replyTo === null) return threads.add(comment, action);
    return threads.update(replyTo, (thread) => ({ ...thread, replies: [...thread.replies, comment] }), action);
  };
  const edit = (comment: FeedComment, body: string) =>
    threads.change(
      (rows) => rows.map((thread) => patchComment(thread, comment.id, (c) => ({ ...c, body, updatedAt: Date.now() }))),
      () => callsRef.current.edit(comment.id, body),
    );
  const remove = (comment: FeedComment) =>
    void threads.change((rows) => rows.flatMap((thread) => dropComment(thread, comment.id)), () => callsRef.current.remove(comment.id));
  const actionsOf = (comment: FeedComment, startEdit: () => void): Action[] => {
    if (threads.isAdded(comment.id) || comment.id.startsWith("pending:")) return [];
    const own = me !== null && comment.createdBy === me;
    const actions: Action[] = [];
    if (own) actions.push({ label: "Edit", icon: "edit", onClick: startEdit });
    if (own || admin) actions.push({ label: "Delete", icon: "trash", danger: true, onClick: () => remove(comment) });
    return actions;
  };

  const comment = (c: FeedComment) => <Comment key={c.id} comment={c} now={now} nameOf={nameOf} face={face} actionsOf={actionsOf} edit={edit} onLink={onLink} />;

  return (
    <section aria-label="Activity" className="flex flex-col gap-3">
      <h2 className="text-body-lg font-medium text-ink">Activity</h2>
      {page.state === "loading" && <Skeleton label="Loading the activity" className="h-16" />}
      {page.state === "failed" && <LoadFailure what="the comments" />}
      {page.state === "ready" && (
        <ol className="flex flex-col gap-3">
          {feedEntries(events, threads.rows, page.next !== null).map((entry) =>
            entry.event ? (
              <li key={`event:${entry.event.kind}:${entry.event.at}`} className="flex items-center gap-2 text-ui text-mute">
                {entry.event.kind === "created" ? (
                  <>
                    {face(entry.event.by)}
                    <span data-event>
                      <bdi className="text-ink">{nameOf(entry.event.by)}</bdi> created the {noun} · {relativePast(entry.event.at, now)}
                    </span>
                  </>
                ) : (
                  <>
                    {eventIcon?.(entry.event.kind)}
                    <span data-event>
                      {EVENT_WORDS[entry.event.kind]} · {relativePast(entry.event.at, now)}
                    </span>
                  </>
                )}
              </li>
            ) : (
              <li key={entry.thread.id} className="rounded-lg border border-hairline p-3">
                {comment(entry.thread)}
                {entry.thread.replies.length > 0 && <ol className="mt-3 flex flex-col gap-3 ps-8">{entry.thread.replies.map((reply) => <li key={reply.id}>{comment(reply)}</li>)}</ol>}
                {!threads.isAdded(entry.thread.id) && (
                  <div className="mt-3 ps-8">
                    <Composer label="Leave a reply" placeholder="Leave a reply…" button="Reply" send={(body) => send(body, entry.thread.id)} />
                  </div>
                )}
              </li>
            ),
          )}
        </ol>
      )}
      {page.state === "ready" && page.next !== null && (
        <>
          <MoreSentinel next={page.next} more={more} />
          <Skeleton label="Loading more comments" className="h-10" />
        </>
      )}
      {page.state === "ready" && <Composer label="Leave a comment" placeholder="Leave a comment…" button="Comment" send={(body) => send(body, null)} />}
    </section>
  );
}

function patchComment(thread: FeedComment, id: string, patch: (c: FeedComment) => FeedComment): FeedComment {
  if (thread.id === id) return patch(thread);
  return { ...thread, replies: thread.replies.map((reply) => (reply.id === id ? patch(reply) : reply)) };
}

function dropComment(thread: FeedComment, id: string): FeedComment[] {
  if (thread.id === id) return [];
  return [{ ...thread, replies: thread.replies.filter((reply) => reply.id !== id) }];
}

type CommentProps = {
  comment: FeedComment;
  now: number;
  nameOf: (id: string) => string;
  face: (id: string) => ReactNode;
  actionsOf: (comment: FeedComment, startEdit: () => void) => Action[];
  edit: (comment: FeedComment, body: string) => Promise<boolean>;
  onLink: (url: string) => void;
};

function Comment({ comment, now, nameOf, face, actionsOf, edit, onLink }: CommentProps) {
  const [editing, setEditing] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!editing) return;
    // The editor takes the focus once it has drawn.
    const frame = requestAnimationFrame(() => box.current?.querySelector<HTMLElement>('[role="textbox"]')?.focus());
    return () => cancelAnimationFrame(frame);
  }, [editing]);
  return (
    <article aria-label={`Comment by ${nameOf(comment.createdBy)}`} className="flex flex-col gap-1">
      <header className="flex items-center gap-2 text-ui">
        {face(comment.createdBy)}
        <bdi className="font-medium text-ink">{nameOf(comment.createdBy)}</bdi>
        <span className="text-mute">{relativePast(comment.createdAt, now)}</span>
        {comment.updatedAt > comment.createdAt && <span className="text-mute">(edited)</span>}
        <span className="ms-auto">
          <ActionsMenu label="Comment actions" actions={actionsOf(comment, () => setEditing(true))} />
        </span>
      </header>
      {editing ? (
        <div
          ref={box}
          className="ps-8"
          onBlur={(event) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setEditing(false);
          }}
        >
          <InlineText label="The comment" format="markdown" value={comment.body} save={(body) => edit(comment, body)} />
        </div>
      ) : (
        <div className="ps-8 text-body-md text-ink">
          <Markdown text={comment.body} onLink={onLink} />
        </div>
      )}
    </article>
  );
}

function Composer({ label, placeholder, button, send }: { label: string; placeholder: string; button: string; send: (body: string) => Promise<boolean> }) {
  const [text, setText] = useState("");
  // A new field after a failure, so the text comes back even while the field has the focus.
  const [round, setRound] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const blank = text.trim().length === 0;
  const submit = () => {
    if (blank) return;
    const body = text;
    setText("");
    void send(body).then((ok) => {
      if (ok) return;
      setText(body);
      setRound((n) => n + 1);
    });
  };
  return (
    <div
      ref={box}
      className="flex flex-col gap-2 rounded-lg border border-hairline bg-canvas-elevated p-2"
      onClick={(event) => {
        if (event.target === event.currentTarget) box.current?.querySelector<HTMLElement>('[role="textbox"]')?.focus();
      }}
    >
      <TextField key={round} format="markdown" label={label} placeholder={placeholder} value={text} onChange={setText} onSubmit={submit} className="min-h-8 text-body-md" />
      <div className="flex justify-end">
        <Tooltip label={button} keys={[modifierCap(), "↵"]}>
          <Button variant="primary" disabled={blank} onClick={submit}>
            {button}
          </Button>
        </Tooltip>
      </div>
    </div>
  );
}
