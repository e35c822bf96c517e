import { call } from "../ipc/call";
import { StatusAnswer } from "../ipc/generated";

// The sidebar's status and the records it shows, as the back end declares them.
export { Status, VisitsLevel as Level } from "../ipc/generated";

export const statusApi = {
  status: () => call(StatusAnswer, "status"),
};
