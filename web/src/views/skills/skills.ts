import type { Skill, SkillsSource } from "../../ipc/generated";
import { bytes } from "../../lib/format";

// The skills page's rules without a screen.

/** A new skill's SKILL.md before it is written. */
export const SKILL_TEMPLATE = ["---", "name: my-skill", "description: What it does, and when to use it.", "---", "", "# My skill", "", "1. The first step.", ""].join("\n");

export const SOURCE_LABELS: Record<SkillsSource, string> = { upload: "Uploaded", github: "GitHub", written: "Written here" };

/** The line under a skill's name, after its description. */
export function skillFacts(skill: Pick<Skill, "source" | "bytes" | "scripts">): string {
  return [SOURCE_LABELS[skill.source], bytes(skill.bytes), ...(skill.scripts ? ["with scripts"] : [])].join(" · ");
}

/** A source address as shown: without its secure-web scheme. */
export function shownAddress(url: string): string {
  return url.replace(/^https:\/\//i, "");
}
