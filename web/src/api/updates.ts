import { z } from "zod";
import { call } from "../ipc/call";
import { CheckForUpdateAnswer } from "../ipc/generated";

// Installing a downloaded release.
export const updatesApi = {
  installUpdate: () => call(z.null(), "install_update"),
  checkForUpdate: () => call(CheckForUpdateAnswer, "check_for_update"),
};
