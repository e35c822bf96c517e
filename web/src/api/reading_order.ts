import { call } from "../ipc/call";
import { DiffProgressAnswer } from "../ipc/generated";

export { Progress } from "../ipc/generated";

// Where this desktop's build of a diff's reading order stands, or null while it builds none; each
// change comes as the event `diff-progress` with the same value.
export const readingOrderApi = {
  diffProgress: () => call(DiffProgressAnswer, "diff_progress"),
};
