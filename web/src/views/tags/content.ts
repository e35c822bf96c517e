// What the content tag picker lists for a typed text.
import { hasName } from "./rules";

type Named = { id: string; name: string };

/** The tags whose name holds the typed text, ignoring case; all of them for a blank text. */
export function listedTags<T extends Named>(tags: readonly T[], typed: string): T[] {
  const wanted = typed.trim().toLowerCase();
  if (wanted.length === 0) return [...tags];
  return tags.filter((tag) => tag.name.toLowerCase().includes(wanted));
}

/** The name "Create" would make, or null when the text is blank or names a tag already. */
export function creatable(tags: readonly Named[], typed: string): string | null {
  const name = typed.trim();
  if (name.length === 0 || hasName(tags, name)) return null;
  return name;
}

/** The chosen ids with one toggled, keeping the order they were chosen in. */
export function toggled(chosen: readonly string[], id: string): string[] {
  return chosen.includes(id) ? chosen.filter((other) => other !== id) : [...chosen, id];
}
