// The agent's conversation, in the docked panel and in the Agent section: the chat list, one chat's
// messages read again on each `chats` notice, a new chat's examples, and the composer.
import { ScreenHeading } from "../../components/frame";
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { Dialog } from "../../components/dialogs";
import { LoadFailure } from "../../components/feedback";
import { NearList, scroller } from "../../components/NearRows";
import { Icon } from "../../components/icons";
import type { Chat, ChatView, FileToSend, Message } from "../../ipc/generated";
import { sentenceOf } from "../../ipc/call";
import { Coalescer, setFailed, useChanges, useLoad } from "../../ipc/hooks";
import { report } from "../../ipc/toasts";
import { clockTime } from "../../lib/format";
import { isShortcut, modifierCap } from "../../lib/keys";
import { useWindow } from "../../components/window";
import { chatsApi } from "../../api/chats";
import { messagesApi } from "../../api/messages";
import { groupByDay, mergeChanges, sinceOf } from "./chat";
import { attachmentsOf, holdsReference } from "../../domains/agent/codec";
import { Composer } from "./Composer";
import { JsonTree } from "../../components/JsonTree";
import { MessageView, Words } from "./messages";
import { useAgent } from "./state";
import { popoverRef } from "../../components/focus";

const EXAMPLES = [
  { title: "Catch up on your leads", line: "What they posted, commented and reacted to today", prompt: "What did my leads post today?" },
  { title: "Review proposals", line: "The suggested engagement waiting for you", prompt: "Which proposals are waiting for me?" },
  { title: "Write notes on a lead", line: "How to engage with them, for the next proposals", prompt: "Help me write notes about how to engage with a lead." },
];

type Mode = "docked" | "section";

// The proposal card comes with the activity blocks, a chunk of their own.
const LazyProposalCard = lazy(() => import("../activities/ProposalCard"));

function proposalCard(id: string) {
  return (
    <Suspense fallback={<Skeleton label="Loading the suggestions" className="h-24" />}>
      <LazyProposalCard id={id} />
    </Suspense>
  );
}

