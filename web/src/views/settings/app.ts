import type { Exported, Update, Versions } from "../../ipc/generated";

// The App page's rules without a screen: text sizes, the log export's toast, the extension's
// version line and the update row's sentence.

export const TEXT_SIZES = [14, 16, 18] as const;
export const CUSTOM_MIN = 12;
export const CUSTOM_MAX = 24;

/** A typed custom size, when it is a whole number of pixels in range; anything else is ignored. */
export function customSize(typed: string): number | null {
  const text = typed.trim();
  if (!/^\d+$/.test(text)) return null;
  const px = Number(text);
  return px >= CUSTOM_MIN && px <= CUSTOM_MAX ? px : null;
}

/** The last part of a path, split at either kind of slash. */
export function lastPart(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

export function exportedSentence({ path, entries }: Exported): string {
  const file = lastPart(path);
  if (entries === 0) return `Saved the log to ${file}: nothing happened this week.`;
  return `Saved ${entries === 1 ? "1 entry" : `${entries.toLocaleString()} entries`} to ${file}.`;
}

export function extensionLine({ bundled, installed, current }: Versions): string {
  if (bundled === null) return "This build of Quorvel has no extension in it.";
  if (installed === null) return `Version ${bundled}. Not seen in Chrome since Quorvel started.`;
  if (current) return `Version ${bundled}, up to date in Chrome.`;
  return `Chrome runs version ${installed}; this app needs ${bundled}. Download it again, then press reload on the extension's card in chrome://extensions.`;
}

export function updateLine(update: Update, version: string): string {
  switch (update.state) {
    case "off":
      return `Quorvel ${version}. This development copy does not update itself.`;
    case "installing":
      return `Installing Quorvel ${update.version}. It restarts when it is done.`;
    case "downloading":
      return `Downloading Quorvel ${update.version}; you have ${version}.`;
    case "ready":
      return `Quorvel ${update.version} is ready; you have ${version}. It installs itself when you are not using Quorvel.`;
    case "current":
      return `Quorvel ${version}, up to date.`;
    case "unknown":
      return `Quorvel ${version}`;
  }
}
