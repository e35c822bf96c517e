import { z } from "zod";
import { call } from "../../ipc/call";

// Installing a downloaded release.
export const updatesApi = {
  installUpdate: () => call(z.null(), "install_update"),
};
