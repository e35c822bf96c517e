import { call } from "../ipc/call";
import {
  type Effort,
  type ImportanceLevels,
  ImportanceLevelsAnswer,
  type Model,
  SetAdvancedAnswer,
  SetApifyTokenAnswer,
  SetAutoReactAnswer,
  SetAutoRepostAnswer,
  SetAutoRunAnswer,
  SetCollectCommentsAnswer,
  SetDailyLimitAnswer,
  SetDefaultOwnerAnswer,
  SetEffortAnswer,
  SetImportanceLevelsAnswer,
  SetLaunchAtLoginAnswer,
  SetMockZezarirAnswer,
  SetModelAnswer,
  SetPostsPerLeadAnswer,
  SetRunBudgetAnswer,
  SetSchedulingAnswer,
  SetZezarirKeyAnswer,
} from "../ipc/generated";

// The org's and the member's settings, launch at login and the org's secrets. Each setter changes
// one value and answers null; the `settings` topic then tells the page to read the settings again.
export const settingsApi = {
  importanceLevels: () => call(ImportanceLevelsAnswer, "importance_levels"),
  setImportanceLevels: (levels: ImportanceLevels) =>
    call(SetImportanceLevelsAnswer, "set_importance_levels", { levels }),
  setPostsPerLead: (posts: number) => call(SetPostsPerLeadAnswer, "set_posts_per_lead", { posts }),
  setRunBudget: (cents: number) => call(SetRunBudgetAnswer, "set_run_budget", { cents }),
  setAutoRun: (enabled: boolean) => call(SetAutoRunAnswer, "set_auto_run", { enabled }),
  setDefaultOwner: (owner: string | null) => call(SetDefaultOwnerAnswer, "set_default_owner", { owner }),
  setCollectComments: (enabled: boolean) => call(SetCollectCommentsAnswer, "set_collect_comments", { enabled }),
  setMockZezarir: (enabled: boolean) => call(SetMockZezarirAnswer, "set_mock_zezarir", { enabled }),
  setDailyLimit: (limit: number | null) => call(SetDailyLimitAnswer, "set_daily_limit", { limit }),
  setAdvanced: (enabled: boolean) => call(SetAdvancedAnswer, "set_advanced", { enabled }),
  setScheduling: (enabled: boolean) => call(SetSchedulingAnswer, "set_scheduling", { enabled }),
  setEffort: (effort: Effort) => call(SetEffortAnswer, "set_effort", { effort }),
  setModel: (model: Model) => call(SetModelAnswer, "set_model", { model }),
  setAutoRepost: (enabled: boolean) => call(SetAutoRepostAnswer, "set_auto_repost", { enabled }),
  setAutoReact: (enabled: boolean) => call(SetAutoReactAnswer, "set_auto_react", { enabled }),
  setLaunchAtLogin: (enabled: boolean) => call(SetLaunchAtLoginAnswer, "set_launch_at_login", { enabled }),
  setApifyToken: (token: string) => call(SetApifyTokenAnswer, "set_apify_token", { token }),
  setZezarirKey: (key: string) => call(SetZezarirKeyAnswer, "set_zezarir_key", { key }),
};
