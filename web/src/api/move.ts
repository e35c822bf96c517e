import { z } from "zod";
import { call } from "../ipc/call";
import { BackupReport } from "../ipc/generated";

/** Where the move stands: whether it is needed, its state and the tables it left out. */
export type MoveReport = BackupReport;

// The move of this computer's data to the cloud: where it stands, and starting it.
export const moveApi = {
  report: () => call(BackupReport, "backup"),
  start: () => call(z.null(), "back_up"),
};
