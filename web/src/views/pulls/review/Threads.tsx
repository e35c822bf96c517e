import { createContext, useContext, useEffect, useState } from "react";
import { Button, TextButton } from "../../../components/buttons";
import { Tooltip } from "../../../components/tooltips";
import { Markdown } from "../../../components/Markdown";
import { ActionsMenu, type Action } from "../../../components/menus";
import { Avatar } from "../../../components/people";
import { TextField } from "../../../editor";
import type { Annotation, Reply } from "../../../ipc/generated";
import { relativePast } from "../../../lib/format";
import { modifierCap } from "../../../lib/keys";
import { visitsApi } from "../../../api/visits";
import { rangeText, type Side } from "./diff";
import type { Draft, Placement } from "./rows";

/** What threads and drafts share with the review: who is signed in, the changes, and the typed texts. */
export type ReviewActions = {
  me: string;
  admin: boolean;
  nameOf: (userId: string) => string;
  text: (key: string) => string;
  setText: (key: string, text: string) => void;
  unfolded: ReadonlySet<string>;
  unfold: (id: string, open: boolean) => void;
  annotate: (draft: Draft, body: string | null) => void;
  cancelDraft: () => void;
  edit: (id: string, body: string | null) => void;
  resolve: (id: string, resolved: boolean) => void;
  remove: (id: string) => void;
  reply: (id: string, body: string) => void;
  editReply: (id: string, body: string) => void;
  removeReply: (id: string) => void;
};

export const ReviewContext = createContext<ReviewActions | null>(null);

