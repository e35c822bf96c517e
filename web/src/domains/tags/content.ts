// What the content tag picker lists for a typed text, by the choice picker's own rules.
import { choicesMatching, creatable as canCreate } from "../../components/choosing";

type Named = { id: string; name: string };

const labelled = <T extends Named>(tags: readonly T[]) => tags.map((tag) => ({ label: tag.name, tag }));

/** The tags whose name holds the typed text, ignoring case; all of them for a blank text. */
export function listedTags<T extends Named>(tags: readonly T[], typed: string): T[] {
  return choicesMatching(labelled(tags), typed).map((choice) => choice.tag);
}

/** The name "Create" would make, or null when the text is blank or names a tag already. */
export function creatable(tags: readonly Named[], typed: string): string | null {
  return canCreate(labelled(tags), typed) ? typed.trim() : null;
}

/** The chosen ids with one toggled, keeping the order they were chosen in. */
export function toggled(chosen: readonly string[], id: string): string[] {
  return chosen.includes(id) ? chosen.filter((other) => other !== id) : [...chosen, id];
}
