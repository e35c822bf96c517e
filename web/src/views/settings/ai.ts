import type { ImportanceLevels } from "../../ipc/generated";

export const LEVELS = ["high", "medium", "low"] as const;

/** Two sets of levels are the same when each text, null read as empty, is equal once trimmed. */
export function sameLevels(a: ImportanceLevels, b: ImportanceLevels): boolean {
  return LEVELS.every((level) => (a[level] ?? "").trim() === (b[level] ?? "").trim());
}
