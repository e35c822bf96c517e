import { z } from "zod";
import { call } from "../../ipc/call";
import { BackupReport } from "../../ipc/generated";

// The move of this computer's data to the cloud: where it stands, and starting it.
export const backupApi = {
  backup: () => call(BackupReport, "backup"),
  backUp: () => call(z.null(), "back_up"),
};
