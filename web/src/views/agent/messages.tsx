// The five kinds of message a chat shows: the member's words, the agent's answers, one line per tool
// call, errors and compaction markers.
import { memo, useEffect, useState, type ReactNode } from "react";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Icon } from "../../components/icons";
import { Markdown } from "../../components/Markdown";
import type { Attachment, Message } from "../../ipc/generated";
import { show, publicationPage } from "../../ipc/show";
import { run } from "../../ipc/toasts";
import { chatsApi } from "../../api/chats";
import { messagesApi } from "../../api/messages";
import { visitsApi } from "../../api/visits";
import { attachmentCard, compactionLine } from "./chat";
import { blocksOf, segmentsOf, type Segment } from "../../domains/agent/codec";
import { JsonTree } from "../../components/JsonTree";
import { toolSentence } from "./tools";

export function openLink(url: string): void {
  void run(() => visitsApi.openLink(url));
}

// An image is read once per window and kept as a data address; a failed read is forgotten.
const images = new Map<string, Promise<string | null>>();

function imageOf(id: string): Promise<string | null> {
  let found = images.get(id);
  if (!found) {
    found = chatsApi.messageImage(id).then(
      (image) => `data:${image.mediaType};base64,${image.data}`,
      () => {
        images.delete(id);
        return null;
      },
    );
    images.set(id, found);
  }
  return found;
}

function Thumbnail({ id }: { id: string }) {
  const [address, setAddress] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void imageOf(id).then((a) => live && setAddress(a));
    return () => {
      live = false;
    };
  }, [id]);
  if (address === null) return null;
  if (address === undefined) return <Skeleton label="Loading an image" className="size-20" />;
  return <img src={address} alt="Sent with the message" className="size-20 rounded-md object-cover" />;
}

export function ReferenceChip({ title, kind }: { title: string; kind: string }) {
  return (
    <span title={title} data-reference={kind} className="mx-0.5 inline-flex max-w-60 items-center gap-1 rounded bg-hairline-soft px-1.5 align-baseline text-body-sm">
      <span className="text-mute">@</span>
      <span className="truncate">{title}</span>
    </span>
  );
}

function Inline({ segment, message }: { segment: Segment; message?: Message }) {
  if (segment.type === "text") return <>{segment.text}</>;
  if (segment.kind === "file" && message && /^\d+$/.test(segment.id)) {
    const file = message.files[Number(segment.id)];
    if (file) {
      return (
        <button type="button" className="mx-0.5 rounded bg-hairline-soft px-1.5 text-body-sm text-link" onClick={() => void run(() => messagesApi.openMessageFile(message.chatId, file.id))}>
          Open {segment.title}
        </button>
      );
    }
  }
  return <ReferenceChip title={segment.title} kind={segment.kind} />;
}

/** The member's words: quote blocks and paragraphs, references as chips. */
export function Words({ text, message }: { text: string; message?: Message }) {
  return (
    <>
      {blocksOf(text).map((block, i) => {
        const lines = block.lines.map((line, j) => (
          <span key={j}>
            {j > 0 && <br />}
            {segmentsOf(line).map((segment, k) => (
              <Inline key={k} segment={segment} message={message} />
            ))}
          </span>
        ));
        return block.type === "quote" ? (
          <blockquote key={i} className="border-s-2 border-hairline ps-2 text-mute">
            {lines}
          </blockquote>
        ) : (
          <p key={i}>{lines}</p>
        );
      })}
    </>
  );
}

function UserMessage({ message }: { message: Message }) {
  const pageShown = message.page !== null && !segmentsOf(message.text).some((s) => s.type === "reference" && s.kind === "page" && s.id === "page");
  return (
    <div className="flex flex-col items-end gap-1">
      <div
        dir="auto"
        data-quote-title="your message in this chat"
        data-quote-kind="chat"
        data-quote-id={message.chatId}
        className="max-w-[85%] rounded-2xl bg-hairline-soft px-3 py-2 whitespace-pre-wrap"
      >
        <Words text={message.text} message={message} />
        {pageShown && message.page && <ReferenceChip title={message.page.title} kind="page" />}
      </div>
      {message.images.length > 0 && (
        <div role="group" aria-label="Images sent" className="flex flex-wrap justify-end gap-1">
          {message.images.map((image) => (
            <Thumbnail key={image.id} id={image.id} />
          ))}
        </div>
      )}
    </div>
  );
}

function AttachmentCard({ attachment }: { attachment: Attachment }) {
  const card = attachmentCard(attachment);
  const open = () => {
    if (attachment.kind === "idea") show({ kind: "idea", id: attachment.id, page: "ideas" });
    else if (attachment.kind === "publication") show({ kind: "publication", id: attachment.id, page: publicationPage(attachment.status) });
  };
  return (
    <button type="button" data-attachment={attachment.kind} onClick={open} className="block w-full rounded-lg p-2 text-start ring-1 ring-hairline">
      <span className="block text-body-sm text-mute">{card.label}</span>
      <span className="block truncate font-medium">{card.title}</span>
      {card.preview && <span className="line-clamp-2 block text-body-sm text-mute">{card.preview}</span>}
    </button>
  );
}

type Hunk = { line: number; lines: { kind: "same" | "removed" | "added"; text: string }[] };

