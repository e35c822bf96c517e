// The agent's one state for the window, shared by the docked panel and the Agent section, and the
// quotes handed to whichever composer is mounted.
import { createContext, useCallback, useContext, useMemo, useState } from "react";
import { z } from "zod";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import type { QuoteText } from "../../domains/agent/codec";

export type AgentState = {
  open: boolean;
  /** Null for a new chat. */
  chatId: string | null;
  /** The text a new composer starts with. */
  draft: string;
  proposalId: string | null;
  /** Raising it throws the composer away and builds a fresh one from the draft. */
  draftKey: number;
};

export type AgentControls = {
  state: AgentState;
  setOpen: (open: boolean) => void;
  /** Opens the agent; with a draft, on a new chat holding it (and the proposal it is about). */
  openAgent: (draft?: { text: string; proposal?: string | null }) => void;
  /** Opens a chat, or a new one for null, with an empty draft. */
  showChat: (chatId: string | null) => void;
  quote: (quote: QuoteText) => void;
};

const START: Omit<AgentState, "open"> = { chatId: null, draft: "", proposalId: null, draftKey: 0 };

type Receiver = (quote: QuoteText) => void;
const receivers = new Set<Receiver>();
const waiting: QuoteText[] = [];

/** Hands a quote to every mounted composer, or keeps it until one mounts. */
export function handQuote(quote: QuoteText): void {
  if (receivers.size === 0) waiting.push(quote);
  else for (const receive of [...receivers]) receive(quote);
}

/** A composer receives the quotes that waited, in order, then each new one; answers its unmount. */
export function receiveQuotes(receive: Receiver): () => void {
  receivers.add(receive);
  for (const quote of waiting.splice(0)) receive(quote);
  return () => {
    receivers.delete(receive);
  };
}

export function useAgentControls(): AgentControls {
  const [state, setState] = useState<AgentState>(() => ({ ...START, open: rememberedGet("agent-open", z.boolean(), false) }));
  const setOpen = useCallback((open: boolean) => {
    rememberedSet("agent-open", open);
    setState((now) => ({ ...now, open }));
  }, []);
  const openAgent = useCallback<AgentControls["openAgent"]>((draft) => {
    rememberedSet("agent-open", true);
    setState((now) =>
      draft ? { open: true, chatId: null, draft: draft.text, proposalId: draft.proposal ?? null, draftKey: now.draftKey + 1 } : { ...now, open: true },
    );
  }, []);
  const showChat = useCallback((chatId: string | null) => {
    setState((now) => ({ ...now, chatId, draft: "", proposalId: null, draftKey: now.draftKey + 1 }));
  }, []);
  const quote = useCallback(
    (q: QuoteText) => {
      setOpen(true);
      handQuote(q);
    },
    [setOpen],
  );
  return useMemo(() => ({ state, setOpen, openAgent, showChat, quote }), [state, setOpen, openAgent, showChat, quote]);
}

export const AgentContext = createContext<AgentControls | null>(null);

export function useAgent(): AgentControls {
  const controls = useContext(AgentContext);
  if (!controls) throw new Error("useAgent outside the working screens");
  return controls;
}
