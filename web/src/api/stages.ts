import { call } from "../ipc/call";
import {
  ClearLeadMarksAnswer,
  type ConnectionReading,
  ListLeadsToConnectAnswer,
  type Mark,
  PreviewStageRuleAnswer,
  ReadLeadStageAnswer,
  ReadStageRuleAnswer,
  RecordConnectionsAnswer,
  SetLeadMarksAnswer,
  SetStageRuleAnswer,
  type StageRule,
} from "../ipc/generated";

// A lead's stage as the server decides it, the org's stage rule, marks and connection readings. A
// saved rule announces `settings`, then `leads`; marks and counted readings announce `leads`.
export const stagesApi = {
  leadStage: (leadId: string) => call(ReadLeadStageAnswer, "read_lead_stage", { leadId }),
  stageRule: () => call(ReadStageRuleAnswer, "read_stage_rule", {}),
  previewStageRule: (stageRule: StageRule) => call(PreviewStageRuleAnswer, "preview_stage_rule", { stageRule }),
  setStageRule: (stageRule: StageRule) => call(SetStageRuleAnswer, "set_stage_rule", { stageRule }),
  // 1 to 100 leads a call.
  setLeadMarks: (leadIds: string[], mark: Mark) => call(SetLeadMarksAnswer, "set_lead_marks", { leadIds, mark }),
  clearLeadMarks: (leadIds: string[], mark: Mark) => call(ClearLeadMarksAnswer, "clear_lead_marks", { leadIds, mark }),
  // How many of the readings were of the org's leads.
  recordConnections: (readings: ConnectionReading[]) => call(RecordConnectionsAnswer, "record_connections", { readings }),
  leadsToConnect: (cursor: string | null) => call(ListLeadsToConnectAnswer, "list_leads_to_connect", { cursor }),
};
