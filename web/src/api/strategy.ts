import { call } from "../ipc/call";
import {
  BriefAnswer,
  CheckTextAnswer,
  DeleteOwnStrategyVersionAnswer,
  DeleteStrategyVersionAnswer,
  DiscardOwnStrategyDraftAnswer,
  DiscardStrategyDraftAnswer,
  type MemberStrategy,
  MemberStrategyAnswer,
  OwnStrategyAnswer,
  OwnStrategyDraftAnswer,
  OwnStrategyVersionsAnswer,
  SaveOwnStrategyAnswer,
  SaveOwnStrategyDraftAnswer,
  SaveStrategyAnswer,
  SaveStrategyDraftAnswer,
  type Strategy,
  StrategyAnswer,
  StrategyDraftAnswer,
  StrategyVersionsAnswer,
  type Task,
} from "../ipc/generated";

// The org's strategy and the member's own: each as published, its one draft (null when there is
// none), publishing it whole, its versions 20 a page, another member's, the brief of a writing task
// and a text checked against it. Every write announces `strategy`, after which the page asks again.
export const strategyApi = {
  strategy: () => call(StrategyAnswer, "strategy"),
  strategyDraft: () => call(StrategyDraftAnswer, "strategy_draft"),
  saveStrategyDraft: (strategy: Strategy) => call(SaveStrategyDraftAnswer, "save_strategy_draft", { strategy }),
  discardStrategyDraft: () => call(DiscardStrategyDraftAnswer, "discard_strategy_draft"),
  saveStrategy: (strategy: Strategy) => call(SaveStrategyAnswer, "save_strategy", { strategy }),
  strategyVersions: (from?: string | null) => call(StrategyVersionsAnswer, "strategy_versions", { from }),
  deleteStrategyVersion: (id: string) => call(DeleteStrategyVersionAnswer, "delete_strategy_version", { id }),

  ownStrategy: () => call(OwnStrategyAnswer, "own_strategy"),
  ownStrategyDraft: () => call(OwnStrategyDraftAnswer, "own_strategy_draft"),
  saveOwnStrategyDraft: (strategy: MemberStrategy) =>
    call(SaveOwnStrategyDraftAnswer, "save_own_strategy_draft", { strategy }),
  discardOwnStrategyDraft: () => call(DiscardOwnStrategyDraftAnswer, "discard_own_strategy_draft"),
  saveOwnStrategy: (strategy: MemberStrategy) => call(SaveOwnStrategyAnswer, "save_own_strategy", { strategy }),
  ownStrategyVersions: (from?: string | null) => call(OwnStrategyVersionsAnswer, "own_strategy_versions", { from }),
  deleteOwnStrategyVersion: (id: string) =>
    call(DeleteOwnStrategyVersionAnswer, "delete_own_strategy_version", { id }),

  memberStrategy: (memberId: string) => call(MemberStrategyAnswer, "member_strategy", { memberId }),
  brief: (task: Task) => call(BriefAnswer, "brief", { task }),
  checkText: (text: string, task: Task) => call(CheckTextAnswer, "check_text", { text, task }),
};
