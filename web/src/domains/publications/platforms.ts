import type { Platform } from "../../ipc/generated";

/** Each platform as the page names it, in the order the channels and accounts list them. */
export const PLATFORM_NAMES: Record<Platform, string> = {
  linkedin: "LinkedIn",
  twitter: "X",
  threads: "Threads",
  bluesky: "Bluesky",
  mastodon: "Mastodon",
  instagram: "Instagram",
  facebook: "Facebook",
  tiktok: "TikTok",
  youtube: "YouTube",
  pinterest: "Pinterest",
  telegram: "Telegram",
};
