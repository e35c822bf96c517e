import { call } from "../ipc/call";
import { ExportLogsAnswer } from "../ipc/generated";

// The week's event log, written to a file the member picks; null when the save dialog was cancelled.
export const logsApi = {
  exportLogs: () => call(ExportLogsAnswer, "export_logs"),
};