function ChatList({ openId, onOpen, onDeletedOpen }: { openId: string | null; onOpen: (id: string) => void; onDeletedOpen: () => void }) {
  const [chats, reload] = useLoad(chatsApi.chats, "chats", { topics: ["chats"] });
  const [hidden, setHidden] = useState<Set<string>>(new Set());
  if (chats.state === "loading") {
    return (
      <div className="flex flex-col gap-2 p-3">
        <span className="sr-only">Loading the chats</span>
        <Skeleton label="Loading the chats" className="h-8" />
        <Skeleton className="h-8" />
        <Skeleton className="h-8" />
      </div>
    );
  }
  if (chats.state === "failed") return <LoadFailure what="the chats" />;
  const shown = chats.data.filter((c) => !hidden.has(c.id));
  if (shown.length === 0) return <div className="p-6 text-center text-ui text-mute">No history</div>;
  const remove = async (chat: Chat) => {
    setHidden((now) => new Set(now).add(chat.id));
    if (chat.id === openId) onDeletedOpen();
    try {
      await messagesApi.deleteChat(chat.id);
      await reload();
    } catch (failure) {
      report(sentenceOf(failure));
    } finally {
      setHidden((now) => {
        const next = new Set(now);
        next.delete(chat.id);
        return next;
      });
    }
  };
  return (
    <div data-chat-list className="flex flex-col gap-3 overflow-y-auto p-2">
      {groupByDay(shown, new Date()).map((group) => (
        <section key={group.heading} aria-label={group.heading}>
          <h3 className="px-2 text-body-sm font-medium text-mute">{group.heading}</h3>
          {group.chats.map((chat) => (
            <div key={chat.id} data-chat={chat.id} className={cx("group flex items-center gap-2 rounded-md px-2 py-1", chat.id === openId && "bg-hairline-soft")}>
              <button type="button" className="min-w-0 flex-1 text-start" aria-current={chat.id === openId || undefined} onClick={() => onOpen(chat.id)}>
                <span dir="auto" className="block truncate text-ui text-ink">
                  {chat.title ?? "New chat"}
                </span>
              </button>
              <span className="shrink-0 text-body-sm text-mute">{clockTime(chat.updatedAt)}</span>
              <span className="opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
                <IconButton size="sm" icon="close" label="Delete this chat" onClick={() => void remove(chat)} />
              </span>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}

// A screenful of the newest messages and some: a long chat draws its end from these while the rest is read.
export const FIRST_READ = 40;

/** `whole` is false while only the chat's newest messages are held. */
type Read = { state: "loading" } | { state: "failed" } | { state: "deleted" } | { state: "ready"; view: ChatView; whole: boolean };

/**
 * One chat: its newest messages first, then the whole chat (at once when there were more), then
 * only its changes on each `chats` notice.
 */
function useChat(chatId: string): [Read, () => Promise<void>] {
  const [read, setRead] = useState<Read>({ state: "loading" });
  const held = useRef<Read>(read);
  const failedInARow = useRef(0);
  const retry = useRef<() => void>(() => {});
  const update = (next: Read) => {
    held.current = next;
    setRead(next);
  };
  const coalescer = useRef<Coalescer | null>(null);
  if (!coalescer.current) {
    coalescer.current = new Coalescer(async () => {
      const now = held.current;
      try {
        if (now.state === "ready" && now.whole) {
          const changes = await chatsApi.chatChanges(chatId, sinceOf(now.view));
          const after = held.current;
          if (changes === null) update({ state: "deleted" });
          else if (after.state === "ready") update({ state: "ready", view: mergeChanges(after.view, changes), whole: after.whole });
        } else if (now.state === "ready") {
          const view = await chatsApi.chat(chatId);
          update(view === null ? { state: "deleted" } : { state: "ready", view, whole: true });
        } else {
          const view = await chatsApi.chat(chatId, FIRST_READ);
          // Fewer than asked for is the whole chat.
          const whole = view !== null && view.messages.length < FIRST_READ;
          update(view === null ? { state: "deleted" } : { state: "ready", view, whole });
          if (!whole && view !== null) void coalescer.current!.request();
        }
        failedInARow.current = 0;
        setFailed(retry.current, false);
      } catch (failure) {
        // Only the first failure in a row is reported; the next read is a whole one again.
        if (failedInARow.current === 0) report(sentenceOf(failure));
        failedInARow.current += 1;
        update({ state: "failed" });
        setFailed(retry.current, true);
      }
    });
  }
  const reload = useCallback(() => coalescer.current!.request(), []);
  retry.current = () => {
    if (held.current.state === "failed") void reload();
  };
  useEffect(() => {
    void reload();
    const r = retry.current;
    return () => setFailed(r, false);
  }, [reload]);
  useChanges(() => void reload(), ["chats"]);
  return [read, reload];
}

function Pending({ text }: { text: string }) {
  return (
    <div data-pending className="flex flex-col items-end gap-0.5 opacity-60">
      <div dir="auto" className="max-w-[85%] rounded-2xl bg-hairline-soft px-3 py-2 whitespace-pre-wrap">
        <Words text={text} />
      </div>
      <span role="status" aria-live="polite" className="text-body-sm text-mute">
        Sending…
      </span>
    </div>
  );
}

function Answering() {
  return (
    <div className="flex flex-col gap-1.5">
      <Skeleton label="Quorvel is answering" className="h-4 w-3/4" />
      <Skeleton className="h-4 w-1/2" />
    </div>
  );
}

const messageId = (message: Message) => message.id;

function Messages({ read, pending }: { read: Read; pending: string | null }) {
  const end = useRef<HTMLDivElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const messages = read.state === "ready" ? read.view.messages : [];
  const answering = read.state === "ready" && read.view.answering;
  // Only the messages near the view are drawn, measured as they draw: while the chat is read at its
  // end, every change of its height (a message measured, an answer growing) keeps the end in view.
  const atEnd = useRef(true);
  useLayoutEffect(() => {
    atEnd.current = true;
    end.current?.scrollIntoView({ block: "end" });
  }, [messages.at(-1)?.id, answering, pending !== null]);
  const ready = read.state === "ready";
  useEffect(() => {
    const el = box.current;
    const around = scroller(el);
    if (!el || !around) return;
    const scrolled = () => {
      atEnd.current = around.scrollTop + around.clientHeight >= around.scrollHeight - 8;
    };
    const grown = new ResizeObserver(() => {
      if (atEnd.current) end.current?.scrollIntoView({ block: "end" });
    });
    grown.observe(el);
    around.addEventListener("scroll", scrolled, { passive: true });
    return () => {
      grown.disconnect();
      around.removeEventListener("scroll", scrolled);
    };
  }, [ready]);
  if (read.state === "loading") {
    return (
      <div className="flex flex-col gap-2 p-3">
        <Skeleton label="Loading the chat" className="h-6" />
        <Skeleton className="h-6" />
      </div>
    );
  }
  if (read.state === "failed") return <LoadFailure what="the chat" />;
  if (read.state === "deleted") return <div className="p-6 text-center text-ui text-mute">This chat was deleted.</div>;
  return (
    <div ref={box} data-messages className="flex flex-col gap-3 p-3">
      {/* The earlier messages arriving after the newest ones go above them: a member who scrolled up
          meanwhile keeps the messages they were reading where they were. */}
      <NearList
        keepPlace
        head={
          !read.whole && (
            <div className="pb-3">
              <Skeleton label="Loading the earlier messages" className="h-6" />
            </div>
          )
        }
        items={read.view.messages}
        id={messageId}
        estimate={(index) => (read.view.messages[index].role === "tool" ? 36 : 110)}
        overscan={6}
        row={(m, index) => (
          <div className={index > 0 ? "pt-3" : undefined}>
            <MessageView message={m} proposalCard={proposalCard} />
          </div>
        )}
      />
      {pending !== null && <Pending text={pending} />}
      {read.view.answering && <Answering />}
      <div ref={end} />
    </div>
  );
}

function RawMessages({ chatId, onClose }: { chatId: string; onClose: () => void }) {
  const [chat] = useLoad(() => chatsApi.chat(chatId), ["raw", chatId], { topics: ["chats"] });
  return (
    <Dialog
      title="Raw messages"
      size="large"
      agentLayer
      description="This chat's messages as the app keeps them: what you wrote, each tool the agent called with what it was given and returned, and its answers."
      onClose={onClose}
    >
      <div className="max-h-[60vh] overflow-y-auto">
        {chat.state === "loading" ? (
          <Skeleton label="Loading the messages" className="h-6" />
        ) : chat.state === "failed" ? (
          <LoadFailure what="the messages" />
        ) : chat.data === null ? (
          <p className="text-ui text-mute">This chat was deleted.</p>
        ) : chat.data.messages.length === 0 ? (
          <p className="text-ui text-mute">No messages yet.</p>
        ) : (
          chat.data.messages.map((m) => <RawMessage key={m.id} message={m} />)
        )}
      </div>
    </Dialog>
  );
}

function RawMessage({ message }: { message: Message }) {
  const head = message.role === "user" ? "User" : message.role === "tool" ? "Tool" : "Assistant";
  const failed = message.role === "error" || (message.role === "tool" && message.toolStatus === "failed");
  const detail = message.role === "tool" ? `${message.text} · ${message.toolStatus ?? "running"}` : clockTime(message.createdAt);
  return (
    <div data-raw={message.role} data-failed={failed || undefined} className="mb-3">
      <div className={cx("mb-1 flex gap-2 text-ui", failed && "text-error")}>
        <span className="font-medium">{head}</span>
        <span className="text-mute">{detail}</span>
      </div>
      <JsonTree value={message} open={1} />
    </div>
  );
}

/**
 * A message on its way, shown until a newer message than the one last held at its sending arrives.
 * Not a count: the earlier messages of a long chat may arrive meanwhile.
 */
type OnItsWay = { text: string; after: string | null };

export default function AgentPanel({ mode }: { mode: Mode }) {
  const { state, setOpen, showChat } = useAgent();
  const { advanced } = useWindow();
  const [listing, setListing] = useState(false);
  const [pending, setPending] = useState<OnItsWay | null>(null);
  const [raw, setRaw] = useState(false);
  const sending = useRef(false);
  const chatId = state.chatId;

  const startNew = useCallback(() => {
    setListing(false);
    showChat(null);
  }, [showChat]);

  const open = (id: string) => {
    setListing(false);
    showChat(id);
  };

  const sendNew = async (text: string, files: FileToSend[]): Promise<boolean> => {
    if (sending.current) return false;
    sending.current = true;
    try {
      let created: Chat;
      try {
        created = await chatsApi.startChat();
      } catch (failure) {
        report(sentenceOf(failure));
        return false;
      }
      try {
        await messagesApi.sendMessage(created.id, text, state.proposalId, attachmentsOf(text), [], files);
      } catch (failure) {
        void messagesApi.deleteChat(created.id).catch(() => {});
        report(sentenceOf(failure));
        return false;
      }
      showChat(created.id);
      return true;
    } finally {
      sending.current = false;
    }
  };

  return (
    <div
      data-agent-layer
      className="flex h-full min-h-0 flex-col"
      onKeyDown={(event) => {
        if (isShortcut(event, "n")) {
          event.preventDefault();
          event.stopPropagation();
          startNew();
        }
      }}
    >
      <header className="flex h-11 shrink-0 items-center gap-2 px-3">
        <Icon name="agent" />
        <AgentTitle mode={mode} listing={listing} chatId={chatId} onPick={open} onNew={startNew} />
        <span className="flex-1" />
        {advanced && chatId !== null && !listing && (
          <IconButton icon="more" label="Raw messages" hint="This chat's messages as the app keeps them, as JSON." onClick={() => setRaw(true)} />
        )}
        {(chatId !== null || listing) && <IconButton icon="plus" label="New chat" keys={[modifierCap(), "N"]} onClick={startNew} />}
        {mode === "docked" && <IconButton icon="clock" label="Earlier chats" pressed={listing} onClick={() => setListing(!listing)} />}
        {mode === "docked" && <IconButton icon="close" label="Close" onClick={() => setOpen(false)} />}
      </header>
      {listing ? (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <ChatList openId={chatId} onOpen={open} onDeletedOpen={startNew} />
        </div>
      ) : chatId === null ? (
        <NewChat mode={mode} onSend={sendNew} />
      ) : (
        <SavedChat key={`${chatId}/${state.draftKey}`} chatId={chatId} pending={pending} setPending={setPending} />
      )}
      {raw && chatId !== null && <RawMessages chatId={chatId} onClose={() => setRaw(false)} />}
    </div>
  );
}

function AgentTitle({ mode, listing, chatId, onPick, onNew }: { mode: Mode; listing: boolean; chatId: string | null; onPick: (id: string) => void; onNew: () => void }) {
  const [chats] = useLoad(chatsApi.chats, "chats", { topics: ["chats"], quiet: true });
  const [popover, setPopover] = useState(false);
  const found = chats.state === "ready" && chatId ? chats.data.find((c) => c.id === chatId) : undefined;
  const title = listing ? "Chats" : (found?.title ?? "New chat");
  if (mode === "docked") {
    return (
      <h2 dir="auto" className="min-w-0 truncate text-ui font-medium text-ink">
        {title}
      </h2>
    );
  }
  return (
    <div className="relative min-w-0">
      <button type="button" aria-label={`${title}, earlier chats`} className="truncate text-ui font-medium text-ink" onClick={() => setPopover(!popover)}>
        {title}
      </button>
      {popover && (
        <div ref={popoverRef} data-agent-layer className="absolute top-full z-40 mt-1 max-h-[24rem] w-72 overflow-y-auto rounded-lg bg-popover shadow-lg ring-1 ring-hairline">
          <ChatList
            openId={chatId}
            onOpen={(id) => {
              setPopover(false);
              onPick(id);
            }}
            onDeletedOpen={onNew}
          />
        </div>
      )}
    </div>
  );
}

function NewChat({ mode, onSend }: { mode: Mode; onSend: (text: string, files: FileToSend[]) => Promise<boolean> }) {
  const { state } = useAgent();
  const showLine = state.proposalId === null && !holdsReference(state.draft);
  const composer = <Composer key={`new/${state.draftKey}`} draft={state.draft} isNew answering={false} onSend={onSend} />;
  if (mode === "section") {
    return (
      <div className="mx-auto flex w-full max-w-[42rem] flex-1 flex-col justify-center gap-4 p-4">
        <ScreenHeading className="sr-only">Ask the Quorvel agent</ScreenHeading>
        {state.proposalId !== null ? (
          proposalCard(state.proposalId)
        ) : (
          <div aria-hidden="true" className="mx-auto text-hairline">
            <Icon name="agent" size={48} />
          </div>
        )}
        {composer}
        <h2 className="text-ui text-mute">Get started with an example</h2>
        <div className="grid grid-cols-1 gap-2 sm:grid-cols-3">
          {EXAMPLES.map((e) => (
            <button key={e.title} type="button" className="rounded-lg p-3 text-start ring-1 ring-hairline" onClick={() => void onSend(e.prompt, [])}>
              <span className="block text-ui font-medium">{e.title}</span>
              <span className="block text-body-sm text-mute">{e.line}</span>
            </button>
          ))}
        </div>
      </div>
    );
  }
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex min-h-0 flex-1 flex-col justify-end gap-3 overflow-y-auto p-3">
        {state.proposalId !== null && proposalCard(state.proposalId)}
        {showLine && (
          <>
            <p className="text-ui text-mute">Ask anything about your leads, their activity and the suggested engagement, or ask for something to be done.</p>
            <div className="flex flex-wrap gap-2">
              {EXAMPLES.map((e) => (
                <button key={e.title} type="button" className="rounded-full px-3 py-1 text-body-sm ring-1 ring-hairline" onClick={() => void onSend(e.prompt, [])}>
                  {e.title}
                </button>
              ))}
            </div>
          </>
        )}
      </div>
      <div className="shrink-0 p-2">{composer}</div>
    </div>
  );
}

function SavedChat({
  chatId,
  pending,
  setPending,
}: {
  chatId: string;
  pending: OnItsWay | null;
  setPending: (p: OnItsWay | null) => void;
}) {
  const [read, reload] = useChat(chatId);
  const last = read.state === "ready" ? (read.view.messages.at(-1)?.id ?? null) : null;
  const answering = read.state === "ready" && read.view.answering;
  const sending = useRef(false);
  useEffect(() => {
    if (pending && last !== pending.after) setPending(null);
  }, [last, pending, setPending]);

  const send = async (text: string, files: FileToSend[]): Promise<boolean> => {
    if (sending.current) return false;
    sending.current = true;
    setPending({ text, after: last });
    try {
      await messagesApi.sendMessage(chatId, text, null, attachmentsOf(text), [], files);
      void reload();
      return true;
    } catch (failure) {
      setPending(null);
      report(sentenceOf(failure));
      return false;
    } finally {
      sending.current = false;
    }
  };

  return (
    <>
      <div className="min-h-0 flex-1 overflow-y-auto">
        <Messages read={read} pending={pending && last === pending.after ? pending.text : null} />
      </div>
      <div className="shrink-0 p-2">
        <Composer draft="" isNew={false} answering={answering} onSend={send} />
      </div>
    </>
  );
}

