// The words every leads view names tiers and stages with, and the small counting rules they share.
import type { Band, Mark, Stage, Tier } from "../../ipc/generated";

export const TIERS: readonly Tier[] = ["fresh", "active", "quiet", "dormant"];

export const TIER_WORDS: Record<Tier, { name: string; detail: string }> = {
  fresh: { name: "Fresh", detail: "Never checked: asked for their latest post" },
  active: { name: "Active", detail: "Posted in the last 14 days" },
  quiet: { name: "Quiet", detail: "Last posted 15 to 60 days ago" },
  dormant: { name: "Dormant", detail: "Nothing for over 60 days, or never" },
};

/** The pipeline's order, from the first comment to a customer, then the two ends. */
export const STAGES: readonly Stage[] = ["new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold", "abandoned"];

export const STAGE_WORDS: Record<Stage, { label: string; next: string }> = {
  new: { label: "New", next: "Engage with their next post" },
  warming: { label: "Warming", next: "Keep engaging" },
  warm: { label: "Warm", next: "Connect with them now" },
  invited: { label: "Invited", next: "Keep engaging lightly; withdraw the invitation after 30 days" },
  connected: { label: "Connected", next: "Send the first message" },
  messaged: { label: "Messaged", next: "Follow up in LinkedIn's messages" },
  converted: { label: "Converted", next: "Keep engaging now and then: a customer" },
  cold: { label: "Cold", next: "Keep engaging, last of all; they warm again if they answer" },
  abandoned: { label: "Abandoned", next: "Nothing: unarchive them to start again" },
};

/** The stage filter's order: the stage to act on first, then the pipeline's. */
export const STAGE_FILTER_ORDER: readonly Stage[] = ["warm", ...STAGES.filter((stage) => stage !== "warm")];

/** The stage a lead shows at once after a mark, as the back end will set it. */
export function markedStage(stage: Stage | null, mark: Mark): Stage | null {
  if (mark === "converted") return stage === "abandoned" ? stage : "converted";
  return stage === "connected" ? "messaged" : stage;
}

export const BANDS: readonly Band[] = ["high", "medium", "other"];

export const BAND_WORDS: Record<Band, { name: string; phrase: string; detail: string }> = {
  high: { name: "High", phrase: "with a high-importance post", detail: "a post of high importance in the last 60 days" },
  medium: { name: "Medium", phrase: "with a medium-importance post", detail: "a post of medium importance in the last 60 days, none of high" },
  other: { name: "Other", phrase: "with no high- or medium-importance post", detail: "no post of high or medium importance in the last 60 days" },
};

/** "1 lead", "12 leads", with the number grouped in the system's language. */
export function leadsCount(n: number, locale?: string): string {
  return `${new Intl.NumberFormat(locale).format(n)} ${n === 1 ? "lead" : "leads"}`;
}

/** An English ordinal: 1st, 2nd, 3rd, 4th, 11th to 13th, 21st, 111th. */
export function ordinal(n: number): string {
  const tens = n % 100;
  if (tens >= 11 && tens <= 13) return `${n}th`;
  switch (n % 10) {
    case 1:
      return `${n}st`;
    case 2:
      return `${n}nd`;
    case 3:
      return `${n}rd`;
    default:
      return `${n}th`;
  }
}
