// Which item of a list is chosen, kept by its id across re-reads of the list.

/**
 * The item chosen after the list changed: the same one while it is still there; when it left, the
 * item now at its old place (the last one when the list got shorter); at first, the first item.
 */
export function keptChoice(before: readonly string[], chosen: string | null, now: readonly string[]): string | null {
  if (now.length === 0) return null;
  if (chosen !== null && now.includes(chosen)) return chosen;
  const at = chosen === null ? -1 : before.indexOf(chosen);
  if (at < 0) return now[0];
  return now[Math.min(at, now.length - 1)];
}

/** A step a key asks of a list: one row down or up, or to its first or last row. */
export type Step = 1 | -1 | "first" | "last";

/** One step down (+1) or up (-1) the list, stopping at its ends, or to its first or last item. */
export function steppedChoice(ids: readonly string[], chosen: string | null, step: Step): string | null {
  if (ids.length === 0) return null;
  if (step === "first") return ids[0];
  if (step === "last") return ids[ids.length - 1];
  const at = chosen === null ? -1 : ids.indexOf(chosen);
  if (at < 0) return ids[0];
  return ids[Math.max(0, Math.min(ids.length - 1, at + step))];
}

/** Whether a key press belongs to what is being typed rather than to the page. */
export function inTextEntry(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.tagName !== "string") return false;
  return el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT" || el.isContentEditable === true;
}

/** The step a key asks of a list ("j" or ArrowDown, "k" or ArrowUp, Home, End), or none. */
export function stepOfKey(event: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey" | "target">): Step | null {
  if (event.metaKey || event.ctrlKey || event.altKey) return null;
  if (inTextEntry(event.target)) return null;
  if (event.key === "j" || event.key === "ArrowDown") return 1;
  if (event.key === "k" || event.key === "ArrowUp") return -1;
  if (event.key === "Home") return "first";
  if (event.key === "End") return "last";
  return null;
}