function useReview(): ReviewActions {
  const actions = useContext(ReviewContext);
  if (!actions) throw new Error("a thread outside the review");
  return actions;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
const openLink = (url: string) => void visitsApi.openLink(url).catch(() => undefined);

/** Re-renders every minute so relative times stay true. */
function useMinute(): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

export function DraftBox({ draft }: { draft: Draft }) {
  const review = useReview();
  const range = rangeText(draft.side, draft.start, draft.end);
  const text = review.text("draft");
  const comment = () => {
    if (text.trim()) review.annotate(draft, text.trim());
  };
  return (
    <form aria-label={`Annotate ${range}`} className="mx-3 my-2 rounded-lg bg-canvas-elevated p-3 ring-1 ring-hairline" onSubmit={(event) => event.preventDefault()}>
      <h3 className="mb-2 text-ui font-medium text-ink">{capitalised(range)}</h3>
      <div className="rounded-md border border-hairline px-2 py-1 focus-within:border-accent">
        <TextField
          format="markdown"
          label="Leave a comment"
          placeholder="Leave a comment, or highlight the lines alone…"
          value={text}
          onChange={(value) => review.setText("draft", value)}
          onSubmit={comment}
          onCancel={review.cancelDraft}
          focusOnMount
        />
      </div>
      <div className="mt-2 flex justify-end gap-2">
        <Button onClick={review.cancelDraft}>Cancel</Button>
        <Button onClick={() => review.annotate(draft, null)}>Highlight</Button>
        <Tooltip label="Comment" keys={[modifierCap(), "↵"]}>
          <Button variant="primary" disabled={!text.trim()} onClick={comment}>
            Comment
          </Button>
        </Tooltip>
      </div>
    </form>
  );
}

/** A comment edited in place: it saves when left, and a blank comment leaves the lines highlighted alone. */
function CommentEditor({ label, value, blank, save, done }: { label: string; value: string; blank: "highlight" | "refuse"; save: (body: string | null) => void; done: () => void }) {
  const [text, setText] = useState(value);
  const leave = () => {
    const trimmed = text.trim();
    if (trimmed !== value.trim() && (trimmed || blank === "highlight")) save(trimmed || null);
    done();
  };
  return (
    <div className="rounded-md border border-accent px-2 py-1">
      <TextField format="markdown" label={label} value={text} onChange={setText} onBlur={leave} onSubmit={leave} onCancel={done} focusOnMount />
    </div>
  );
}

function ReplyView({ reply }: { reply: Reply }) {
  const review = useReview();
  const [editing, setEditing] = useState(false);
  const now = useMinute();
  const saving = reply.id.startsWith("pending:");
  const actions: Action[] = [];
  if (reply.createdBy === review.me) actions.push({ label: "Edit", icon: "edit", onClick: () => setEditing(true) });
  if (reply.createdBy === review.me || review.admin) actions.push({ label: "Delete", icon: "trash", danger: true, onClick: () => review.removeReply(reply.id) });
  return (
    <div className="ms-8 mt-2 flex gap-2">
      <Avatar name={review.nameOf(reply.createdBy)} tintKey={reply.createdBy} size="sm" />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1 text-body-sm text-mute">
          <span className="font-medium text-ink">{review.nameOf(reply.createdBy)}</span>
          <span>· {relativePast(reply.createdAt, now)}</span>
          {reply.updatedAt > reply.createdAt && <span>(edited)</span>}
          <span className="ms-auto">{!saving && actions.length > 0 && <ActionsMenu label="Reply actions" actions={actions} />}</span>
        </div>
        {editing ? (
          <CommentEditor label="The reply" value={reply.body} blank="refuse" save={(body) => body && review.editReply(reply.id, body)} done={() => setEditing(false)} />
        ) : (
          <Markdown text={reply.body} onLink={openLink} />
        )}
      </div>
    </div>
  );
}

function ReplyBox({ annotation }: { annotation: Annotation }) {
  const review = useReview();
  const key = `reply:${annotation.id}`;
  const text = review.text(key);
  const send = () => {
    if (!text.trim()) return;
    review.reply(annotation.id, text.trim());
    review.setText(key, "");
  };
  return (
    <div className="ms-8 mt-2 flex items-end gap-2">
      <div className="min-w-0 flex-1 rounded-md border border-hairline px-2 py-1 focus-within:border-accent">
        <TextField format="markdown" label="Leave a reply" placeholder="Leave a reply…" value={text} onChange={(value) => review.setText(key, value)} onSubmit={send} />
      </div>
      <Tooltip label="Reply" keys={[modifierCap(), "↵"]}>
        <Button disabled={!text.trim() || annotation.id.startsWith("pending:")} onClick={send}>
          Reply
        </Button>
      </Tooltip>
    </div>
  );
}

const MARKS: Record<NonNullable<Placement["mark"]>, string> = { moved: "· From an earlier commit", outdated: "· Outdated" };

export function ThreadRow({ annotation, mark }: { annotation: Annotation; mark: Placement["mark"] }) {
  const review = useReview();
  const [editing, setEditing] = useState(false);
  const now = useMinute();
  const range = rangeText(annotation.side as Side, annotation.startLine, annotation.endLine);
  const saving = annotation.id.startsWith("pending:");
  const resolved = annotation.resolvedAt !== null;
  if (resolved && !review.unfolded.has(annotation.id)) {
    const first = annotation.body?.split("\n")[0]?.trim();
    return (
      <div className="mx-3 my-1">
        <TextButton className="w-full truncate rounded-md bg-hairline-soft px-3 py-1.5 text-start text-body-sm text-mute" onClick={() => review.unfold(annotation.id, true)}>
          {`Resolved by ${review.nameOf(annotation.resolvedBy ?? "")} · ${range}${first ? ` · ${first}` : ""}`}
        </TextButton>
      </div>
    );
  }
  const author = annotation.createdBy === review.me;
  const actions: Action[] = [];
  if (author) actions.push({ label: annotation.body === null ? "Add a comment" : "Edit comment", icon: "edit", onClick: () => setEditing(true) });
  if (author || review.admin) actions.push({ label: "Delete", icon: "trash", danger: true, onClick: () => review.remove(annotation.id) });
  return (
    <section aria-label={`Annotation on ${range}`} className="mx-3 my-2 rounded-lg bg-canvas-elevated p-3 ring-1 ring-hairline">
      <div className="flex items-center gap-2 text-body-sm text-mute">
        <Avatar name={review.nameOf(annotation.createdBy)} tintKey={annotation.createdBy} size="sm" />
        <span className="font-medium text-ink">{review.nameOf(annotation.createdBy)}</span>
        <span>· {range}</span>
        <span>· {relativePast(annotation.createdAt, now)}</span>
        {mark && <span>{MARKS[mark]}</span>}
        {annotation.updatedAt > annotation.createdAt && <span>(edited)</span>}
        <span className="ms-auto flex items-center gap-1">
          {resolved && <Button onClick={() => review.unfold(annotation.id, false)}>Fold</Button>}
          {resolved ? (
            <Button onClick={() => review.resolve(annotation.id, false)}>Reopen</Button>
          ) : (
            <Button disabled={saving} onClick={() => review.resolve(annotation.id, true)}>
              Resolve
            </Button>
          )}
          {!saving && actions.length > 0 && <ActionsMenu label="Annotation actions" actions={actions} />}
        </span>
      </div>
      <div className="mt-1.5 ps-8 text-ui text-body">
        {editing ? (
          <CommentEditor label="The comment" value={annotation.body ?? ""} blank="highlight" save={(body) => review.edit(annotation.id, body)} done={() => setEditing(false)} />
        ) : annotation.body === null ? (
          <p className="text-mute">Highlighted, without a comment.</p>
        ) : (
          <Markdown text={annotation.body} onLink={openLink} />
        )}
      </div>
      {annotation.replies.map((reply) => (
        <ReplyView key={reply.id} reply={reply} />
      ))}
      <ReplyBox annotation={annotation} />
    </section>
  );
}