function hunksOf(output: unknown): Hunk[] | null {
  if (output === null || typeof output !== "object" || Array.isArray(output)) return null;
  const hunks = (output as { hunks?: unknown }).hunks;
  if (!Array.isArray(hunks)) return null;
  const ok = hunks.every(
    (h) =>
      h !== null &&
      typeof h === "object" &&
      typeof (h as Hunk).line === "number" &&
      Array.isArray((h as Hunk).lines) &&
      (h as Hunk).lines.every((l) => l && ["same", "removed", "added"].includes(l.kind) && typeof l.text === "string"),
  );
  return ok ? (hunks as Hunk[]) : null;
}

function Hunks({ hunks }: { hunks: Hunk[] }) {
  return (
    <div data-hunks className="mt-1 overflow-x-auto rounded-md font-mono text-body-sm ring-1 ring-hairline">
      {hunks.map((hunk, i) => (
        <div key={i} data-line={hunk.line}>
          {hunk.lines.map((line, j) => (
            <div key={j} className={cx("px-2 whitespace-pre-wrap", line.kind === "removed" && "bg-error/10", line.kind === "added" && "bg-success/10")}>
              {line.kind === "removed" ? (
                <>
                  <span className="sr-only">Removed: </span>
                  <span aria-hidden="true">− </span>
                </>
              ) : line.kind === "added" ? (
                <>
                  <span className="sr-only">Added: </span>
                  <span aria-hidden="true">+ </span>
                </>
              ) : (
                <span aria-hidden="true">{"  "}</span>
              )}
              {line.text}
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}

function parsed(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function ToolMessage({ message, proposalCard }: { message: Message; proposalCard?: (id: string) => ReactNode }) {
  const [open, setOpen] = useState(false);
  const output = parsed(message.toolOutput);
  const details =
    message.toolOutput === null ? { input: message.toolInput } : message.toolStatus === "failed" ? { input: message.toolInput, error: output } : { input: message.toolInput, output };
  const hunks = message.toolStatus === "done" ? hunksOf(output) : null;
  const status = message.toolStatus ?? "running";
  return (
    <div data-tool={message.text} data-status={status}>
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)} className="flex w-full items-center gap-2 text-start text-ui text-mute">
        {status === "running" ? (
          <span role="img" aria-label="Running" className="size-2 animate-pulse rounded-full bg-accent" />
        ) : status === "failed" ? (
          <span role="img" aria-label="Failed" className="text-error">
            <Icon name="close" size={12} />
          </span>
        ) : (
          <span role="img" aria-label="Done" className="text-success">
            <Icon name="check" size={12} />
          </span>
        )}
        <span data-tool-sentence className="min-w-0 flex-1 truncate">
          {toolSentence(message.text)}
        </span>
        <Icon name={open ? "chevronDown" : "chevronRight"} size={12} />
      </button>
      {open && <JsonTree value={details} open={2} />}
      {hunks && <Hunks hunks={hunks} />}
      {message.toolStatus === "done" && message.proposalId && proposalCard?.(message.proposalId)}
      {message.toolStatus === "done" && message.attachments.length > 0 && (
        <div className="mt-1 flex flex-col gap-1">
          {message.attachments.map((a) => (
            <AttachmentCard key={`${a.kind}:${a.id}`} attachment={a} />
          ))}
        </div>
      )}
    </div>
  );
}

function Compaction({ message }: { message: Message }) {
  const [open, setOpen] = useState(false);
  const line = compactionLine(message.compacted);
  return (
    <div data-compaction>
      <div className="flex items-center gap-2 text-body-sm text-mute">
        <span className="h-px flex-1 bg-hairline" />
        <button type="button" aria-expanded={open} onClick={() => setOpen(!open)} className="inline-flex items-center gap-1">
          <span>Chat compacted</span>
          {line && <span>{line}</span>}
          <Icon name={open ? "chevronDown" : "chevronRight"} size={12} />
        </button>
        <span className="h-px flex-1 bg-hairline" />
      </div>
      {open && (
        <div className="mt-1 max-h-[24rem] overflow-auto rounded-md p-2 ring-1 ring-hairline">
          <Markdown text={message.text} onLink={openLink} />
        </div>
      )}
    </div>
  );
}

// A merge keeps every unchanged message's object, so only new and changed ones draw again.
export const MessageView = memo(function MessageView({ message, proposalCard }: { message: Message; proposalCard?: (id: string) => ReactNode }) {
  switch (message.role) {
    case "user":
      return (
        <div data-message="user" data-id={message.id}>
          {message.proposalId && proposalCard?.(message.proposalId)}
          <UserMessage message={message} />
        </div>
      );
    case "claude":
      return (
        <div data-message="claude" data-id={message.id} data-quote-title="the agent's answer in this chat" data-quote-kind="chat" data-quote-id={message.chatId}>
          <Markdown text={message.text} onLink={openLink} />
        </div>
      );
    case "tool":
      return (
        <div data-message="tool" data-id={message.id}>
          <ToolMessage message={message} proposalCard={proposalCard} />
        </div>
      );
    case "error":
      return (
        <div data-message="error" data-id={message.id} className="text-error">
          {message.text}
        </div>
      );
    case "compaction":
      return (
        <div data-message="compaction" data-id={message.id}>
          <Compaction message={message} />
        </div>
      );
  }
});

