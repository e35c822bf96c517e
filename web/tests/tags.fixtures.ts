// The org's tags and importance levels as the back end answers them, for the AI settings page.
import type { ImportanceLevels, SubjectTag, Tag } from "../src/ipc/generated";
import type { PageOf } from "../src/lib/navigation";

/** Local storage that opens the window on one settings page. */
export function atSettings(page: PageOf<"settings">): Record<string, string> {
  return {
    "remembered:screen": JSON.stringify("settings"),
    "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: page }),
  };
}

export function tag(id: string, name: string, priority: number | null = null, description = `About ${name}.`): Tag {
  return { id, name, description, priority, createdAt: 1_760_000_000_000 };
}

export function subjectTag(id: string, name: string, description = `About ${name}.`): SubjectTag {
  return { id, name, description, createdBy: "u-ada", createdAt: 1_760_000_000_000, updatedAt: 1_760_000_000_000 };
}

export function levels(high: string | null = "Funding news", medium: string | null = null, low: string | null = "Job posts"): ImportanceLevels {
  return { high, medium, low };
}
