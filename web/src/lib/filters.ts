// The wording and matching of view filters.

export type FilterOption = { value: string; label: string; count?: number | null };

export type FilterGroup = {
  key: string;
  label: string;
  options: FilterOption[];
} & ({ kind: "single"; value: string; all: string } | { kind: "multiple"; values: string[] });

export function chosenValues(group: FilterGroup): string[] {
  if (group.kind === "single") return group.value === group.all ? [] : [group.value];
  return group.values;
}

export function isSet(group: FilterGroup): boolean {
  return chosenValues(group).length > 0;
}

/** "is Anna", "is any of Anna, Ben", "is any of 3 tags". */
export function chipText(group: FilterGroup): { verb: string; values: string } {
  const chosen = chosenValues(group);
  const names = chosen.map((value) => group.options.find((o) => o.value === value)?.label ?? value);
  const verb = chosen.length === 1 ? "is" : "is any of";
  if (names.length <= 2) return { verb, values: names.join(", ") };
  const noun = group.label.toLowerCase();
  return { verb, values: `${names.length} ${noun}${noun.endsWith("s") ? "es" : "s"}` };
}

/** Options whose group label and option label together hold every typed word. */
export function searchOptions(groups: FilterGroup[], typed: string): { group: FilterGroup; option: FilterOption }[] {
  const words = typed.toLowerCase().split(/\s+/).filter((w) => w.length > 0);
  if (words.length === 0) return [];
  const found: { group: FilterGroup; option: FilterOption }[] = [];
  for (const group of groups) {
    for (const option of group.options) {
      const text = `${group.label} ${option.label}`.toLowerCase();
      if (words.every((word) => text.includes(word))) found.push({ group, option });
    }
  }
  return found;
}

/** The group after picking one of its options: a single choice takes it (or goes back to all), a multiple one toggles it. */
export function pick(group: FilterGroup, value: string): FilterGroup {
  if (group.kind === "single") return { ...group, value: group.value === value ? group.all : value };
  const values = group.values.includes(value) ? group.values.filter((v) => v !== value) : [...group.values, value];
  return { ...group, values };
}

export function cleared(group: FilterGroup): FilterGroup {
  return group.kind === "single" ? { ...group, value: group.all } : { ...group, values: [] };
}
